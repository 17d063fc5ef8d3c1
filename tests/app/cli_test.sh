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

"$bin" --headless --bogus 2> "$work/err"; [ $? -eq 2 ] || fail "an unknown option exits 2"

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

"$bin" --headless --data-dir "$work/d" --frames 30 --record "$work/run.tape" --dump "$work/a.json" 2>/dev/null || fail "recording run"
"$bin" --data-dir "$work/d" --replay "$work/run.tape" --dump "$work/b.json" 2>/dev/null || fail "replay run"
grep -q '"frame": 30' "$work/a.json" || fail "the dump holds the frame count"
cmp -s "$work/a.json" "$work/b.json" || fail "the replay's dump differs from the recording's"
# The autoplay bot plays from a fresh install: menu, a level, its result, and the level advances.
"$bin" --headless --autoplay --seconds 30 --data-dir "$work/auto" 2> "$work/auto.log" || fail "autoplay run"
scenes=$(grep -o "scene loaded: [A-Za-z]*" "$work/auto.log" | cut -d' ' -f3 | tr '\n' ' ')
case "$scenes" in
  "Menu Game GameWin"*|"Menu Game GameOver"*) ;;
  *) fail "autoplay went through: $scenes" ;;
esac
grep -q '"Level": 1' "$work/auto/settings.json" || fail "a won level advances the stored level"
echo "cli: all checks passed"
