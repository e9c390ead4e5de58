#!/usr/bin/python3
"""The monitor as assistive technology sees it, over the accessibility bus
(AT-SPI) of the session bus in DBUS_SESSION_BUS_ADDRESS: the way to read and
drive its window where no input can be sent to it, as under a headless
Wayland compositor.

usage: monitor_accessible.py show
         prints the window's title and each label's text, one a line
       monitor_accessible.py threshold TEXT
         replaces the threshold field's text with TEXT
Ends with status 1 when no monitor window is on the bus.
"""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"


def accessibility_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(launcher.GetAddress(dbus_interface="org.a11y.Bus"))


def nodes(bus, name, path):
    """Every accessible object under (name, path) with its role, depth first."""
    node = bus.get_object(name, path, introspect=False)
    yield node, str(node.GetRoleName(dbus_interface=ACCESSIBLE))
    for child_name, child_path in node.GetChildren(dbus_interface=ACCESSIBLE):
        yield from nodes(bus, child_name, child_path)


def text_of(node):
    return str(node.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties"))


def main(arguments):
    bus = accessibility_bus()
    found = list(nodes(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"))
    windows = [node for node, role in found if role in ("frame", "filler", "window") and text_of(node)]
    fields = [node for node, role in found if role == "spin box"]
    if not windows or not fields:
        return 1
    if arguments[:1] == ["show"]:
        print(text_of(windows[-1]))
        for node, role in found:
            if role == "label":
                print(text_of(node))
        return 0
    if arguments[:1] == ["threshold"] and len(arguments) == 2:
        fields[0].SetTextContents(arguments[1], dbus_interface="org.a11y.atspi.EditableText")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except dbus.exceptions.DBusException as error:
        print(error.get_dbus_message(), file=sys.stderr)
        sys.exit(1)
