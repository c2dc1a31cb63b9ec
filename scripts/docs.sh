#!/usr/bin/env bash
# Makes the API reference from the public headers with Doxygen, into build-docs/html (or
# $TALLOW_DOC_DIR/html). Fails on any warning, an undocumented item among them.
#   scripts/docs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
TALLOW_DEPS=docs scripts/deps.sh
out=${TALLOW_DOC_DIR:-build-docs}
mkdir -p "$out"
version=$(sed -n 's/^#define TALLOW11_VERSION_STRING "\([^"]*\)".*/\1/p' include/tallow11/tallow11.h)
if ! TALLOW_DOC_DIR="$out" TALLOW_VERSION="$version" doxygen doc/Doxyfile; then
  echo "doxygen: the headers' documentation has the warnings above" >&2
  exit 1
fi
echo "check API reference: passed ($out/html/index.html)"
