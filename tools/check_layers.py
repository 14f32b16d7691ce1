#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a subsystem above its
own. The layers, from the bottom: platform, channel, failure, dialogue."""

import pathlib
import re
import sys

LAYERS = ["platform", "channel", "failure", "dialogue"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def main():
    root = pathlib.Path(sys.argv[1])
    wrong = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        own = LAYERS.index(path.relative_to(root).parts[0])
        for included in INCLUDE.findall(path.read_text()):
            if included in LAYERS and LAYERS.index(included) > own:
                wrong.append(f"{path.relative_to(root)} includes {included}/")
    for line in wrong:
        print(f"layer check: {line}", file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
