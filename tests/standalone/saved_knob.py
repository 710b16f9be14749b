#!/usr/bin/env python3
"""Prints the "vusk" value that a standalone settings file holds, or "none".

The plug-in state is stored as "filterState": JUCE's memory-block text (the byte count, a dot, then six
bits a character, low bits first) of the processor's binary XML. Usage: saved_knob.py <Vusk.settings>
"""
import re
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def memory_block(text):
    count, _, body = text.partition(".")
    value = 0
    for position, char in enumerate(body):
        value |= ALPHABET.index(char) << (6 * position)
    return value.to_bytes((6 * len(body) + 7) // 8, "little")[: int(count)]


def main(path):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return "none"
    state = next((v.get("val") for v in root.iter("VALUE") if v.get("name") == "filterState"), None)
    if not state or "." not in state:
        return "none"
    found = re.search(rb'<PARAM id="vusk" value="([^"]*)"', memory_block(state))
    return found.group(1).decode() if found else "none"


if __name__ == "__main__":
    print(main(sys.argv[1]))
