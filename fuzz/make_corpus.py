#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (fuzz/corpus/<target>/) from the shipped content.

Usage: fuzz/make_corpus.py PATH/TO/rotorsiege

JSON files are written without spaces to keep the seeds small; the input tapes are recorded by the
executable given (autoplay, frames without input dropped), the settings files are the values the
game stores, for every character and a spread of levels and balances.
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
CORPUS = ROOT / "fuzz" / "corpus"
# Seeds above this size slow every mutation down; the larger tower layouts add nothing the first
# one lacks.
MAX_SEED = 20000


def compact(path):
    return json.dumps(json.loads(path.read_text()), separators=(",", ":"), ensure_ascii=False) + "\n"


def fresh(target):
    folder = CORPUS / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def copy_json(target, files):
    folder = fresh(target)
    for f in files:
        text = compact(f)
        if len(text) > MAX_SEED:
            continue
        name = str(f.relative_to(CONTENT)).replace("/", "_")
        (folder / name).write_text(text)


def settings():
    folder = fresh("settings")
    characters = ["ROOKIE (CLONE)", "STRIKER (CLONE)", "BRUTE (CLONE)", "GHOST (CLONE)", "HUNTER (CLONE)",
                  "ROCKETEER (CLONE)"]
    for player in range(6):
        values = {"Level": player * 2, "Player": player, "TOVEK_CURRENT_CHARACTER": player,
                  "COINS": [0, 10, 250, 1000, 5000, 99][player], "MutePreference": player % 2,
                  "MusicPreference": 1 - player % 2}
        for c in characters[1:player + 1]:
            values[c] = 1
        (folder / f"player{player}.json").write_text(json.dumps({"values": values, "version": 1}) + "\n")
    (folder / "empty.json").write_text('{"values": {}, "version": 1}\n')
    (folder / "kinds.json").write_text(
        '{"values": {"Level": 9, "COINS": 12, "_Rotation": {"f": 30.0}, "name": "x"}, "version": 1}\n')


def tapes(exe):
    folder = fresh("tape")
    with tempfile.TemporaryDirectory() as tmp:
        for scene, frames in (("Menu", 200), ("Game", 260), ("Shop", 60)):
            tape = pathlib.Path(tmp) / f"{scene}.tape"
            subprocess.run([exe, "--headless", "--autoplay", "--scene", scene, "--frames", str(frames),
                            "--data-dir", str(pathlib.Path(tmp) / scene), "--record", str(tape)],
                           check=True, capture_output=True)
            lines = tape.read_text().splitlines()
            kept = [lines[0]] + [l for l in lines[1:] if '"e":[]' not in l]
            # Keep the last frame so the replay runs as long as the recording.
            if kept[-1] != lines[-1]:
                kept.append(lines[-1])
            (folder / f"{scene}.tape").write_text("\n".join(kept) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    copy_json("scene", sorted(f for f in (CONTENT / "scenes").glob("*.json") if f.name != "build.json"))
    copy_json("template", sorted((CONTENT / "templates").rglob("*.json")))
    copy_json("asset", sorted((CONTENT / "assets").glob("*.json")))
    copy_json("animator", sorted((CONTENT / "animators").glob("*.json")))
    copy_json("input_map", [CONTENT / "input.json"])
    settings()
    tapes(sys.argv[1])
    # The readers' own targets start from the same files.
    for whole, reader in (("settings", "settings_read"), ("tape", "tape_read")):
        shutil.rmtree(CORPUS / reader, ignore_errors=True)
        shutil.copytree(CORPUS / whole, CORPUS / reader)


if __name__ == "__main__":
    main()
