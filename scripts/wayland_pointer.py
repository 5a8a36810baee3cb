#!/usr/bin/env python3
"""A pointer for a Wayland compositor, driven from standard input.

It connects to $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY and makes a virtual pointer
(the compositor's zwlr_virtual_pointer_manager_v1), speaking the Wayland wire
protocol itself, so it needs no library. It prints "ready" once the compositor
has the pointer, then reads one command a line:

  move X Y   put the pointer at X, Y of a WIDTH x HEIGHT layout (arguments)
  press      press the left button
  release    release it

and prints "done" after each, once the compositor has handled it. It ends at
the end of its input.
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.registry = self.new_id()
        self.request(1, 1, struct.pack("<I", self.registry))  # get_registry

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def request(self, obj, opcode, args):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(args)) << 16 | opcode) + args)

    def events(self):
        while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from("<I", self.buffer, 4)[0] >> 16:
            chunk = self.sock.recv(65536)
            if not chunk:
                sys.exit("wayland_pointer: the compositor closed the connection")
            self.buffer += chunk
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                break
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            yield obj, word & 0xFFFF, body

    def sync(self):
        """Returns once the compositor has handled every earlier request."""
        callback = self.new_id()
        self.request(1, 0, struct.pack("<I", callback))
        while True:
            for obj, opcode, body in self.events():
                if obj == 1 and opcode == 0:  # wl_display.error
                    _, code, length = struct.unpack_from("<III", body)
                    sys.exit("wayland_pointer: protocol error %d: %s" % (code, body[12:12 + length - 1].decode()))
                if obj == self.registry and opcode == 0:  # wl_registry.global
                    name, length = struct.unpack_from("<II", body)
                    interface = body[8:8 + length - 1].decode()
                    (version,) = struct.unpack_from("<I", body, 8 + (length + 3) // 4 * 4)
                    self.globals[interface] = (name, version)
                if obj == callback and opcode == 0:  # wl_callback.done
                    return

    def bind(self, interface, version):
        name, offered = self.globals[interface]
        text = interface.encode() + b"\0"
        text += b"\0" * (-len(text) % 4)
        obj = self.new_id()
        args = struct.pack("<II", name, len(interface) + 1) + text + struct.pack("<II", min(version, offered), obj)
        self.request(self.registry, 0, args)
        return obj


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    wayland = Connection(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0")))
    wayland.sync()
    if "zwlr_virtual_pointer_manager_v1" not in wayland.globals:
        sys.exit("wayland_pointer: the compositor offers no virtual pointer")
    seat = wayland.bind("wl_seat", 1)
    manager = wayland.bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = wayland.new_id()
    wayland.request(manager, 0, struct.pack("<II", seat, pointer))  # create_virtual_pointer
    wayland.sync()
    print("ready", flush=True)
    start = time.monotonic()
    for line in sys.stdin:
        words = line.split()
        stamp = int((time.monotonic() - start) * 1000) & 0xFFFFFFFF
        if words[:1] == ["move"]:
            x, y = int(words[1]), int(words[2])
            wayland.request(pointer, 1, struct.pack("<IIIII", stamp, x, y, width, height))  # motion_absolute
        elif words in (["press"], ["release"]):
            wayland.request(pointer, 2, struct.pack("<III", stamp, BTN_LEFT, words == ["press"]))  # button
        else:
            sys.exit("wayland_pointer: unknown command: " + line.strip())
        wayland.request(pointer, 4, b"")  # frame
        wayland.sync()
        print("done", flush=True)


if __name__ == "__main__":
    main()
