#!/usr/bin/python3
"""What a screen reader is told about one window of a running program.

Reads the window's accessible tree over AT-SPI (the desktop's accessibility
bus, as Orca reads it), writes it to a JSON file, prints the figures (the
controls a user operates or reads, how many have a name, how many a role)
and fails, with one line per fault, when:

- a control has no role or no name;
- a text is read twice (two labels of the same text on the same place);
- a tree item has no name, no open or closed state, or no level;
- a link takes no keyboard focus or cannot be activated;
- a text field has no label;
- the window's place and size differ from the X window's (xwininfo), as
  they do when a scaled screen's positions reach the tools unscaled;
- a button, box or field is not what the window finds at its own centre
  (where a tool that points at it, or a magnifier, would look), or a text's
  first character is told outside the text;
- an --expect ROLE~REGEX finds no control of that role with such a name;
- with --focused ROLE~REGEX, the control that has the keyboard focus is
  not of that role or has no such name.

Usage: atspi_check.py --app NAME --window TITLE --xid X_WINDOW_ID
                      --out FILE.json [--expect 'ROLE~REGEX' ...]
                      [--focused 'ROLE~REGEX']
       atspi_check.py --app NAME --window TITLE --find ROLE~REGEX
           (prints the centre of that control, in screen pixels)
"""
import argparse
import json
import re
import subprocess
import sys
import time

import pyatspi

# Roles of the controls a user operates or reads.
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box",
    "list", "list box", "tree", "tree table", "table", "text", "entry",
    "password text", "spin button", "slider", "progress bar", "link",
    "menu item", "check menu item", "radio menu item", "page tab",
    "status bar", "scroll bar",
}
# Roles that say nothing of what a control is.
NO_ROLES = {"unknown", "invalid", "filler", "redundant object", "extended"}
# Content of lists and trees: checked with their owner, not counted.
ITEM_ROLES = {"list item", "tree item", "table cell"}


