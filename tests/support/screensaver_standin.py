#!/usr/bin/python3
"""A stand-in screen saver and GNOME session manager on the session bus
(org.freedesktop.ScreenSaver, org.gnome.SessionManager): each Inhibit gets a
fresh cookie, and every call is printed as one line on standard output,
"inhibit <service> <cookie> <caller> <flags> <application>" or
"release <service> <cookie> <caller>", so a test sees who holds what.
"ready" is printed once both names are owned. Run with the system's
Python, which has GLib's bindings (python3-gi)."""

import itertools
import sys

from gi.repository import Gio, GLib

SERVICES = {
    "org.freedesktop.ScreenSaver": ("/org/freedesktop/ScreenSaver", """
<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg direction="in" type="s"/><arg direction="in" type="s"/>
    <arg direction="out" type="u"/></method>
  <method name="UnInhibit"><arg direction="in" type="u"/></method>
</interface></node>"""),
    "org.gnome.SessionManager": ("/org/gnome/SessionManager", """
<node><interface name="org.gnome.SessionManager">
  <method name="Inhibit"><arg direction="in" type="s"/><arg direction="in" type="u"/>
    <arg direction="in" type="s"/><arg direction="in" type="u"/>
    <arg direction="out" type="u"/></method>
  <method name="Uninhibit"><arg direction="in" type="u"/></method>
</interface></node>"""),
}
only = set(sys.argv[1:]) or set(SERVICES)
cookies = itertools.count(1000)
owned = set()


def say(line):
    print(line, flush=True)


def on_call(conn, sender, path, interface, method, args, invocation):
    if method == "Inhibit":
        cookie = next(cookies)
        app = args[0]
        flags = args[3] if interface == "org.gnome.SessionManager" else 0
        say(f"inhibit {interface} {cookie} {sender} {flags} {app}")
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    else:
        say(f"release {interface} {args[0]} {sender}")
        invocation.return_value(None)


def on_bus(conn, name):
    path, xml = SERVICES[name]
    info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    conn.register_object(path, info, on_call, None, None)


def on_name(conn, name):
    owned.add(name)
    if owned == only:
        say("ready")


def on_lost(conn, name):
    say(f"lost {name}")
    sys.exit(1)


for name in sorted(only):
    Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                     on_lost)
GLib.MainLoop().run()
