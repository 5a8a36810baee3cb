#!/usr/bin/env python3
"""Fails when an #include runs the wrong way between floors or platform rooms.

Floors (src/<floor>/) may include only the floors listed for them below, and
only the window floors include Qt. Rooms of the platform (src/platform/<room>/)
may include only the rooms they are declared to use in cmake/platform.cmake,
and those rooms' own uses in turn; the rewrite room's headers are for the
platform's own rooms (and the tests) alone.
Usage: check_layers.py [repository root]   Prints each wrong edge; exit 1 if any.
"""
import pathlib
import re
import sys

FLOORS = {  # floor: the floors it may include besides itself
    "platform": [],
    "core": ["platform"],
    "cli": ["core", "platform"],
    "vcl": ["platform"],
    "controls": ["vcl", "core", "platform"],
    "forms": ["controls", "vcl", "core", "platform"],
    "app": ["forms", "controls", "vcl", "core", "platform"],
}
QT_FLOORS = {"vcl", "controls", "forms", "app"}
PRIVATE_ROOMS = {"rewrite"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
ROOM_CALL = re.compile(r"trimwell_platform_room\((\w+)((?:\s+USES(?:\s+\w+)+?)?)\s+SOURCES")


def declared_rooms(root):
    text = (root / "cmake/platform.cmake").read_text()
    uses = {}
    for room, use_part in ROOM_CALL.findall(text):
        uses[room] = use_part.split()[1:]
    # A room may include what the rooms it uses may include.
    reach = {}
    def below(room):
        if room not in reach:
            reach[room] = set()
            for lower in uses[room]:
                reach[room] |= {lower} | below(lower)
        return reach[room]
    for room in uses:
        below(room)
    return reach


def wrong_edges(root):
    src = root / "src"
    rooms = declared_rooms(root)
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        parts = path.relative_to(src).parts
        floor = parts[0]
        room = parts[1] if floor == "platform" and len(parts) > 2 else None
        if floor == "platform" and room is None:
            problems.append(f"{path.relative_to(root)}: a platform module outside the rooms")
        for kind, name in INCLUDE.findall(path.read_text(errors="replace")):
            where = f"{path.relative_to(root)}: includes {name}"
            if kind == "<":
                if re.match(r"Q[A-Za-z]", name) and floor not in QT_FLOORS:
                    problems.append(f"{where}: Qt belongs to the window floors")
                continue
            target = name.split("/")
            if target[0] not in FLOORS:
                continue
            if target[0] != floor and target[0] not in FLOORS[floor]:
                problems.append(f"{where}: {floor} may not use {target[0]}")
            if target[0] != "platform" or len(target) < 3:
                continue
            to_room = target[1]
            if to_room not in rooms:
                problems.append(f"{where}: no room {to_room} is declared")
            elif room is not None and to_room != room and to_room not in rooms[room]:
                problems.append(f"{where}: room {room} may not use room {to_room}")
            elif floor != "platform" and to_room in PRIVATE_ROOMS:
                problems.append(f"{where}: the {to_room} room is private to the platform")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = wrong_edges(root)
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} include(s) run the wrong way (see cmake/platform.cmake and "
              "scripts/check_layers.py for the order)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