def states_of(acc):
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def extents_of(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        return None


def actions_of(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def labelled_by(acc):
    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def node(acc, depth=0):
    """The accessible and everything below it, as plain data."""
    entry = {
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "description": acc.description or "",
        "states": sorted(states_of(acc)),
        "extents": extents_of(acc),
        "actions": actions_of(acc),
        "labelled_by": labelled_by(acc),
        "children": [],
    }
    # A long list's rows are content, not controls: a few show their form.
    limit = 200 if entry["role"] not in ("list", "tree", "table") else 40
    for i, child in enumerate(acc):
        if i >= limit:
            break
        if child is not None:
            entry["children"].append(node(child, depth + 1))
    return entry


def find_window(app_name, title, seconds=20):
    end = time.time() + seconds
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name.lower() != app_name.lower():
                continue
            for window in app:
                if window is not None and window.name == title and \
                        "showing" in states_of(window):
                    return window
        if time.time() > end:
            return None
        time.sleep(0.2)


def walk(entry, parent=None):
    yield entry, parent
    for child in entry["children"]:
        yield from walk(child, entry)


def showing(entry):
    return "showing" in entry["states"]


def is_control(entry):
    if not showing(entry) or entry["role"] in ITEM_ROLES:
        return False
    return (entry["role"] in CONTROL_ROLES or "focusable" in entry["states"]
            or bool(entry["actions"]))


def wrong_role(c):
    # A text the user may select is a label; one that acts when used is not.
    acts = [a for a in c["actions"] if a != "SetFocus"]
    return c["role"] in NO_ROLES or (c["role"] == "label" and bool(acts))


def overlap(a, b):
    if not a or not b:
        return False
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
            and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


def x_geometry(xid):
    out = subprocess.run(["xwininfo", "-id", xid], capture_output=True, text=True,
                         check=True).stdout
    value = {}
    for key, pattern in (("x", r"Absolute upper-left X:\s+(-?\d+)"),
                         ("y", r"Absolute upper-left Y:\s+(-?\d+)"),
                         ("w", r"Width:\s+(\d+)"), ("h", r"Height:\s+(\d+)")):
        value[key] = int(re.search(pattern, out).group(1))
    return [value["x"], value["y"], value["w"], value["h"]]


POINTED_ROLES = {"push button", "check box", "combo box", "text", "link"}


def inside(inner, outer, slack=2):
    return (outer[0] - slack <= inner[0] and outer[1] - slack <= inner[1]
            and inner[0] + inner[2] <= outer[0] + outer[2] + slack
            and inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def character_faults(acc):
    """A text's first character lies inside the text's own place."""
    faults = []
    if "showing" not in states_of(acc):
        return faults
    try:
        text = acc.queryText()
    except NotImplementedError:
        text = None
    if text is not None and text.characterCount > 0:
        own = extents_of(acc)
        char = list(text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS))
        if own and char[2] > 0 and not inside(char, own):
            faults.append(f"the first character of {acc.getRoleName()} {acc.name!r} is told "
                          f"to be at {char}, outside the text at {own}")
    for child in acc:
        if child is not None and acc.getRoleName() not in ("list", "tree", "table"):
            faults += character_faults(child)
    return faults


def pointing_faults(window, controls):
    """Asks the window for the control at each control's centre."""
    faults = []
    component = window.queryComponent()
    for c in controls:
        if c["role"] not in POINTED_ROLES or not c["extents"]:
            continue
        x, y, w, h = c["extents"]
        found = component.getAccessibleAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS)
        told = (found.getRoleName(), found.name or "", extents_of(found)) if found else None
        if told != (c["role"], c["name"], c["extents"]):
            faults.append(f"at the centre of {c['role']} {c['name']!r} the window finds "
                          + (f"{told[0]} {told[1]!r} at {told[2]}" if told else "nothing"))
    return faults


def check(tree, title, xid, expects, focused=None):
    faults = []
    controls = [e for e, _ in walk(tree) if is_control(e)]
    named = [c for c in controls if c["name"].strip()]
    with_role = [c for c in controls if not wrong_role(c)]

    def say(c):
        return f"{c['role']} {c['name']!r} at {c['extents']}"

    for c in controls:
        if not c["name"].strip():
            faults.append(f"no name: {say(c)}")
        if wrong_role(c):
            faults.append(f"no role that says what it is: {say(c)}")
        if c["role"] == "link":
            if "focusable" not in c["states"]:
                faults.append(f"a link the keyboard cannot reach: {say(c)}")
            if not c["actions"]:
                faults.append(f"a link that cannot be activated: {say(c)}")
        if c["role"] in ("text", "entry") and not c["labelled_by"]:
            faults.append(f"a text field without a label: {say(c)}")
        if c["role"] == "tree":
            for item in c["children"]:
                where = f"item {item['name']!r} of the tree {c['name']!r}"
                # Qt 6.4 reports every tree's items, its own tree views'
                # too, as table cells.
                if item["role"] not in ("tree item", "table cell"):
                    faults.append(f"{where} is a {item['role']}, not a tree item")
                if not item["name"].strip():
                    faults.append(f"{where} has no name")
                if "expanded" not in item["states"] and "collapsed" not in item["states"]:
                    faults.append(f"{where} is neither open nor closed")
                if not re.search(r"\d", item["description"]):
                    faults.append(f"{where} has no level")

    texts = [e for e, _ in walk(tree) if showing(e) and e["role"] == "label" and e["name"]]
    for i, a in enumerate(texts):
        for b in texts[i + 1:]:
            if a["name"] == b["name"] and overlap(a["extents"], b["extents"]):
                faults.append(f"read twice: {a['name']!r} at {a['extents']} and {b['extents']}")

    for expect in expects:
        role, pattern = expect.split("~", 1)
        if not any(e["role"] == role and showing(e) and re.search(pattern, e["name"])
                   for e, _ in walk(tree)):
            faults.append(f"no {role} whose name matches {pattern!r}")

    if focused:
        role, pattern = focused.split("~", 1)
        holders = [e for e, _ in walk(tree)
                   if "focused" in e["states"] and not e["children"]]
        if not any(e["role"] == role and re.search(pattern, e["name"]) for e in holders):
            faults.append(f"the focus is not on a {role} named like {pattern!r} but on " +
                          (", ".join(f"{e['role']} {e['name']!r}" for e in holders) or "nothing"))

    if xid:
        screen = x_geometry(xid)
        told = tree["extents"]
        if told is None or any(abs(a - b) > 2 for a, b in zip(told, screen)):
            faults.append(f"the window is told to be at {told} (x, y, width, height); "
                          f"on the screen it is at {screen}")

    print(f"{title}: {len(controls)} controls, {len(named)} named, "
          f"{len(with_role)} with a role")
    for c in controls:
        print(f"  {say(c)}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--window", required=True)
    parser.add_argument("--xid")
    parser.add_argument("--out")
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--focused")
    parser.add_argument("--find")
    parser.add_argument("--report-only", action="store_true",
                        help="print the figures and faults, exit 0")
    args = parser.parse_args()

    window = find_window(args.app, args.window)
    if window is None:
        print(f"FAIL: no window {args.window!r} of {args.app!r} on the accessibility bus")
        return 1
    tree = node(window)
    if args.find:
        role, pattern = args.find.split("~", 1)
        for e, _ in walk(tree):
            if e["role"] == role and showing(e) and re.search(pattern, e["name"]):
                x, y, w, h = e["extents"]
                print(x + w // 2, y + h // 2)
                return 0
        print(f"FAIL: no {role} named like {pattern!r} in {args.window!r}", file=sys.stderr)
        return 1
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            json.dump(tree, f, indent=1, ensure_ascii=False)
    faults = check(tree, args.window, args.xid, args.expect, args.focused)
    if args.xid:
        faults += pointing_faults(window, [e for e, _ in walk(tree) if is_control(e)])
        faults += character_faults(window)
    for fault in faults:
        print(f"  FAULT: {fault}")
    return 0 if args.report_only or not faults else 1


if __name__ == "__main__":
    sys.exit(main())
