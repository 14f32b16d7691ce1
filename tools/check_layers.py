#!/usr/bin/env python3
"""Fails when a source under src/ includes a header that its room may not
use. The rooms, from the bottom: the numbers (src/channel/numbers, which
know no channel and no system) and the platform layer, then the channel,
the failure model and the dialogue, each of which may use those below it."""

import pathlib
import re
import sys

# Each room and the rooms its sources may include, itself among them.
ALLOWED = {
    "channel/numbers": {"channel/numbers"},
    "platform": {"platform"},
    "channel": {"channel/numbers", "platform", "channel"},
    "failure": {"channel/numbers", "platform", "channel", "failure"},
    "dialogue": {"channel/numbers", "platform", "channel", "failure", "dialogue"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def room_of(relative):
    """The room a path below src/ lies in: the longest room name it starts with."""
    parts = pathlib.PurePosixPath(relative).parts
    for length in (2, 1):
        name = "/".join(parts[:length])
        if len(parts) > length and name in ALLOWED:
            return name
    return None


def main():
    root = pathlib.Path(sys.argv[1])
    wrong = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(root).as_posix()
        own = room_of(relative)
        if own is None:
            wrong.append(f"{relative} lies in no known room; add its folder to ALLOWED")
            continue
        for included in INCLUDE.findall(path.read_text()):
            room = room_of(included)
            if room is not None and room not in ALLOWED[own]:
                wrong.append(f"{relative} ({own}) includes {included} ({room})")
    for line in wrong:
        print(f"layer check: {line}", file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
