#!/usr/bin/env python3
"""A mouse for a headless Wayland desktop, which has no input devices of its own.

Speaks the Wayland wire protocol directly and makes a virtual pointer on the compositor's seat
(zwlr_virtual_pointer_manager_v1, offered by wlroots compositors such as sway), then plays the
steps given as arguments, in layout pixels of the whole desktop:

    wayland-pointer.py WIDTH HEIGHT STEP...
    STEP: move X Y | press | release | wait MILLISECONDS

for example `wayland-pointer.py 1280 800 move 300 350 press wait 300 move 380 400 release`.
Each step is sent as one pointer frame; the compositor has handled all of them when it ends.
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110
WL_DISPLAY = 1


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def events(self):
        """Yields (object, opcode, payload) as the compositor sends them."""
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, word & 0xFFFF, payload
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("wayland-pointer: the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, on_event=lambda obj, opcode, payload: None):
        """Waits until the compositor has handled every request sent so far."""
        callback = self.new_id()
        self.send(WL_DISPLAY, 0, u32(callback))  # wl_display.sync
        for obj, opcode, payload in self.events():
            if obj == callback:
                return
            if obj == WL_DISPLAY and opcode == 0:  # wl_display.error
                _, code = struct.unpack_from("<II", payload)
                raise SystemExit(f"wayland-pointer: protocol error {code}: {text(payload[8:])}")
            on_event(obj, opcode, payload)


def u32(*values):
    return struct.pack("<" + "I" * len(values), *values)


def string(value):
    data = value.encode() + b"\0"
    return u32(len(data)) + data + b"\0" * (-len(data) % 4)


def text(payload):
    (length,) = struct.unpack_from("<I", payload)
    return payload[4 : 4 + length - 1].decode()


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    width, height, steps = int(argv[0]), int(argv[1]), argv[2:]
    wayland = Connection()
    registry = wayland.new_id()
    wayland.send(WL_DISPLAY, 1, u32(registry))  # wl_display.get_registry
    globals_ = {}

    def on_global(obj, opcode, payload):
        if obj == registry and opcode == 0:
            (name,) = struct.unpack_from("<I", payload)
            interface = text(payload[4:])
            offset = 4 + 4 + ((len(interface) + 1 + 3) & ~3)
            (version,) = struct.unpack_from("<I", payload, offset)
            globals_.setdefault(interface, (name, version))

    wayland.roundtrip(on_global)
    for needed in ("wl_seat", "zwlr_virtual_pointer_manager_v1"):
        if needed not in globals_:
            raise SystemExit(f"wayland-pointer: the compositor offers no {needed}")

    def bind(interface, version):
        name, offered = globals_[interface]
        obj = wayland.new_id()
        wayland.send(registry, 0, u32(name) + string(interface) + u32(min(version, offered), obj))
        return obj

    seat = bind("wl_seat", 1)
    manager = bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = wayland.new_id()
    wayland.send(manager, 0, u32(seat, pointer))  # create_virtual_pointer
    wayland.roundtrip()

    started = time.monotonic()
    stamp = lambda: int((time.monotonic() - started) * 1000) & 0xFFFFFFFF
    i = 0
    while i < len(steps):
        step = steps[i]
        if step == "move":
            x, y = int(steps[i + 1]), int(steps[i + 2])
            wayland.send(pointer, 1, u32(stamp(), x, y, width, height))  # motion_absolute
            i += 3
        elif step in ("press", "release"):
            wayland.send(pointer, 2, u32(stamp(), BTN_LEFT, 1 if step == "press" else 0))  # button
            i += 1
        elif step == "wait":
            time.sleep(int(steps[i + 1]) / 1000)
            i += 2
            continue
        else:
            raise SystemExit(f"wayland-pointer: unknown step {step!r}")
        wayland.send(pointer, 4)  # frame
        wayland.roundtrip()
    wayland.send(pointer, 8)  # destroy
    wayland.roundtrip()


if __name__ == "__main__":
    main(sys.argv[1:])
