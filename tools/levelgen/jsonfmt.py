"""JSON text for the generated asset files: indented, with lists of plain numbers kept on one line."""
import json
import re

_NUMBERS = re.compile(r"\[\s*(-?[\d.eE+-]+(?:\s*,\s*-?[\d.eE+-]+)*)\s*\]")


def dump(value):
    text = json.dumps(value, indent=1)
    return _NUMBERS.sub(lambda m: "[" + ", ".join(p.strip() for p in m.group(1).split(",")) + "]", text) + "\n"
