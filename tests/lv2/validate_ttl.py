#!/usr/bin/env python3
"""Checks Vusk.lv2's manifest.ttl, dsp.ttl and ui.ttl with sord_validate against lv2-dev's schemas, and
that lilv (as hosts see the bundle, beside the system's LV2 bundles) files Vusk as a compressor.

Every report is printed. Reports that come from JUCE's TTL writer or from sord_validate's own limits (they
appear the same for any JUCE 7 LV2 plug-in, several also for Debian's Calf) are listed as known and pass;
anything else fails the test. Usage: validate_ttl.py <path to Vusk.lv2>
"""
import glob
import os
import re
import subprocess
import sys

URI = "https://tavisk.audio/lv2/vusk"
DOAP = "http://usefulinc.com/ns/doap#"
LV2 = "http://lv2plug.in/ns/lv2core#"

# (message start, subject, predicate, object, why it is not ours); None matches anything.
KNOWN = [
    ("Subject not in domain <" + DOAP + "Project>", URI, DOAP + "maintainer", None,
     "sord_validate does not infer lv2:Plugin as a doap:Project; Calf's TTL gets the same"),
    ("Subject not in domain <" + DOAP + "Project>", URI, DOAP + "release", None,
     "the same doap domain check as for doap:maintainer"),
    ("Object not in range <" + LV2 + "ExtensionData>", URI + ":UI", LV2 + "extensionData",
     "http://lv2plug.in/ns/extensions/ui#noUserResize",
     "JUCE's ui.ttl always lists ui:noUserResize (a feature) as extension data"),
    ("Object not in range <" + LV2 + "Feature>", URI + ":UI", LV2 + "optionalFeature",
     "http://lv2plug.in/ns/ext/options#interface",
     "JUCE's ui.ttl lists opts:interface (extension data) as an optional feature"),
]


def parse_reports(text):
    """sord_validate prints 'error: <message>' or 'warning: ...' followed by indented subject,
    predicate and object lines."""
    reports = []
    for line in text.splitlines():
        head = re.match(r"^(error|warning): (.*)$", line)
        if head:
            reports.append({"kind": head.group(1), "message": head.group(2), "terms": []})
        elif reports and line.startswith(" ") and line.strip():
            reports[-1]["terms"].append(line.strip())
    return reports


def known_reason(report):
    terms = report["terms"] + [None, None, None]
    subject, predicate, obj = terms[0], terms[1], terms[2]
    for message, want_subject, want_predicate, want_object, why in KNOWN:
        if not report["message"].startswith(message):
            continue
        if want_subject is not None and subject != want_subject:
            continue
        if want_predicate is not None and predicate != want_predicate:
            continue
        if want_object is not None and obj != want_object:
            continue
        return why
    return None


def main():
    bundle = sys.argv[1]
    ours = [os.path.join(bundle, name) for name in ("manifest.ttl", "dsp.ttl", "ui.ttl")]
    for path in ours:
        if not os.path.isfile(path):
            print(f"FAIL: {path} is missing")
            return 1
    schemas = sorted(p for p in glob.glob("/usr/lib/lv2/*.lv2/*.ttl")
                     if os.path.basename(os.path.dirname(p)) in LV2_DEV_BUNDLES)
    if not schemas:
        print("FAIL: lv2-dev's schemas are not in /usr/lib/lv2")
        return 1

    run = subprocess.run(["sord_validate", *schemas, *ours], capture_output=True, text=True)
    output = run.stdout + run.stderr
    reports = parse_reports(output)
    summary = [line for line in output.splitlines() if line.startswith("Found ")]

    faults = []
    for report in reports:
        why = known_reason(report)
        label = f"known ({why})" if why else "OURS"
        print(f"{report['kind']}: {report['message']}\n    {' | '.join(report['terms'])}\n    -> {label}")
        if not why:
            faults.append(report)
    print("\n".join(summary) or "sord_validate printed no summary")

    if not reports and run.returncode != 0:
        print(f"FAIL: sord_validate exited with {run.returncode} and no report:\n{output}")
        return 1
    if faults:
        print(f"FAIL: {len(faults)} report(s) not explained by JUCE or the validator")
        return 1
    if not classed_as_compressor(bundle):
        return 1
    print(f"PASS: {len(reports)} report(s), all known")
    return 0


def classed_as_compressor(bundle):
    env = dict(os.environ, LV2_PATH=os.path.dirname(os.path.abspath(bundle)) + ":/usr/lib/lv2")
    run = subprocess.run(["lv2info", URI], capture_output=True, text=True, env=env, timeout=60)
    found = re.search(r"^\s*Class:\s*(.*)$", run.stdout, re.MULTILINE)
    plugin_class = found.group(1).strip() if found else None
    print(f"lilv's class for {URI}: {plugin_class}")
    if plugin_class != "Compressor Plugin":
        print(f"FAIL: hosts would not file Vusk with the compressors\n{run.stdout}{run.stderr}")
        return False
    return True


# The LV2 extension and schema bundles lv2-dev installs (plug-in bundles such as Calf's stay out: they
# would only add their own reports).
LV2_DEV_BUNDLES = {
    "atom.lv2", "buf-size.lv2", "core.lv2", "data-access.lv2", "dynmanifest.lv2", "event.lv2",
    "instance-access.lv2", "log.lv2", "midi.lv2", "morph.lv2", "options.lv2", "parameters.lv2",
    "patch.lv2", "port-groups.lv2", "port-props.lv2", "presets.lv2", "resize-port.lv2", "schemas.lv2",
    "state.lv2", "time.lv2", "ui.lv2", "units.lv2", "uri-map.lv2", "urid.lv2", "worker.lv2",
}

if __name__ == "__main__":
    sys.exit(main())
