#!/bin/sh
# Installs the Debian packages that the build, the tests, the benchmarks and
# the demo need, and only those that are missing.
set -eu

PACKAGES="cmake g++ make libgtest-dev libbenchmark-dev libwcstools-dev wcstools gzip libcfitsio-dev libcfitsio-bin ncompress clang-14 clang-format-14 libclang-rt-14-dev libfuzzer-14-dev pkgconf python3"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "install-deps: need root (or sudo) to install:$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
