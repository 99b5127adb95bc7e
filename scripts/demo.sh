#!/bin/sh
# Runs the mask road on the example field with the programs in <bin dir>:
#   quiran_dim -> quiran_FoV -> quiran_fit (one curved object) -> quiran_tromba
#   (algorithm M, several masks) -> quiran_tromba2paf
# then searches and lists the example catalogue (examples/catalog) with
# quiran_sel and quiran_sel2.
# The example installation is copied to demo-output/ first; nothing is
# written under examples/. A program that is not built yet ends the demo
# with a note (status 0).
set -eu

bin="${1:-build/bin}"
bin="$(cd "$bin" 2>/dev/null && pwd)" || { echo "demo: no program folder ${1:-build/bin}" >&2; exit 1; }
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/demo-output"

QUADRANT=1
MASKS=3
SLIT_WIDTH=5      # pixels
SPECT_LEN=600     # pixels
LOSS_LOW=0        # pixels
LOSS_HIGH=0       # pixels
SKY=8             # pixels
GRISM=LR_blue

lines() { wc -l < "$1" | tr -d ' '; }
# Counts of each type letter (7th field) of a one-object-per-line list.
letters() { count_column 7 "$1"; }
# Counts of each type letter (11th tab-separated field) of a slit list.
slit_letters() { count_column 11 "$1" "-F\t"; }
count_column() {
    awk ${3:-} -v c="$1" '{ n[$c]++ } END { for (l in n) { printf "%s %s=%d", sep, l, n[l]; sep = "," } }' "$2"
}
rel() { echo "${1#"$out"/}"; }

need() {
    if [ ! -x "$bin/$1" ]; then
        echo "  $1 is not built yet ($bin/$1): the demo stops here."
        echo "Outputs so far are in $out"
        exit 0
    fi
}

run() {  # run <log file> <program> <args...>: stdout to the log, stop on failure
    log="$1"; shift
    if ! "$bin/$@" > "$log"; then
        echo "  $1 failed (status shown above); its output is in $(rel "$log")" >&2
        exit 1
    fi
}

# run_warned <log file> <warnings file> <program> <args...>: as run, with
# standard error kept in the warnings file (shown when the program fails).
run_warned() {
    log="$1"; warned="$2"; shift 2
    if ! "$bin/$@" > "$log" 2> "$warned"; then
        sed 's/^/    /' "$warned" >&2
        echo "  $1 failed (status shown above); its output is in $(rel "$log")" >&2
        exit 1
    fi
}

# show_warnings <warnings file> <how many>: every warning but those naming
# objects placed on no mask, then how many objects those name and the first
# few of them.
show_warnings() {
    unplaced="is placed on no mask"
    grep -v "$unplaced" "$1" | sed 's/^/    /' || true
    n="$(grep -c "$unplaced" "$1" || true)"
    [ "$n" -gt 0 ] || return 0
    echo "  $n objects are placed on no mask, each named with the reason in $(rel "$1");"
    echo "  the first $2:"
    grep "$unplaced" "$1" | head -n "$2" | sed 's/^/    /'
}

echo "Teluna mask preparation: demo on the example field"
rm -rf "$out"
cp -R "$top/examples/field" "$out"
mkdir -p "$out/LOGS" "$out/masks" "$out/reports"
export QUIRAN="$out"
cd "$out"
echo "QUIRAN=$out (copied from examples/field)"
echo

echo "1. quiran_dim: sexagesimal positions to degrees, curved objects from their curves"
need quiran_dim
echo "  in:  data/field.sex, $(lines data/field.sex) objects:$(letters data/field.sex)"
echo "       data/field.arc, $(lines data/field.arc) curves"
run reports/dim.out quiran_dim data/field.sex data/field.arc data/field.deg
echo "  out: data/field.deg, $(lines data/field.deg) objects ($(lines reports/dim.out) \"Num:\" lines in reports/dim.out)"
echo "  curved objects, before and after:"
awk '$7 == "A" { print "    " $0 }' data/field.sex
awk '$7 == "A" { print "    " $0 }' data/field.deg
echo

