#!/usr/bin/env python3
"""Writes the bullets of the first-person guns: content/templates/fp/bullet_GUN.json.

Each is the shared first-person bullet (content/templates/fp/bullet.json: flown by its body,
impact effects by surface, practice targets and explosive props) with a combat-kit bullet added,
because soldiers lose health only through the kit's hit messages. The kit bullet rides along: it
is not pooled, hits by contact (the body already flies it), belongs to the players' side (team 0),
carries its gun's damage and leaves no impact effect of its own (the first-person bullet makes
those).

A soldier has 100 health, a heavy 250; a final hit of 50 or more (80 on a heavy) blows a soldier
apart, so the two sniper rifles do and the others drop it.

Run from the repository root:  python3 tools/content/make_fp_bullets.py [--check]
"""
import json
import sys
from pathlib import Path

FP = Path(__file__).resolve().parents[2] / "content" / "templates" / "fp"

# gun template name: damage of one bullet (one pellet for the shotgun)
DAMAGE = {
    "handgun": 34,
    "automatic": 20,
    "shotgun": 18,
    "sniper": 100,
    "boltsniper": 150,
}


def bullet(base, damage):
    out = json.loads(json.dumps(base))
    out["components"].append({
        "type": "KvBullet", "team": 0, "Damage": damage, "usePooling": False,
        "UsePhysicsToTranslate": True, "UsePhysicsCollisions": True, "BulletSpeed": 0,
        "UseDefaultImpactFX": False, "timeToLive": 3})
    return out


def main():
    check = "--check" in sys.argv
    base = json.loads((FP / "bullet.json").read_text())
    stale = []
    for gun, damage in DAMAGE.items():
        text = json.dumps(bullet(base, damage), indent=1) + "\n"
        path = FP / f"bullet_{gun}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        else:
            path.write_text(text)
    if stale:
        print("out of date (run tools/content/make_fp_bullets.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
