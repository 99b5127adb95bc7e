#!/usr/bin/env python3
"""Mutation run of the mask-road programs (not part of make test).

Mutates the example and test inputs of each program (byte flips, truncation,
numbers swapped for huge, negative, nan or inf values, lines duplicated or
removed) and runs the programs of <bin dir> (build them with the sanitizers)
on each mutant. Flags:
  crash  - killed by a signal, or a sanitizer report on standard error
  hang   - still running after the timeout
  wrong  - exit 0 with a missing, half-written or plainly wrong product, or a
           temporary file left behind
Flagged inputs are kept under <keep dir>/<program>/<n>/ with a note.

  nice tests/mutation/mutate.py build-x/bin --count 1000 --keep /tmp/mutants
"""
import argparse
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIELD = os.path.join(TOP, "examples", "field")
CROSS_CASE = os.path.join(TOP, "tests", "cross", "cases", "one_fit_on_the_field_matches")

HOSTILE = ["1e300", "-1e300", "-1", "-30", "-1e6", "0", "1e-300", "nan", "-nan", "inf",
           "-inf", "3000000000", "-2147483649", "2147483647", "99999999999999999999",
           "1e39", "-3.5e38", "", "x", "0x10", "24.5", "60", "90.5"]
NUMBER = re.compile(rb"[-+]?\d+(\.\d*)?([eE][-+]?\d+)?")
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:|"
                       r"stack smashing|\*\*\* .* detected")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---- mutations -----------------------------------------------------------

def flip(rng, data):
    if not data:
        return b"\x00"
    b = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        i = rng.randrange(len(b))
        b[i] = rng.choice([b[i] ^ (1 << rng.randrange(8)), ord(rng.choice(' \t\n"-;.e9')),
                           rng.randrange(256)])
    return bytes(b)


def truncate(rng, data):
    return data[:rng.randrange(len(data) + 1)] if data else data


def swap_number(rng, data):
    found = list(NUMBER.finditer(data))
    if not found:
        return flip(rng, data)
    m = rng.choice(found)
    return data[:m.start()] + rng.choice(HOSTILE).encode() + data[m.end():]


def lines_of(data):
    return data.split(b"\n")


def duplicate_line(rng, data):
    ls = lines_of(data)
    i = rng.randrange(len(ls))
    ls[i:i] = [ls[i]] * rng.choice([1, 1, 2, 50, 5000])
    return b"\n".join(ls)


def remove_line(rng, data):
    ls = lines_of(data)
    if len(ls) > 1:
        del ls[rng.randrange(len(ls))]
    return b"\n".join(ls)


def long_token(rng, data):
    i = rng.randrange(len(data) + 1)
    return data[:i] + rng.choice([b"9" * 400, b"A" * 300, b";" * 5, b'"' * 3]) + data[i:]


def drop_last_newline(rng, data):
    return data.rstrip(b"\n")


MUTATIONS = [flip, truncate, swap_number, swap_number, swap_number, duplicate_line,
             remove_line, long_token, drop_last_newline]


def mutate(rng, data):
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        data = rng.choice(MUTATIONS)(rng, data)
    return data


# ---- products --------------------------------------------------------------

# Whitespace as the C readers see it (Python's split() also splits at \x1c-\x1f).
BLANKS = r"[ \t\n\r\v\f]+"
# .adp values that are text taken over from the header file, not numbers.
ADP_TEXT = re.compile(r"(PAF\.|INSTRUME|OBS\.PROG|TEL\.TARG\.|TEL\.GS1\.|DATE-OBS|"
                      r"PRO\.CCD\.MASK\.DAYTIM|INS\.ADF\.GRISM\.NAME)")


def finite_numbers(text, where):
    for token in re.split(r"[ \t\n\r\v\f\"]+", text):
        if re.fullmatch(r"[-+]?(nan|inf)(inity)?", token, re.I):
            return "%s holds %s" % (where, token)
    return None


def text_lines(text):
    """Lines as the C readers see them (splitlines() also ends lines at \x1c-\x1e)."""
    return text[:-1].split("\n") if text.endswith("\n") else (text.split("\n") if text else [])


def check_columns(path, counts, seps=None):
    if not os.path.exists(path):
        return "%s missing" % os.path.basename(path)
    text = read(path).decode("latin-1")
    if text and not text.endswith("\n"):
        return "%s does not end with a line end" % os.path.basename(path)
    for n, line in enumerate(text_lines(text), 1):
        fields = line.split(seps) if seps else re.split(BLANKS, line.strip(" \t\r\v\f"))
        if len(fields) not in counts:
            return "%s line %d has %d fields" % (os.path.basename(path), n, len(fields))
    return finite_numbers(text, os.path.basename(path))


def check_slit_list(path):
    problem = check_columns(path, [11], "\t")
    if problem:
        return problem
    for n, line in enumerate(text_lines(read(path).decode("latin-1")), 1):
        f = line.split("\t")
        x, y, dx, dy = (float(v) for v in f[5:9])
        if dx < 0 or dy < 0 or not (-1 <= x <= 2049):
            return "%s line %d: slit at x %g, extents %g x %g" % (os.path.basename(path), n, x, dx, dy)
    return None