echo "2. quiran_FoV: objects inside the usable field of quadrant $QUADRANT"
need quiran_FoV
echo "  in:  data/field.deg, $(lines data/field.deg) objects; limits from config/quiran.cfg:"
echo "       $(grep -E "^(M |[A-Z]+$QUADRANT )" config/quiran.cfg | sed 's/ *;.*//' | paste -sd' ' -)"
run reports/fov.out quiran_FoV data/field.deg data/field.q$QUADRANT $QUADRANT
echo "  out: data/field.q$QUADRANT, $(lines data/field.q$QUADRANT) objects:$(letters data/field.q$QUADRANT)"
echo "       $(( $(lines data/field.deg) - $(lines data/field.q$QUADRANT) )) objects outside the field dropped"
echo

echo "3. quiran_fit: Bezier curve through the outline points of curved object 501"
need quiran_fit
echo "  in:  data/arc501.pts, $(lines data/arc501.pts) points"
run reports/fit.out quiran_fit data/arc501.pts
echo "  out (ax bx cx x0 ay by cy y0): $(cat reports/fit.out)"
echo "  curve 501 in data/field.arc:   $(awk '$1 == 501 { print $3, $4, $5, $6, $7, $8, $9, $10 }' data/field.arc)"
echo "  (the fit starts and ends at the outermost points in X, the file's curve is the arc"
echo "   the points were measured on: other coefficients, and both pass within half a pixel"
echo "   of every point)"
echo

echo "4. quiran_tromba: slit positions on $MASKS masks, algorithm M"
need quiran_tromba
echo "  in:  data/field.q$QUADRANT, $(lines data/field.q$QUADRANT) objects; slit width $SLIT_WIDTH, spectrum $SPECT_LEN, sky $SKY (pixels)"
run_warned reports/tromba.out reports/tromba.warnings quiran_tromba data/field.q$QUADRANT \
    masks/field $SLIT_WIDTH $SPECT_LEN $LOSS_LOW $LOSS_HIGH $SKY $MASKS $QUADRANT M
sed 's/^/    /' reports/tromba.out
mask=1
while [ $mask -le $MASKS ]; do
    list="masks/fieldM${mask}Q$QUADRANT.dat"
    [ -f "$list" ] && echo "  out: $list, $(lines "$list") slits:$(slit_letters "$list")"
    mask=$((mask + 1))
done
show_warnings reports/tromba.warnings 3
echo

echo "5. quiran_tromba2paf: aperture definition files"
need quiran_tromba2paf
echo "  in:  data/field.cfg (image header keywords), data/field.arc, masks/fieldM*Q$QUADRANT.dat"
run reports/tromba2paf.out quiran_tromba2paf data/field masks/field $MASKS $GRISM $SPECT_LEN $SKY
for adp in masks/fieldM*Q$QUADRANT.adp; do
    [ -f "$adp" ] || continue
    counts="$(grep -E '^INS\.(REF|ARC|SLIT|SHU)\.NO ' "$adp" | sed 's/^INS\.//; s/\.NO "/=/; s/"$//' | paste -sd' ' -)"
    echo "  out: $adp, $(lines "$adp") lines: $counts"
done
echo "  log: LOGS/quiran_tromba2paf.log"
echo

echo "6. quiran_sel and quiran_sel2: the example catalogue, a local table"
need quiran_sel
need quiran_sel2
cp -R "$top/examples/catalog" "$out/catalog"
cd "$out/catalog"
export CATLIB_CONFIG="file:$out/catalog/catalog.cfg"  # names field.tab the catalogue "field"
echo "  in:  catalog/field.tab, $(( $(lines field.tab) - 3 )) objects around 10:00:00 -20:30:00"
echo "  quiran_sel field 10:00:00 -20:30:00 0 2 0 1 mag 16 20: objects within 2 arcmin; those"
echo "  flagged QRX \"S\" must have 16 <= mag <= 20, the others are kept as they are"
run "$out/reports/sel.out" quiran_sel field 10:00:00 -20:30:00 0 2 0 1 mag 16 20
sed 's/} /}\n/g' "$out/reports/sel.out" | sed 's/^/    /'
echo "  quiran_sel2 field.tab 0 0 0 0 4: the first 4 rows of the table"
run "$out/reports/sel2.out" quiran_sel2 field.tab 0 0 0 0 4
sed 's/} /}\n/g' "$out/reports/sel2.out" | sed 's/^/    /'
echo "  (each program writes its brace groups on one line: reports/sel.out, reports/sel2.out)"
cd "$out"
echo
echo "Done. Every file of the road is in $out"
