#!/usr/bin/env bash
# The run command: the packages, a build, then the game. Arguments go to pondwords.
# Without a display the built-in player plays headless, and the terminal shows its progress.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target pondwords

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display here; watching the built-in player instead (--headless --autoplay)"
  args=(--headless --autoplay)
  # The debug log would drown the progress lines; keep it in a file unless asked otherwise.
  wantsLog=0
  for a in "$@"; do
    case "$a" in --log|--log=*) wantsLog=1 ;; esac
  done
  if [ "$wantsLog" -eq 0 ]; then
    args+=(--log "$root/build/play-log.txt")
    echo "play: the debug log goes to build/play-log.txt"
  fi
  exec build/pondwords "${args[@]}" "$@"
fi
exec build/pondwords "$@"
