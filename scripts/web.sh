#!/usr/bin/env bash
# The browser build (emscripten).
#   bash scripts/web.sh          tools, libraries (cached), then the game's web targets in build-web/
#                                (the page in build-web/page/: static files for any host)
#   bash scripts/web.sh test     the same, then the unit tests under node through ctest, and
#                                the page's test in Debian's Chromium (tests/web/run.mjs)
#   bash scripts/web.sh serve    the same, then the page served on 127.0.0.1 (PORT, default 8080)
#   bash scripts/web.sh bench    the same, then the page's benchmark (bench/web/run.mjs; ROUNDS=N)
# JOBS sets the build's job count (default: nproc). PW_WEB_CACHE moves the library cache.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
what="${1:-build}"
jobs="${JOBS:-$(nproc)}"
cache="${PW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pondwords-web}"
out="$root/build-web"

case "$what" in
  build|test|serve|bench) ;;
  *) echo "usage: bash scripts/web.sh [build|test|serve|bench]" >&2; exit 2 ;;
esac

# The libraries' sources, pinned: Debian 12's source packages. A new pin (or a new emscripten,
# or a change to web-deps.sh) builds them again into a fresh cache entry.
sources=(
  libsdl2=2.26.5+dfsg-1
  libsdl2-ttf=2.20.1+dfsg-2
  freetype=2.12.1+dfsg-5+deb12u4
  harfbuzz=6.0.0+dfsg-3
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  glm=0.9.9.8+ds-6
  nlohmann-json3=3.11.2-2
  googletest=1.12.1-0.2
)

# --- tools ------------------------------------------------------------------------------
# dpkg-dev unpacks source packages; node and npm may come from elsewhere, so they are
# asked for only when the commands are missing.
packages=(emscripten chromium ninja-build cmake dpkg-dev python3 fonts-noto-core)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "web: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "web: missing packages; run:"
    echo "sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

# emcc -O2 runs its JavaScript optimiser under node and needs Debian's acorn, which a node
# that is not Debian's own does not look for.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Node 18 and later cannot load emscripten's output with its own fetch in the way.
node_run=("$(command -v node)" --no-experimental-fetch)

emver="$(emcc -dumpversion 2>/dev/null || true)"
[ -n "$emver" ] || { echo "web: emcc does not run" >&2; exit 1; }

