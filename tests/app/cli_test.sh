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
