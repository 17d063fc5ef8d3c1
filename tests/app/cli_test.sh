#!/usr/bin/env bash
# The rotorsiege command line: exit codes, the one-line load error, --dump, and a recorded run
# that replays to the same state.
set -u
bin="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bin" --help > "$work/help" || fail "--help exits non-zero"
grep -q -- "--replay FILE" "$work/help" || fail "--help lists the options"
grep -q -- "--gles " "$work/help" || fail "--help names --gles"
grep -q -- "--size WxH" "$work/help" || fail "--help names --size"

"$bin" --headless --bogus 2> "$work/err"; [ $? -eq 2 ] || fail "an unknown option exits 2"

# Bad values are refused with one line and exit 2 before anything runs (a NaN or an infinity
# would otherwise run for ever).
while IFS='|' read -r what args; do
  eval "set -- $args"
  "$bin" --headless --data-dir "$work/bad" "$@" > /dev/null 2> "$work/err"; rc=$?
  [ $rc -eq 2 ] || fail "$what: exit $rc, not 2"
  [ "$(grep -c . "$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -q "^rotorsiege: " "$work/err" || fail "$what: $(cat "$work/err")"
done <<'CASES'
--seconds nan|--seconds nan
--seconds -nan|--seconds -nan
--seconds NaN|--seconds NaN
--seconds inf|--seconds inf
--seconds -inf|--seconds -inf
--seconds 1e308|--seconds 1e308
--seconds past a day|--seconds 86401
--seconds negative|--seconds -1
--seconds a word|--seconds soon
--seconds missing|--seconds
--scene empty|--scene ""
--levels zero|--autoplay --levels 0
--levels a word|--autoplay --levels two
--levels without the bot|--levels 3
--autoplay with a replay|--autoplay --replay "$work/none.tape"
--size without a height|--size 1280
--size too small|--size 32x720
--size too large|--size 1280x9000
--size a word|--size widexhigh
--size with a tail|--size 1280x720p
--size missing|--size
CASES
[ ! -e "$work/bad" ] || fail "a refused command line touched the data folder"
"$bin" --headless --data-dir "$work/d" --size 2400x1080 --gles --frames 2 2> "$work/err" || fail "--size and --gles are taken headless"
"$bin" --headless --data-dir "$work/d" --seconds 0.5 2> "$work/err" || fail "--seconds 0.5 runs"
"$bin" --headless --data-dir "$work/d" --seconds 86400 --frames 2 2> "$work/err" || fail "--seconds 86400 is taken"

"$bin" --headless --data-dir "$work/d" --scene NoSuchScene 2> "$work/err"; rc=$?
[ $rc -eq 1 ] || fail "a missing first scene exits 1 (got $rc)"
[ "$(grep -c . "$work/err")" -eq 1 ] || fail "a load error is one line: $(cat "$work/err")"
grep -q "NoSuchScene" "$work/err" || fail "the load error names the scene file"

"$bin" --headless --data-dir "$work/d" --scene ../../etc/passwd 2> "$work/err"; [ $? -eq 1 ] || fail "a path is not a scene name"

# Damaged start-up files (a number no double holds, a wrong type) stop the start with exit 1 and
# one line naming the file, never an abort.
content="$(cd "$(dirname "$0")/../.." && pwd)/content"
while IFS='|' read -r file text; do
  rm -rf "$work/content" && cp -r "$content" "$work/content"
  printf '%s' "$text" > "$work/content/$file"
  "$bin" --headless --data-dir "$work/d" --content "$work/content" --scene Broken --frames 1 2> "$work/err"; rc=$?
  [ $rc -eq 1 ] || fail "$file holding $text exits 1 (got $rc): $(cat "$work/err")"
  [ "$(grep -c . "$work/err")" -eq 1 ] || fail "$file holding $text is one line: $(cat "$work/err")"
  grep -qF "content/$file: " "$work/err" || fail "the error names $file: $(cat "$work/err")"
done <<'CASES'
scenes/build.json|1e400
layers.json|1e400
layers.json|{"layers": {"8": 1e400}}
input.json|{"axes": [{"name": "Fire1", "gravity": 1e400}]}
input.json|{"axes": [{"name": "Fire1", "axis": 1e10}]}
scenes/Broken.json|41e308
scenes/Broken.json|{"entities": [{"name": "X", "position": "up"}]}
CASES
printf '%s\n' '{"rotorsiege-input": 1, "seed": 1e30, "scene": "Menu"}' > "$work/big.tape"
"$bin" --data-dir "$work/d" --replay "$work/big.tape" 2> "$work/err"; rc=$?
[ $rc -eq 1 ] || fail "a tape with a seed past 64 bits exits 1 (got $rc)"
[ "$(grep -c . "$work/err")" -eq 1 ] && grep -qF "big.tape:1: seed: " "$work/err" || fail "the tape error is one line: $(cat "$work/err")"

# The stored settings a tape carries are read like the settings file: out of range is refused.
printf '%s\n' '{"rotorsiege-input": 1, "scene": "Menu", "settings": {"COINS": 99999999999}}' > "$work/coins.tape"
"$bin" --replay "$work/coins.tape" 2> "$work/err"; rc=$?
[ $rc -eq 1 ] || fail "a tape with coins past the int range exits 1 (got $rc)"
[ "$(grep -c . "$work/err")" -eq 1 ] && grep -qF "coins.tape: settings: COINS: " "$work/err" || fail "the tape's settings error is one line: $(cat "$work/err")"

"$bin" --headless --data-dir "$work/d" --frames 30 --record "$work/run.tape" --dump "$work/a.json" 2>/dev/null || fail "recording run"
"$bin" --data-dir "$work/d" --replay "$work/run.tape" --dump "$work/b.json" 2>/dev/null || fail "replay run"
grep -q '"frame": 30' "$work/a.json" || fail "the dump holds the frame count"
cmp -s "$work/a.json" "$work/b.json" || fail "the replay's dump differs from the recording's"
# The terminal gets warnings and errors; info lines only with --verbose, each with its game time.
"$bin" --headless --data-dir "$work/d" --frames 30 2> "$work/quiet.log" || fail "quiet run"
! grep -q "info" "$work/quiet.log" || fail "info lines without --verbose: $(cat "$work/quiet.log")"
"$bin" --headless --data-dir "$work/d" --frames 30 --verbose 2> "$work/verbose.log" || fail "verbose run"
grep -q '^\[info 0\.000s\] scene loaded: Menu$' "$work/verbose.log" || fail "verbose lines: $(cat "$work/verbose.log")"

# The autoplay bot plays from a fresh install: menu, a level, its result, and the level advances.
# With --levels 1 the run ends once that level is decided, with one line of results.
"$bin" --headless --autoplay --levels 1 --seconds 120 --verbose --data-dir "$work/auto" \
  > "$work/auto.out" 2> "$work/auto.log" || fail "autoplay run"
scenes=$(grep -o "scene loaded: [A-Za-z]*" "$work/auto.log" | cut -d' ' -f3 | tr '\n' ' ')
case "$scenes" in
  "Menu Game GameWin "|"Menu Game GameOver ") ;;
  *) fail "autoplay went through: $scenes" ;;
