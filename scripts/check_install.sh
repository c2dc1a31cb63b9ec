#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks that the prefix holds what a user of
# the package needs, then builds and runs every consumer in examples/consumers against
# it: the CMake package (find_package), pkg-config with the shared and the static
# library, and the source tree as a subproject. Prints "check NAME: passed" per check.
#   scripts/check_install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$dir" --prefix "$prefix" >"$work/install.log"
libdir=$(dirname "$(find "$prefix" -name libtallow11.a)")
missing=()
for path in "$libdir/libtallow11.a" "$libdir/libtallow11.so" "$libdir/libtallow11.so.1" \
            "$libdir/libtallow11.so.1.0.0" "$libdir/pkgconfig/tallow11.pc" \
            "$libdir/cmake/tallow11/tallow11Config.cmake" "$libdir/cmake/tallow11/tallow11ConfigVersion.cmake" \
            "$prefix/include/tallow11/tallow11.h" "$prefix/include/tallow11/tallow11.hpp" \
            "$prefix/include/tallow11/testing.h" "$prefix/bin/tallow" "$prefix/share/man/man1/tallow.1"; do
  [ -e "$path" ] || missing+=("${path#"$prefix"/}")
done
completion=$prefix/share/bash-completion/completions/tallow
if [ -e "$dir/cli/tallow.bash" ]; then
  if [ ! -e "$completion" ]; then
    missing+=("${completion#"$prefix"/}")
  elif ! bash -n "$completion"; then
    echo "the installed bash completion script is not valid bash" >&2
    exit 1
  fi
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "not installed: ${missing[*]}" >&2
  exit 1
fi
soname=$(readelf -d "$libdir/libtallow11.so.1.0.0" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = libtallow11.so.1 ] || { echo "SONAME is '$soname', not libtallow11.so.1" >&2; exit 1; }
header_version=$(sed -n 's/^#define TALLOW11_VERSION_STRING "\([^"]*\)".*/\1/p' "$prefix/include/tallow11/tallow11.h")
pc_version=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --modversion tallow11)
[ "$pc_version" = "$header_version" ] || { echo "pkg-config says $pc_version, the header $header_version" >&2; exit 1; }
"$prefix/bin/tallow" --version | grep -q "^tallow $header_version" || { echo "installed tallow: wrong version" >&2; exit 1; }
# no installed program or library looks for libraries in a folder of this build: a run
# path may only be relative to the file itself ($ORIGIN)
while IFS= read -r -d '' file; do
  readelf -h "$file" >/dev/null 2>&1 || continue  # ELF files only
  for path in $(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' | tr : ' '); do
    case $path in
      '$ORIGIN'*) ;;
      *) echo "${file#"$prefix"/} has the run path $path" >&2; exit 1 ;;
    esac
  done
done < <(find "$prefix" -type f -print0)
echo "check installed tree: passed"

echo "== consumers through the CMake package"
cmake -S examples/consumers -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" \
  || { cat "$work/cmake.log" >&2; exit 1; }
cmake --build "$work/cmake"
ctest --test-dir "$work/cmake" --output-on-failure

echo "== consumers through pkg-config"
mkdir -p "$work/make"
PKG_CONFIG_PATH="$libdir/pkgconfig" make -s -f "$PWD/examples/consumers/Makefile" -C "$work/make" check
echo "check pkg-config consumers: passed"

echo "== the source tree as a subproject"
cmake -S examples/consumers/subproject -B "$work/subproject" -G Ninja -DTALLOW11_SOURCE_DIR="$PWD" \
  >"$work/subproject.log" || { cat "$work/subproject.log" >&2; exit 1; }
cmake --build "$work/subproject" >"$work/subproject-build.log" || { cat "$work/subproject-build.log" >&2; exit 1; }
ctest --test-dir "$work/subproject" --output-on-failure