def check_adp(path):
    if not os.path.exists(path):
        return "%s missing" % os.path.basename(path)
    text = read(path).decode("latin-1")
    for n, line in enumerate(text_lines(text), 1):
        if len(line) > 255 or not re.fullmatch(r'[A-Za-z0-9._-]+( "[^";\r]*")?', line):
            return "%s line %d does not read back: %.60r" % (os.path.basename(path), n, line)
    numbers = "\n".join(l for l in text_lines(text) if not ADP_TEXT.match(l))
    return finite_numbers(numbers, os.path.basename(path))


# ---- programs ----------------------------------------------------------------

class Program:
    """A program's good inputs, the files to mutate, its arguments and the
    products an exit 0 promises."""

    def __init__(self, name, files, mutable, args, products, stdin=None):
        self.name, self.files, self.mutable, self.args = name, files, mutable, args
        self.products, self.stdin = products, stdin


def field(*names):
    return {n: read(os.path.join(FIELD, n)) for n in names}


def fits_image():
    def card(key, value):
        return (key.ljust(8) + "= " + value).ljust(80).encode()
    cards = [card("SIMPLE", "T".rjust(20)), card("BITPIX", "8".rjust(20)),
             card("NAXIS", "2".rjust(20)), card("NAXIS1", "200".rjust(20)),
             card("NAXIS2", "200".rjust(20)), card("CTYPE1", "'RA---TAN'"),
             card("CTYPE2", "'DEC--TAN'"), card("CRVAL1", "%20.13E" % 150.0),
             card("CRVAL2", "%20.13E" % 2.5), card("CRPIX1", "%20.13E" % 100.0),
             card("CRPIX2", "%20.13E" % 100.0), card("CD1_1", "%20.13E" % -5.5555555555556e-05),
             card("CD1_2", "%20.13E" % 0.0), card("CD2_1", "%20.13E" % 0.0),
             card("CD2_2", "%20.13E" % 5.5555555555556e-05), card("EQUINOX", "%20.13E" % 2000.0),
             card("RADESYS", "'FK5     '"), b"END".ljust(80)]
    header = b"".join(cards)
    header += b" " * (-len(header) % 2880)
    return header + b"\0" * (200 * 200) + b"\0" * (-(200 * 200) % 2880)


def programs():
    cfg = read(os.path.join(FIELD, "config", "quiran.cfg"))
    sex = read(os.path.join(FIELD, "data", "field.sex"))
    arc = read(os.path.join(FIELD, "data", "field.arc"))
    objects = b"".join(b"%d 150.%d -2.5 %d %d %d %s\n" % (i, i, 40 + 97 * i % 1990,
                        20 + 211 * i % 2400, 2 + i % 9, b"oooCoRAF"[i % 8:i % 8 + 1])
                       for i in range(1, 120))
    slits = (b"1\t150.1\t-2.5\t300\t600\t300\t600\t10\t   10.00\t    5.00\tR\n"
             b"2\t150.2\t-2.5\t700\t900\t700\t900\t18\t    5.00\t    4.00\to\n"
             b"3\t150.3\t-2.5\t900\t1300\t900\t1300\t18\t    5.00\t    4.00\tC\n"
             b"4\t150.4\t-2.5\t1500\t1200\t1500\t1200\t40\t   40.00\t   20.00\tA\n")
    curves = b"4 2 -12.25 20 30 1470.5 1 2 3 1290\n"
    header = read(os.path.join(FIELD, "data", "field.cfg"))
    cross_in = {n: read(os.path.join(CROSS_CASE, "input", n)) for n in ("astro.cat", "teluna.cat")}
    cross_args = [l for l in read(os.path.join(CROSS_CASE, "args")).decode().splitlines()]
    return [
        Program("quiran_tromba", {"config/quiran.cfg": cfg, "objects.txt": objects},
                ["objects.txt", "objects.txt", "config/quiran.cfg"],
                ["objects.txt", "out/f", "5", "600", "0", "0", "8", "2", "1", "@ALGO@"],
                lambda d: check_slit_list(d + "/out/fM1Q1.dat") or check_slit_list(d + "/out/fM2Q1.dat")),
        Program("quiran_tromba2paf", {"config/quiran.cfg": cfg, "LOGS/.keep": b"",
                                      "in/field.cfg": header, "in/field.arc": curves,
                                      "out/maskM1Q1.dat": slits},
                ["out/maskM1Q1.dat", "out/maskM1Q1.dat", "in/field.arc", "in/field.cfg",
                 "config/quiran.cfg"],
                ["in/field", "out/mask", "1", "LR_blue", "600", "8"],
                lambda d: adp_products(d)),
        Program("quiran_dim", {"field.sex": sex, "field.arc": arc},
                ["field.sex", "field.sex", "field.arc"],
                ["field.sex", "field.arc", "field.deg"],
                lambda d: check_columns(d + "/field.deg", [7])),
        Program("quiran_FoV", {"config/quiran.cfg": cfg, "in.lst": objects},
                ["in.lst", "in.lst", "config/quiran.cfg"],
                ["in.lst", "out.lst", "1"],
                lambda d: check_columns(d + "/out.lst", [7])),
        Program("quiran_fit", {"arc.pts": read(os.path.join(FIELD, "data", "arc501.pts"))},
                ["arc.pts"], ["arc.pts"], lambda d: None),
        Program("quiran_cross", dict(cross_in, **{"field.fits": fits_image()}),
                ["astro.cat", "teluna.cat", "field.fits"], cross_args,
                lambda d: cross_products(d, cross_args[3])),
    ]