esac
grep -q '"Level": 1' "$work/auto/settings.json" || fail "a won level advances the stored level"
coins=$(grep -o '"COINS": [0-9]*' "$work/auto/settings.json" | cut -d' ' -f2)
grep -Eq "^autoplay: 1 levels won, 0 lost; stored level 1, $coins coins; [0-9.]+ s game time, [0-9.]+ s wall time$" \
  "$work/auto.out" || fail "autoplay summary: $(cat "$work/auto.out")"
[ "$(grep -c . "$work/auto.out")" -eq 1 ] || fail "the summary is one line: $(cat "$work/auto.out")"

# A recorded autoplay run replays to the same state, from the stored settings it started with
# (the second run starts at level 1 with coins), not from the replaying machine's.
"$bin" --headless --autoplay --seconds 12 --data-dir "$work/auto" --record "$work/auto.tape" \
  --dump "$work/auto-a.json" > /dev/null 2>&1 || fail "recording an autoplay run"
"$bin" --replay "$work/auto.tape" --dump "$work/auto-b.json" > /dev/null 2>&1 || fail "replaying an autoplay run"
cmp -s "$work/auto-a.json" "$work/auto-b.json" || fail "the autoplay replay's dump differs from the recording's"
grep -q '"CurrentLevel": 1' "$work/auto-b.json" || fail "the replay started from the recorded stored level"

# SIGTERM and SIGINT end the run like a closed window (settings saved, the dump written), with
# exit 128 + the signal's number.
for sig in TERM:143 INT:130; do
  name=${sig%:*} code=${sig#*:}
  "$bin" --headless --autoplay --seconds 600 --data-dir "$work/$name" --dump "$work/$name.json" > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -e "$work/$name/settings.json" ] && break; sleep 0.1; done
  kill -s "$name" $pid
  wait $pid; rc=$?
  [ $rc -eq "$code" ] || fail "SIG$name exits $code (got $rc)"
  grep -q '"frame"' "$work/$name.json" || fail "SIG$name: the run did not end in order"
done
echo "cli: all checks passed"
