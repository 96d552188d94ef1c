#!/usr/bin/env python3
# Reads what dbus-monitor printed of org.freedesktop.Notifications traffic (the Notify calls and
# the daemon's returns) and prints each Notify the daemon answered, in order, as
# "APP<TAB>SUMMARY<TAB>BODY": a call left unanswered or refused is not a notification received.
# Usage: notifications-answered.py MONITOR_LOG
import re
import sys

HEADER = re.compile(r"^(method call|method return|error) .*?sender=(\S+) -> destination=(\S+)")
SERIAL = re.compile(r"\bserial=(\d+)")
REPLY_SERIAL = re.compile(r"\breply_serial=(\d+)")
# Arguments of the message itself are indented by three spaces; deeper ones belong to
# arrays and dictionaries.
TOP_STRING = re.compile(r'^   string "(.*)"$')
TOP_ARGUMENT = re.compile(r"^   \S")


def messages(lines):
    message = None
    for line in lines:
        line = line.rstrip("\n")
        header = HEADER.match(line)
        if header:
            if message:
                yield message
            kind, sender, destination = header.groups()
            serial = SERIAL.search(line)
            reply_serial = REPLY_SERIAL.search(line)
            message = {
                "kind": kind,
                "sender": sender,
                "destination": destination,
                "serial": serial and serial.group(1),
                "reply_serial": reply_serial and reply_serial.group(1),
                "notify": kind == "method call" and line.endswith("member=Notify"),
                "arguments": [],
            }
        elif message and TOP_ARGUMENT.match(line):
            string = TOP_STRING.match(line)
            message["arguments"].append(string.group(1) if string else line.strip())
    if message:
        yield message


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        calls = {}
        answered = []
        for message in messages(log):
            if message["notify"] and len(message["arguments"]) >= 5:
                calls[(message["sender"], message["serial"])] = message["arguments"]
            elif message["kind"] == "method return":
                call = calls.pop((message["destination"], message["reply_serial"]), None)
                if call:
                    answered.append(call)
    for app, _id, _icon, summary, body, *_ in answered:
        print(f"{app}\t{summary}\t{body}")


if __name__ == "__main__":
    main()
