#!/bin/sh
# Fails, listing the culprits, when a tracked C/C++ source drifts from
# .clang-format or when two tracked paths, or two header names, differ only
# by letter case (a checkout on a case-insensitive file system would keep
# one of them).
set -eu
cd "$(dirname "$0")/.."

# The formatting depends on the clang-format release: the one of install-deps.sh.
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-format: not a git checkout, nothing to check" >&2
    exit 0
fi

status=0

if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
    echo "check-format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

# One run over every source; each misplaced blank is reported as
# "<file>:<line>:<column>: error: ...". The fuzz corpus holds inputs, some
# of them named *.h.
report=$(git ls-files -z -- '*.c' '*.cpp' '*.h' ':(exclude)tests/fuzz/corpus/**' |
    xargs -0 "$CLANG_FORMAT" --dry-run -Werror 2>&1) || status=1
drift=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$drift" ]; then
    echo "check-format: not formatted as .clang-format says (run $CLANG_FORMAT -i on them):" >&2
    echo "$drift" | sed 's/^/  /' >&2
elif [ $status -ne 0 ]; then
    echo "check-format: $CLANG_FORMAT failed:" >&2
    printf '%s\n' "$report" >&2
fi

clashes=$(git ls-files | tr 'A-Z' 'a-z' | sort | uniq -d)
if [ -n "$clashes" ]; then
    echo "check-format: paths that differ only by letter case:" >&2
    echo "$clashes" | sed 's/^/  /' >&2
    status=1
fi

# Headers are found by name along the include path: two of them whose names
# differ only by case would be one file there, whatever their folders.
headers=$(git ls-files -- '*.h' ':(exclude)tests/fuzz/corpus/**' | sed 's#.*/##' | sort -u |
    tr 'A-Z' 'a-z' | sort | uniq -d)
if [ -n "$headers" ]; then
    echo "check-format: header names that differ only by letter case:" >&2
    echo "$headers" | sed 's/^/  /' >&2
    status=1
fi

exit $status
