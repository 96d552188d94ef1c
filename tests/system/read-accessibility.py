#!/usr/bin/python3
# Reads the player's page the way a screen reader does, through AT-SPI:
#   read-accessibility.py controls PID        one JSON line per control on screen: role, name,
#                                             description, states, value text
#   read-accessibility.py press PID NAME      runs the default action of the control named NAME
#   read-accessibility.py focused PID         the name of the control that has the focus
#   read-accessibility.py items PID           one JSON line per list item: name, description
#   read-accessibility.py live PID            the text of each polite live region
# PID is the player's process; its page lives in its web process, found through its window.
import json
import sys

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_COMBO_BOX,
}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    sys.exit(f"read-accessibility: no application with process {pid} on the bus")


def document(pid):
    """The page's document: the first web document under the player's window."""
    found = pyatspi.findDescendant(
        application(pid), lambda node: node.getRole() == pyatspi.ROLE_DOCUMENT_WEB
    )
    if found is None:
        sys.exit("read-accessibility: the window holds no web document")
    return found


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def states(node):
    held = node.getState()
    names = {
        pyatspi.STATE_SHOWING: "showing",
        pyatspi.STATE_FOCUSED: "focused",
        pyatspi.STATE_PRESSED: "pressed",
        pyatspi.STATE_CHECKED: "checked",
        pyatspi.STATE_SENSITIVE: "sensitive",
    }
    return [name for state, name in names.items() if held.contains(state)]


def value_text(node):
    attributes = dict(
        entry.split(":", 1) for entry in node.getAttributes() if ":" in entry
    )
    if "valuetext" in attributes:
        return attributes["valuetext"]
    try:
        return str(node.queryValue().currentValue)
    except NotImplementedError:
        return None


def controls(pid):
    for node in walk(document(pid)):
        if node.getRole() in CONTROL_ROLES and "showing" in states(node):
            yield node


def describe(node):
    return {
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "states": states(node),
        "value": value_text(node) if node.getRole() == pyatspi.ROLE_SLIDER else None,
    }


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "controls":
        for node in controls(pid):
            print(json.dumps(describe(node)))
    elif command == "press":
        name = sys.argv[3]
        for node in controls(pid):
            if node.name == name:
                node.queryAction().doAction(0)
                return
        sys.exit(f"read-accessibility: no control named {name!r}")
    elif command == "focused":
        for node in controls(pid):
            if "focused" in states(node):
                print(node.name)
                return
    elif command == "items":
        for node in walk(document(pid)):
            if node.getRole() == pyatspi.ROLE_LIST_ITEM:
                print(json.dumps({"name": node.name, "description": node.description}))
    elif command == "live":
        for node in walk(document(pid)):
            attributes = dict(e.split(":", 1) for e in node.getAttributes() if ":" in e)
            if attributes.get("live") == "polite" or attributes.get("container-live") == "polite":
                text = node.queryText()
                print(text.getText(0, text.characterCount))
                return
    else:
        sys.exit(f"read-accessibility: unknown command {command!r}")


main()