def adp_products(d):
    adp = d + "/out/maskM1Q1.adp"
    # The quadrant comes from the header file; any .adp written must read back.
    written = [n for n in os.listdir(d + "/out") if n.endswith(".adp")]
    if not written:
        return "no .adp written"
    for n in written:
        problem = check_adp(d + "/out/" + n)
        if problem:
            return problem
    return None


def cross_products(d, out):
    names = [out, out + "_first", out + "_last"]
    there = [os.path.exists(os.path.join(d, n)) for n in names]
    if any(there) and not all(there):
        return "only some of the three outputs written"
    for n in names:
        p = os.path.join(d, n)
        if os.path.exists(p):
            problem = finite_numbers(read(p).decode("latin-1"), n)
            if problem:
                return problem
    return None


def leftovers(d):
    for root, _, names in os.walk(d):
        for n in names:
            if ".tmp" in n:
                return "temporary left: " + os.path.join(root, n)
    return None


def run_one(bin_dir, prog, rng, work, timeout):
    shutil.rmtree(work, ignore_errors=True)
    for name, data in prog.files.items():
        write(os.path.join(work, name), data)
    if any(a.startswith("out/") for a in prog.args):
        os.makedirs(os.path.join(work, "out"), exist_ok=True)
    target = rng.choice(prog.mutable)
    write(os.path.join(work, target), mutate(rng, prog.files[target]))
    args = [a.replace("@ALGO@", rng.choice("MN")) for a in prog.args]
    env = dict(os.environ, QUIRAN=work)
    if prog.name == "quiran_cross":  # the leaks WCSTools is known for, as in the cross tests
        env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.join(
            TOP, "tests", "cross", "lsan.supp")
    try:
        r = subprocess.run([os.path.join(bin_dir, prog.name)] + args, cwd=work, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "hang", "no end after %g s" % timeout, target
    err = r.stderr.decode("latin-1")
    if r.returncode < 0 or r.returncode == 134 or SANITIZER.search(err):
        return "crash", "status %d: %s" % (r.returncode, err[-400:]), target
    problem = leftovers(work)
    if problem:
        return "wrong", problem, target
    if r.returncode == 0:
        problem = prog.products(work)
        if problem:
            return "wrong", problem, target
        return "ok0", "", target
    return "refused", "", target


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("bin")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=12)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--keep", default=os.path.join(tempfile.gettempdir(), "quiran-mutants"))
    ap.add_argument("--program", action="append", dest="programs", default=[],
                    help="only this program (may be repeated)")
    a = ap.parse_args()
    bin_dir = os.path.abspath(a.bin)
    chosen = [p for p in programs() if not a.programs or p.name in a.programs]
    total_flags = 0
    for prog in chosen:
        if not os.path.exists(os.path.join(bin_dir, prog.name)):
            print("%s: not built, skipped" % prog.name)
            continue
        rng = random.Random("%d-%s" % (a.seed, prog.name))
        tally = {}
        with tempfile.TemporaryDirectory(prefix="mutate-") as scratch:
            work = os.path.join(scratch, "run")
            for n in range(1, a.count + 1):
                kind, note, target = run_one(bin_dir, prog, rng, work, a.timeout)
                tally[kind] = tally.get(kind, 0) + 1
                if kind in ("crash", "hang", "wrong"):
                    total_flags += 1
                    keep = os.path.join(a.keep, prog.name, str(n))
                    shutil.rmtree(keep, ignore_errors=True)
                    shutil.copytree(work, keep, symlinks=True)
                    with open(os.path.join(keep, "NOTE"), "w") as f:
                        f.write("%s (mutated %s): %s\n" % (kind, target, note))
                    print("%s #%d %s (mutated %s): %s" % (prog.name, n, kind, target,
                                                          note.strip().splitlines()[-1] if note.strip() else ""),
                          flush=True)
        print("%s: %d inputs: %s" % (prog.name, a.count,
                                     ", ".join("%s %d" % kv for kv in sorted(tally.items()))),
              flush=True)
    return 1 if total_flags else 0


if __name__ == "__main__":
    sys.exit(main())
