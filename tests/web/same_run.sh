#!/bin/sh
# The browser build plays the same game as the desktop: one seeded autoplay gives the same
# debug log, state file and stored progress, byte for byte, from both builds.
# Usage: same_run.sh DESKTOP_GAME WEB_GAME   (exits 77, a skip, when the desktop build is absent)
set -eu
desktop=$1 web=$2
if [ ! -x "$desktop" ]; then
  echo "no desktop build at $desktop to compare with (build it first: cmake -S . -B build)"
  exit 77
fi
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
for b in desktop web; do
  eval game=\$$b
  "$game" --headless --autoplay --seconds 900 --seed 3 --data-dir "$d/$b-data" \
    --state "$d/$b-state.json" --log "$d/$b-log.txt" >"$d/$b-out.txt" 2>&1 || {
    echo "$b build failed:"; cat "$d/$b-out.txt"; exit 1; }
done
status=0
for f in state.json log.txt out.txt data/settings.json; do
  if ! cmp "$d/desktop-$f" "$d/web-$f"; then
    diff "$d/desktop-$f" "$d/web-$f" | head -n 20
    status=1
  fi
done
[ $status -eq 0 ] && echo "same log, state and progress after 900 s of autoplay"
exit $status
