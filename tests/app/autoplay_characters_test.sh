#!/usr/bin/env bash
# Every character the shop sells can win the first level: the autoplay bot plays it from a fresh
# data folder holding only the chosen character, headless at 20 frames a second, and the level's
# first result is a win that advances the stored level. The six runs go side by side.
set -u
bin="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
characters=(rookie striker brute ghost hunter rocketeer)

for k in "${!characters[@]}"; do
  mkdir -p "$work/$k"
  printf '{"values": {"Player": %d}}\n' "$k" > "$work/$k/settings.json"
  "$bin" --headless --autoplay --verbose --seconds 25 --dt 0.05 --data-dir "$work/$k" > /dev/null 2> "$work/$k.log" &
done
wait

failed=0
for k in "${!characters[@]}"; do
  who="${characters[$k]} (Player $k)"
  scenes=$(grep -o "scene loaded: [A-Za-z]*" "$work/$k.log" | cut -d' ' -f3 | tr '\n' ' ')
  case "$scenes" in
    "Menu Game GameWin"*) ;;
    *) echo "FAIL: $who did not win level 1: $scenes"; failed=1; continue ;;
  esac
  grep -q '"Level": [1-9]' "$work/$k/settings.json" || { echo "FAIL: $who's win stored no level"; failed=1; }
  grep -q "damaged" "$work/$k.log" && { echo "FAIL: $who's settings were not read"; failed=1; }
done
[ $failed -eq 0 ] || exit 1
echo "autoplay: all six characters win level 1"
