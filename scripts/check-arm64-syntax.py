#!/usr/bin/env python3
"""Compiles every C++ source of ours (not JUCE's, not generated) with Debian's 64-bit ARM cross compiler,
syntax only, with the include paths, definitions and warning flags the build gives it (from the build's
compile_commands.json): x86-only code that is not fenced off stops here, naming the file.

Machine flags (-m...) are the build machine's choice and are left out. GCC checks a target_clones list only
when it makes code, so the check reads it as a target attribute, whose list it checks while parsing: aarch64's
GCC 12 has no target_clones at all, so any that reaches it is a fault either way.

Parsing JUCE's headers is most of the cost, so the sources that share their flags are first compiled
together, as one unit that includes them all; a unit that fails is split in halves until each source that
fails is compiled, and reported, alone. Only a source that fails alone fails the check.

Usage: check-arm64-syntax.py <build dir configured with CMAKE_EXPORT_COMPILE_COMMANDS> [jobs]"""
import json
import os
import queue
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

COMPILER = "aarch64-linux-gnu-g++"
EXTRA = ["-fsyntax-only", "-Dtarget_clones=target", "-D__target_clones__=__target__"]
BATCH = 16


def own_sources(root, build):
    """{(directory, flags): [source, ...]} for the sources of ours, each once (the first target's flags)."""
    groups, seen = {}, set()
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not path.startswith(root + os.sep) or path.startswith(build + os.sep) or path in seen:
            continue
        if not path.endswith((".cpp", ".cc", ".c")):
            continue
        seen.add(path)
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        flags, skip = [], False
        for w in words[1:]:
            if skip:
                skip = False
            elif w == "-o":
                skip = True
            elif w == "-c" or w == entry["file"] or w.startswith("-m"):
                pass
            else:
                flags.append(w)
        groups.setdefault((entry["directory"], tuple(flags)), []).append(path)
    return groups


def main(build, jobs):
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    build = os.path.realpath(build)
    if shutil.which(COMPILER) is None:
        sys.exit(f"arm64 check: {COMPILER} is not installed")
    if not os.path.isfile(os.path.join(build, "compile_commands.json")):
        sys.exit(f"arm64 check: no {build}/compile_commands.json")
    groups = own_sources(root, build)
    count = sum(len(s) for s in groups.values())
    if count == 0:
        sys.exit("arm64 check: no sources of ours in compile_commands.json")

    work = tempfile.mkdtemp()
    todo, failures, lock = queue.Queue(), [], threading.Lock()
    state = {"pending": 0, "compiles": 0}
    for (directory, flags), sources in groups.items():
        for i in range(0, len(sources), BATCH):
            todo.put((directory, flags, sources[i : i + BATCH]))
            state["pending"] += 1

    def worker(n):
        unit = os.path.join(work, f"unit{n}.cpp")
        while True:
            with lock:
                if state["pending"] == 0:
                    return
            try:
                directory, flags, sources = todo.get(timeout=0.1)
            except queue.Empty:
                continue
            source, relaxed = sources[0], []
            if len(sources) > 1:
                # Warnings that only a unit of several sources can raise: a file-scope name of one source
                # shadowing a local of the next, and a source's own types taken for a header's.
                source, relaxed = unit, ["-Wno-shadow", "-Wno-subobject-linkage"]
                with open(unit, "w") as f:
                    f.writelines(f'#include "{s}"\n' for s in sources)
            run = subprocess.run([COMPILER, *flags, *EXTRA, *relaxed, source], cwd=directory, capture_output=True,
                                 text=True)
            with lock:
                state["compiles"] += 1
                if run.returncode != 0 and len(sources) > 1:
                    half = len(sources) // 2
                    todo.put((directory, flags, sources[:half]))
                    todo.put((directory, flags, sources[half:]))
                    state["pending"] += 2
                elif run.returncode != 0:
                    errors = [l for l in run.stderr.splitlines() if "error" in l][:5]
                    failures.append((os.path.relpath(sources[0], root), errors))
                state["pending"] -= 1

    start = time.time()
    threads = [threading.Thread(target=worker, args=(n,)) for n in range(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    shutil.rmtree(work, ignore_errors=True)

    for name, errors in sorted(failures):
        print(f"arm64 check FAILED: {name}")
        for line in errors:
            print(f"    {line}")
    print(f"arm64 check: {count} sources of ours compiled for aarch64 (syntax only, {state['compiles']} compiler runs) "
          f"in {time.time() - start:.0f} s with {jobs} jobs")
    if failures:
        print("arm64 check: failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()))
