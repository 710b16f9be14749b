#!/usr/bin/env bash
# Fails when a C++ source of ours is not in the house style that .clang-format describes, and names the files.
# Fix with: clang-format -i <file>
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t sources < <(find product common shells tests bench tools \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
bad=()
for f in "${sources[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "Not in the house style (.clang-format); run clang-format -i on:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "Format: ${#sources[@]} sources in the house style"
