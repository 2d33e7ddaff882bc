#!/usr/bin/env bash
# Builds the browser build's libraries with emscripten from Debian source packages already
# unpacked in SRC, installing them into PREFIX. Called by web.sh, which fetches the pinned
# sources and keys the cache; this file's own hash is part of that key, so changing a recipe
# here rebuilds.
# Usage: web-deps.sh SRC BUILD PREFIX JOBS
set -euo pipefail

src=$1 build=$2 prefix=$3 jobs=$4
mkdir -p "$build" "$prefix/lib" "$prefix/include"

one() { local d; d=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1" | head -1); [ -n "$d" ] || { echo "web-deps: no source for $1 in $src" >&2; exit 1; }; echo "$d"; }

cm=(emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)

# Each library's configure and build output goes to a log beside its build; only a failure shows it.
lib() {  # name source-dir cmake-args...
    local name=$1 dir=$2; shift 2
    local b="$build/$name" t0=$SECONDS
    rm -rf "$b"; mkdir -p "$b"
    if ! (cd "$b" && "${cm[@]}" "$dir" "$@" >configure.log 2>&1 && ninja -j"$jobs" install >build.log 2>&1); then
        echo "web-deps: $name failed; the end of its log:" >&2
        tail -n 40 "$b/build.log" 2>/dev/null >&2 || tail -n 40 "$b/configure.log" >&2
        exit 1
    fi
    echo "web-deps: $name $((SECONDS - t0)) s"
}

# zlib by hand: Debian's repacked tarball leaves out win32/zlib1.rc, which zlib's own
# CMakeLists needs even off Windows.
zlib_dir=$(one 'zlib-*')
t0=$SECONDS
mkdir -p "$build/zlib"
objs=()
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$zlib_dir/$f.c" -o "$build/zlib/$f.o"
    objs+=("$build/zlib/$f.o")
done
rm -f "$prefix/lib/libz.a"
emar rcs "$prefix/lib/libz.a" "${objs[@]}"
cp "$zlib_dir/zlib.h" "$zlib_dir/zconf.h" "$prefix/include/"
echo "web-deps: zlib $((SECONDS - t0)) s"
zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

# Header-only: the headless game needs only these two.
lib glm "$(one 'glm-*')" -DBUILD_TESTING=OFF -DGLM_TEST_ENABLE=OFF
lib json "$(one 'nlohmann-json3-*')" -DJSON_BuildTests=OFF

# The tests' framework, from Debian's googletest sources; no threads in the browser build.
lib gtest "$(one 'googletest-*')" -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON

# For the window: SDL2 (its configure checks are most of the time here), then text.
lib sdl2 "$(one 'libsdl2-2.*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# FreeType must link the zlib above: its bundled copy would clash with it at link time.
lib freetype "$(one 'freetype-*')" -DFT_REQUIRE_ZLIB=ON "${zlib[@]}" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
lib harfbuzz "$(one 'harfbuzz-*')" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF
lib sdl2_ttf "$(one 'libsdl2-ttf-*')" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
lib libpng "$(one 'libpng1.6-*')" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "${zlib[@]}"
