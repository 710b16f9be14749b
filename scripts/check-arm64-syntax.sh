#!/usr/bin/env bash
# Compiles every C++ source of ours (not JUCE's, not generated) with Debian's 64-bit ARM cross compiler,
# syntax only, with the include paths, definitions and warning flags the build gives it (from the build's
# compile_commands.json): x86-only code that is not fenced off stops here, naming the file. Machine flags
# (-m...) are the build machine's choice and are left out. GCC checks a target_clones list only when it
# makes code, so the check reads it as a target attribute, whose list it checks while parsing: aarch64's
# GCC 12 has no target_clones at all, so any that reaches it is a fault either way.
# Usage: check-arm64-syntax.sh <build dir configured with CMAKE_EXPORT_COMPILE_COMMANDS> [jobs]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
compiler=aarch64-linux-gnu-g++
command -v "$compiler" >/dev/null || { echo "arm64 check: $compiler is not installed" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "arm64 check: no $build/compile_commands.json" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One command line per source (the first target that compiles it), NUL-separated words, one file each.
python3 - "$here" "$build" "$compiler" "$work" <<'PY'
import json, os, shlex, sys
root, build, compiler, work = sys.argv[1:]
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if not path.startswith(root + os.sep) or path.startswith(build + os.sep) or path in seen:
        continue
    if not path.endswith((".cpp", ".cc", ".c")):
        continue
    seen.add(path)
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    args, skip = [], False
    for w in words[1:]:
        if skip:
            skip = False
        elif w == "-o":
            skip = True
        elif w == "-c" or w == entry["file"] or w.startswith("-m"):
            pass
        else:
            args.append(w)
    with open(os.path.join(work, f"{len(seen):04d}.cmd"), "w") as f:
        f.write("\0".join([entry["directory"], path] + args))
PY

count=$(find "$work" -name '*.cmd' | wc -l)
[ "$count" -gt 0 ] || { echo "arm64 check: no sources of ours in compile_commands.json" >&2; exit 1; }

check_one() { # command file: directory, source, flags
    local words
    mapfile -d '' words <"$1"
    if ! (cd "${words[0]}" && "$compiler" -fsyntax-only "${words[@]:2}" -Dtarget_clones=target \
        -D__target_clones__=__target__ "${words[1]}") >"$1.log" 2>&1; then
        echo "arm64 check FAILED: ${words[1]#"$here"/}"
        grep -m 5 "error" "$1.log" | sed 's/^/    /'
        return 1
    fi
}
export -f check_one
export compiler here

start=$(date +%s)
status=0
find "$work" -name '*.cmd' -print0 | sort -z | xargs -0 -P "$jobs" -n 1 bash -c 'check_one "$0"' || status=$?
echo "arm64 check: $count sources of ours compiled for aarch64 (syntax only) in $(($(date +%s) - start)) s with $jobs jobs"
[ "$status" -eq 0 ] || { echo "arm64 check: failed"; exit 1; }
