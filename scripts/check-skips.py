#!/usr/bin/env python3
"""Reads ctest's JUnit report and fails on any test that did not run, unless it was skipped because a tool
the README lists as optional is missing and said so ("optional tool missing: <tool>"). Prints a summary of
every skip either way. Usage: check-skips.py <ctest --output-junit file>"""
import re
import sys
import xml.etree.ElementTree as ET

MISSING = re.compile(r"optional tool missing: *(.+)")
REFUSED = "[ SKIP REFUSED ]"


def main(path):
    allowed, refused = [], []
    for case in ET.parse(path).getroot().iter("testcase"):
        status = case.get("status")
        if status not in ("notrun", "disabled"):
            continue
        name = case.get("name")
        output = case.findtext("system-out") or ""
        tools = sorted({m.group(1).strip() for m in MISSING.finditer(output)})
        if status == "notrun" and tools and REFUSED not in output:
            allowed.append((name, ", ".join(tools)))
        else:
            skipped = case.find("skipped")
            reason = skipped.get("message") if skipped is not None else status
            lines = [l.strip() for l in output.splitlines() if "SKIP" in l and "[  SKIPPED ]" not in l]
            refused.append((name, "; ".join(lines[-3:]) or reason))

    if allowed:
        print(f"{len(allowed)} test(s) skipped because an optional tool is missing (see the README):")
        for name, tools in allowed:
            print(f"  {name}: {tools}")
    if refused:
        print(f"{len(refused)} test(s) skipped or disabled for another reason, which fails the run:")
        for name, reason in refused:
            print(f"  {name}: {reason}")
    print(f"skips: {len(allowed)} for a missing optional tool, {len(refused)} refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
