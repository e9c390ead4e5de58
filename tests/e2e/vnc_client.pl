#!/usr/bin/perl
# A minimal VNC client for the end-to-end tests, on the loopback interface.
#
#   vnc_client.pl offer PORT      prints the security types the server offers
#                                 after the version exchange, in hexadecimal
#                                 ("0101": one type, none needed); prints
#                                 nothing when the server cuts the client off
#   vnc_client.pl offer6 PORT     the same from an IPv6 socket, through the
#                                 IPv4-mapped address ::ffff:127.0.0.1;
#                                 prints "no-ipv6" where there are none
#   vnc_client.pl timewait PORT   the same, from a local port that also has a
#                                 closed connection waiting out TIME_WAIT
#                                 towards 127.0.0.2 at PORT (a listener of
#                                 this process's own); says on stderr whether
#                                 that socket was there when it connected
#   vnc_client.pl point PORT X Y  logs in and moves the pointer to X,Y; exits
#                                 0 once the event is sent, 1 if refused
use strict;
use warnings;
use Socket qw(:all);
use IO::Select;

my ($mode, $port, @rest) = @ARGV;
die "usage: $0 offer|offer6|timewait|point PORT [X Y]\n" unless defined $port && $port =~ /^\d+$/;

# read_exactly SOCKET COUNT SECONDS: COUNT bytes, or fewer if the server
# closes the connection or is silent for SECONDS.
sub read_exactly {
  my ($socket, $count, $seconds) = @_;
  my $data = '';
  my $select = IO::Select->new($socket);
  while (length($data) < $count) {
    last unless $select->can_read($seconds);
    my $got = sysread($socket, my $chunk, $count - length($data));
    last unless $got;
    $data .= $chunk;
  }
  return $data;
}

sub tcp_socket {
  socket(my $socket, PF_INET, SOCK_STREAM, 0) or die "socket: $!\n";
  setsockopt($socket, SOL_SOCKET, SO_REUSEADDR, 1) or die "SO_REUSEADDR: $!\n";
  return $socket;
}

# The version exchange; returns what the server sends next (up to 2 bytes).
sub offered {
  my ($socket) = @_;
  my $greeting = read_exactly($socket, 12, 5);
  return '' unless $greeting =~ /^RFB \d{3}\.\d{3}\n$/;
  syswrite($socket, "RFB 003.008\n");
  return read_exactly($socket, 2, 3);
}

# hex_of TEXT: its bytes in hexadecimal.
sub hex_of { return unpack('H*', $_[0]); }

my $server = pack_sockaddr_in($port, inet_aton('127.0.0.1'));

if ($mode eq 'offer') {
  my $socket = tcp_socket();
  connect($socket, $server) or die "connect: $!\n";
  print hex_of(offered($socket)), "\n";
} elsif ($mode eq 'offer6') {
  my $socket;
  unless (socket($socket, PF_INET6, SOCK_STREAM, 0)) { print "no-ipv6\n"; exit 0; }
  connect($socket, pack_sockaddr_in6($port, inet_pton(AF_INET6, '::ffff:127.0.0.1'))) or die "connect: $!\n";
  print hex_of(offered($socket)), "\n";
} elsif ($mode eq 'timewait') {
  # A connection from 127.0.0.1:P to a listener of our own on 127.0.0.2 at
  # the server's port, closed by the client first, so that the client's end
  # waits out TIME_WAIT; then a new connection from the same 127.0.0.1:P to
  # the real server.
  my $listener = tcp_socket();
  bind($listener, pack_sockaddr_in($port, inet_aton('127.0.0.2'))) or die "bind 127.0.0.2:$port: $!\n";
  listen($listener, 1) or die "listen: $!\n";
  my $first = tcp_socket();
  bind($first, pack_sockaddr_in(0, inet_aton('127.0.0.1'))) or die "bind: $!\n";
  connect($first, pack_sockaddr_in($port, inet_aton('127.0.0.2'))) or die "connect 127.0.0.2: $!\n";
  my ($local_port) = unpack_sockaddr_in(getsockname($first));
  accept(my $accepted, $listener) or die "accept: $!\n";
  shutdown($first, 1);
  read_exactly($accepted, 1, 2);
  close($accepted);
  read_exactly($first, 1, 2);
  close($first);
  close($listener);

  my $waiting = sprintf('0100007F:%04X 0200007F:%04X 06', $local_port, $port);
  my $second = tcp_socket();
  bind($second, pack_sockaddr_in($local_port, inet_aton('127.0.0.1'))) or die "bind again to $local_port: $!\n";
  connect($second, $server) or die "connect: $!\n";
  open(my $table, '<', '/proc/net/tcp') or die "/proc/net/tcp: $!\n";
  my $found = grep { index($_, $waiting) >= 0 } <$table>;
  print STDERR $found ? "time-wait socket in place\n" : "no time-wait socket\n";
  print hex_of(offered($second)), "\n";
} elsif ($mode eq 'point') {
  my ($x, $y) = @rest;
  my $socket = tcp_socket();
  connect($socket, $server) or die "connect: $!\n";
  exit 1 unless hex_of(offered($socket)) eq '0101';
  syswrite($socket, "\x01");                       # security type: none
  exit 1 unless read_exactly($socket, 4, 3) eq "\0\0\0\0";
  syswrite($socket, "\x01");                       # shared
  my $init = read_exactly($socket, 24, 5);         # size, pixel format, name length
  exit 1 unless length($init) == 24;
  read_exactly($socket, unpack('N', substr($init, 20, 4)), 5);
  syswrite($socket, pack('CCnn', 5, 0, $x, $y));   # pointer event, no button
  sleep 1;                                         # for the server to act on it
} else {
  die "unknown mode $mode\n";
}
