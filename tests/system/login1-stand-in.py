#!/usr/bin/python3
# A stand-in for the login manager on a private system bus: owns org.freedesktop.login1 and
# sends its Manager's PrepareForSleep signal on request. SIGUSR1 sends PrepareForSleep(false)
# (the machine woke), SIGUSR2 PrepareForSleep(true). Prints "ready" once it owns the name.
# Usage: DBUS_SYSTEM_BUS_ADDRESS=... /usr/bin/python3 login1-stand-in.py
import signal
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
INTERFACE = "org.freedesktop.login1.Manager"

bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
loop = GLib.MainLoop()


def prepare_for_sleep(going_to_sleep):
    bus.emit_signal(None, PATH, INTERFACE, "PrepareForSleep",
                    GLib.Variant("(b)", (going_to_sleep,)))
    bus.flush_sync(None)
    return GLib.SOURCE_CONTINUE


def acquired(_bus, _name):
    print("ready", flush=True)


def lost(_bus, _name):
    print("login1-stand-in: could not own " + NAME, file=sys.stderr, flush=True)
    loop.quit()


Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lost)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, prepare_for_sleep, False)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, prepare_for_sleep, True)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
loop.run()
