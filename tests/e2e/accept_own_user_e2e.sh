#!/bin/bash
# scripts/accept-own-user on its own, with the environment x11vnc gives it:
# a live connection of this user's, named by both its ends, is accepted (from
# an IPv4 socket and from an IPv6 one through the IPv4-mapped address); the
# same ends once the connection is closed, an end that does not match, and
# every malformed address or port are refused.
#
# usage: accept_own_user_e2e.sh [ACCEPT_OWN_USER]
set -u
accept=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/scripts/accept-own-user"}
command -v perl >/dev/null || { echo "FAIL: perl is not installed"; exit 1; }

exec perl - "$accept" <<'EOF'
use strict;
use warnings;
use Socket qw(:all);

my $accept = shift;
my $failures = 0;

# verdict CLIENT_IP CLIENT_PORT SERVER_IP SERVER_PORT: "accepted" or "refused".
sub verdict {
  my @values = @_;
  local %ENV = %ENV;
  @ENV{qw(RFB_CLIENT_IP RFB_CLIENT_PORT RFB_SERVER_IP RFB_SERVER_PORT)} = @values;
  return system($accept) == 0 ? 'accepted' : 'refused';
}

sub check {
  my ($what, $expected, @values) = @_;
  my $got = verdict(@values);
  if ($got eq $expected) { print "ok: $what: $got\n"; }
  else { print "FAIL: $what: $got, not $expected (", join(' ', map { "'$_'" } @values), ")\n"; $failures++; }
}

sub tcp_socket {
  socket(my $socket, $_[0], SOCK_STREAM, 0) or die "socket: $!\n";
  return $socket;
}

socket(my $listener, PF_INET, SOCK_STREAM, 0) or die;
setsockopt($listener, SOL_SOCKET, SO_REUSEADDR, 1);
bind($listener, pack_sockaddr_in(0, inet_aton('127.0.0.1'))) or die "bind: $!\n";
listen($listener, 5) or die;
my ($server) = unpack_sockaddr_in(getsockname($listener));

my $client = tcp_socket(PF_INET);
connect($client, pack_sockaddr_in($server, inet_aton('127.0.0.1'))) or die "connect: $!\n";
accept(my $accepted, $listener) or die;
my ($port) = unpack_sockaddr_in(getsockname($client));

check('this user\'s live connection', 'accepted', '127.0.0.1', $port, '127.0.0.1', $server);
check('another client address', 'refused', '127.0.0.2', $port, '127.0.0.1', $server);
check('another server address', 'refused', '127.0.0.1', $port, '127.0.0.2', $server);
check('another client port', 'refused', '127.0.0.1', $port == 65535 ? 1 : $port + 1, '127.0.0.1', $server);

# Malformed values, each in place of one value of the live connection.
my @good = ('127.0.0.1', $port, '127.0.0.1', $server);
my @addresses = ('', '127.0.0.1.1', '127.0.0', '256.0.0.1', '127.0.0.01x', '::1', '::ffff:127.0.0.1',
                 '127.0.0.1; id', ' 127.0.0.1', '0127.0.0.1', '-1.0.0.1');
my @ports = ('', '-1', '0', '65536', "${port}x", " $port", '1e3', '0x10', '999999999999');
for my $value (@addresses) {
  check("client address '$value'", 'refused', $value, @good[1 .. 3]);
  check("server address '$value'", 'refused', @good[0 .. 1], $value, $good[3]);
}
for my $value (@ports) {
  check("client port '$value'", 'refused', $good[0], $value, @good[2 .. 3]);
  check("server port '$value'", 'refused', @good[0 .. 2], $value);
}
{
  local %ENV = %ENV;
  delete @ENV{qw(RFB_CLIENT_IP RFB_CLIENT_PORT RFB_SERVER_IP RFB_SERVER_PORT)};
  if (system($accept) != 0) { print "ok: no connection in the environment: refused\n"; }
  else { print "FAIL: no connection in the environment: accepted\n"; $failures++; }
}

# An IPv6 socket through the IPv4-mapped address, where there is IPv6.
my $client6;
if (socket($client6, PF_INET6, SOCK_STREAM, 0)) {
  connect($client6, pack_sockaddr_in6($server, inet_pton(AF_INET6, '::ffff:127.0.0.1'))) or die "connect: $!\n";
  accept(my $accepted6, $listener) or die;
  my ($port6) = unpack_sockaddr_in6(getsockname($client6));
  check('this user\'s live connection from an IPv6 socket', 'accepted', '127.0.0.1', $port6, '127.0.0.1', $server);
  close($client6);
} else {
  print "skip: no IPv6 socket\n";
}

# Closed, the client's end waits out TIME_WAIT: no longer a connection.
shutdown($client, 1);
sysread($accepted, my $nothing, 1);
close($accepted);
sysread($client, $nothing, 1);
close($client);
check('the same ends once closed (TIME_WAIT)', 'refused', '127.0.0.1', $port, '127.0.0.1', $server);

if ($failures) { print "$failures checks failed\n"; exit 1; }
print "all checks passed\n";
EOF