# The browser tests' npm packages, exactly as the lock file has them; again only when it changes.
lock_sum="$(sha256sum tests/web/package-lock.json | cut -d' ' -f1)"
if [ "$(cat tests/web/node_modules/.pw-lock-sum 2>/dev/null)" != "$lock_sum" ]; then
  echo "web: npm ci in tests/web"
  (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" >tests/web/node_modules/.pw-lock-sum
fi

# --- libraries --------------------------------------------------------------------------
key="$(printf '%s\n' "${sources[@]}" "emscripten $emver" "$(sha256sum scripts/web-deps.sh)" | sha256sum | cut -c1-16)"
prefix="$cache/deps-$key/prefix"
# Two runs at once (the test command and a developer's build) wait for one another here.
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/deps-$key/done" ]; then
  echo "web: libraries from the cache ($cache/deps-$key)"
else
  t0=$SECONDS
  work="$cache/deps-$key"
  rm -rf "$work"; mkdir -p "$work/src"

  # apt-get source needs a deb-src entry; derive one from the main archive's entry. Only the
  # main suites: the security archive's source files for some of these packages are absent,
  # and one missing file stops apt-get source.
  if ! apt-get source --print-uris -qq "${sources[0]%%=*}" >/dev/null 2>&1; then
    entry=/etc/apt/sources.list.d/pondwords-web-src.sources
    stanza="$(awk 'BEGIN{RS="";ORS="\n\n"} /Suites: bookworm bookworm-updates/' /etc/apt/sources.list.d/debian.sources 2>/dev/null \
      | sed 's/^Types: deb$/Types: deb-src/')"
    if [ -z "$stanza" ]; then
      echo "web: no Debian 12 entry in /etc/apt/sources.list.d/debian.sources to derive a deb-src entry from" >&2
      exit 1
    fi
    if [ "$(id -u)" -eq 0 ]; then
      echo "web: adding $entry"
      printf '%s\n' "$stanza" >"$entry"
      apt-get update -qq
    else
      echo "web: apt-get source needs a deb-src entry; as root, write this to $entry and run apt-get update:"
      printf '%s\n' "$stanza"
      exit 1
    fi
  fi

  echo "web: fetching ${sources[*]}"
  if ! (cd "$work/src" && apt-get source -qq "${sources[@]}" >"$work/apt-source.log" 2>&1); then
    echo "web: apt-get source failed (a pin no longer in the archive?); its log:" >&2
    tail -n 20 "$work/apt-source.log" >&2
    exit 1
  fi
  echo "web: sources fetched in $((SECONDS - t0)) s; building the libraries with $jobs jobs"
  bash scripts/web-deps.sh "$work/src" "$work/build" "$work/prefix" "$jobs"
  # Keep only what was installed (and the logs' absence costs nothing: a rebuild is one command).
  rm -rf "$work/src" "$work/build"
  touch "$work/done"
  echo "web: libraries built in $((SECONDS - t0)) s"
fi
exec 9>&-

# --- what the page needs from native tools ----------------------------------------------
# The spoken clips are made by the native espeak-ng (the page cannot speak) and the icons by
# the icon maker: both from the desktop build, the test command's own when it is there.
t0=$SECONDS
tools="$root/build"
if ! grep -qs '^PW_WINDOW:BOOL=ON' "$tools/CMakeCache.txt" || grep -qs '^PW_SANITIZE:BOOL=ON' "$tools/CMakeCache.txt"; then
  tools="$root/build-web-tools"
  bash scripts/setup.sh >/dev/null
  cmake -S . -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPW_TESTS=OFF -DPW_BENCH=OFF >/dev/null
else
  cmake -S . -B "$tools" >/dev/null  # a tree configured before the tools existed learns of them
fi
cmake --build "$tools" -j"$jobs" --target make_clip_pack make_icon >/dev/null
inputs="$out-inputs"
mkdir -p "$inputs"
"$tools/make_clip_pack" "$inputs/clips.pack"
"$tools/make_icon" "$inputs" 192 512
echo "web: spoken clips and icons made in $((SECONDS - t0)) s"

# --- the game ---------------------------------------------------------------------------
t0=$SECONDS
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(IFS=';'; echo "${node_run[*]}")" \
  -DPW_WEB_CLIP_PACK="$inputs/clips.pack" -DPW_WEB_ICON_DIR="$inputs" \
  -DPW_WERROR=ON -DPW_WINDOW=ON -DPW_BENCH=OFF -DPW_TESTS="$([ "$what" = test ] && echo ON || echo OFF)" >/dev/null
cmake --build "$out" -j"$jobs"
echo "web: game built in $((SECONDS - t0)) s"

case "$what" in
  test)
    t0=$SECONDS
    ctest --test-dir "$out" --output-on-failure -j"$jobs"
    echo "web: tests ran in $((SECONDS - t0)) s"
    t0=$SECONDS
    echo "web: the page in Chromium (tests/web/run.mjs; screenshots in $out/page-test/)"
    node tests/web/run.mjs "$out/page" "$out/page-test"
    echo "web: the page's test ran in $((SECONDS - t0)) s"
    ;;
  bench)
    if ! cmake --build "$out" -j"$jobs" --target bench_web_bare bench_web_cubes >"$out/bench-build.log" 2>&1; then
      cat "$out/bench-build.log"
      echo "web: the reference pages did not build" >&2
      exit 1
    fi
    node bench/web/run.mjs "$out"
    ;;
  serve)
    # Plain static files, gzip as a host would send them; any static host serves them as well.
    port="${PORT:-8080}"
    exec node tests/web/server.mjs "$out/page" "$port"
    ;;
esac
