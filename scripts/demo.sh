#!/bin/sh
# Runs the mask road on the example field with the programs in <bin dir>.
set -eu
bin="${1:-build/bin}"
top="$(cd "$(dirname "$0")/.." && pwd)"
field="$top/examples/field"

echo "Teluna mask preparation: demo on $field"
echo "Programs built in $bin:"
for program in "$bin"/*; do
    [ -x "$program" ] && echo "  $(basename "$program")"
done
echo "Example configuration ($field/config/quiran.cfg):"
grep -v '^;' "$field/config/quiran.cfg" | sed 's/^/  /'
