#!/usr/bin/env bash
# The run command: the packages, a build, then the game. Arguments go to pondwords.
# Without a display the built-in player plays headless: in a terminal one status line shows its
# progress, with the debug log in a file (add --pace real to watch at the game's own speed).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target pondwords

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display here; watching the built-in player instead (--headless --autoplay; --pace real for real time)"
  args=(--headless --autoplay)
  exec build/pondwords "${args[@]}" "$@"
fi
exec build/pondwords "$@"
