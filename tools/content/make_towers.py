#!/usr/bin/env python3
"""Writes the tower layouts of the helicopter levels: content/templates/levels/towerN.json.

Each layout's direct children are its floors (the helicopter's start height is computed from
their count), 2.5 units apart. Floor k's slab top sits at 2.5 (k - 1), so the helicopter's start
height puts the player's eye 1.5 above the top floor, and each descent brings it to the next
floor down. Floors have parapets with window gaps,
pillars, a stair core and cover, a navigation surface baked from their colliders, a FloorManager
and an inactive "Enemies" group.

Run from the repository root:  python3 tools/content/make_towers.py [--check]
"""
import json
import math
import random
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parents[2] / "content" / "templates" / "levels"

# (floors, enemies per floor, palette) for the ten towers, easiest first. The first tower is the
# training level: practice figures all stand on its top floor, in view from the start. The others
# carry soldiers on every floor: guards behind cover and patrollers walking routes.
TOWERS = [
    (3, 2, "sand"), (4, 2, "slate"), (4, 3, "brick"), (5, 3, "sand"), (5, 3, "glass"),
    (6, 3, "slate"), (6, 4, "brick"), (7, 4, "glass"), (7, 4, "sand"), (8, 5, "slate"),
]
PALETTES = {
    "sand": ([0.78, 0.7, 0.55, 1], [0.66, 0.58, 0.45, 1]),
    "slate": ([0.55, 0.58, 0.62, 1], [0.42, 0.45, 0.5, 1]),
    "brick": ([0.66, 0.36, 0.28, 1], [0.5, 0.28, 0.22, 1]),
    "glass": ([0.5, 0.62, 0.7, 1], [0.34, 0.44, 0.52, 1]),
}
HALF = 6.0  # the slab is 12 x 12
HEIGHT = 2.5
# What stands on a floor: the templates below are the practice figure (training tower), the
# soldier kinds, the pop-up target, the barrel and the gas tank; change them here and run the
# script again.
ENEMY_TEMPLATE = "fp/practice_target"
RIFLEMAN_TEMPLATE = "enemy/rifleman"
GUARD_TEMPLATE = "enemy/guard"
HEAVY_TEMPLATE = "enemy/heavy"
ROUTE_WAIT = 2.5  # mean seconds a patroller waits at each point of its route
POPUP_TEMPLATE = "fp/popup_target"
BARREL_TEMPLATE = "fp/barrel"
GASTANK_TEMPLATE = "fp/gas_tank"
BOARD_TEMPLATE = "fp/target"


def box(name, pos, scale, color, tag="Concrete", rot=0.0):
    e = {"name": name, "position": [round(v, 3) for v in pos], "scale": [round(v, 3) for v in scale],
         "layer": "Level", "tag": tag,
         "components": [{"type": "MeshRenderer", "mesh": "Box", "colors": {"_Color": color}}, {"type": "BoxCollider"}]}
    if rot:
        e["rotation"] = [0, round(rot, 1), 0]
    return e


def side_walls(main, trim, rng):
    """Parapets along the four sides with window gaps, and pillars between the windows."""
    parts = []
    for side in range(4):
        # Along x for sides 0 and 2, along z for sides 1 and 3.
        sign = 1 if side < 2 else -1
        along_x = side % 2 == 0
        windows = rng.choice([2, 3])
        span = 2 * HALF / windows
        for w in range(windows + 1):
            c = -HALF + w * span
            pos = (c, 1.1, sign * HALF) if along_x else (sign * HALF, 1.1, c)
            parts.append(box(f"Pillar{side}_{w}", pos, (0.5, 2.2, 0.5), trim))
        # A low parapet under the windows, open in one place as a doorway.
        gap = rng.randrange(windows)
        for w in range(windows):
            if w == gap:
                continue
            c = -HALF + (w + 0.5) * span
            pos = (c, 0.45, sign * HALF) if along_x else (sign * HALF, 0.45, c)
            scale = (span - 0.5, 0.9, 0.25) if along_x else (0.25, 0.9, span - 0.5)
            parts.append(box(f"Parapet{side}_{w}", pos, scale, main))
    return parts


def floor(k, enemies, palette, rng, top, index):
    main, trim = PALETTES[palette]
    name = f"Floor{k}"
    children = [box("Slab", (0, -0.15, 0), (2 * HALF, 0.3, 2 * HALF), trim)]
    children += side_walls(main, trim, rng)
    children.append(box("Core", (0, 1.1, 0), (2.0, 2.2, 2.0), main))
    covers = []
    for i in range(rng.choice([2, 3])):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(2.4, 4.2)
        covers.append((a, r))
        children.append(box(f"Cover{i}", (r * math.cos(a), 0.5, r * math.sin(a)), (1.4, 1.0, 0.6), trim, "Metal",
                            rng.uniform(0, 180)))
    if top:
        children.append(box("Roof", (0, HEIGHT - 0.15, 0), (2 * HALF, 0.3, 2 * HALF), trim))
    group = {"name": "Enemies", "active": False, "children": []}
    training = index == 1
    if training:
        for i in range(enemies if top else 0):
            a = 2 * math.pi * i / max(1, enemies) + rng.uniform(-0.4, 0.4)
            r = rng.uniform(3.0, 4.6)
            group["children"].append({"template": ENEMY_TEMPLATE, "name": f"Soldier{i}",
                                      "position": [round(r * math.cos(a), 2), 0, round(r * math.sin(a), 2)],
                                      "rotation": [0, round(math.degrees(-a) - 90, 1), 0]})
    else:
        soldiers(name, k, enemies, index, covers, rng, group, children)
    children.append(group)
    props = []
    if k % 2 == 1 and not training:
        props.append({"template": POPUP_TEMPLATE, "name": "PopUp", "position": [round(rng.uniform(-3, 3), 2), 0, -4.8]})
    elif k > 0 and not training:
        props.append({"template": BOARD_TEMPLATE, "name": "PracticeBoard", "position": [round(rng.uniform(-3, 3), 2), 0, 4.8],
                      "rotation": [0, 180, 0]})
    if rng.random() < 0.6:
        props.append({"template": BARREL_TEMPLATE, "name": "Barrel",
                      "position": [round(rng.uniform(-4.5, 4.5), 2), 0.46, round(rng.uniform(-4.5, 4.5), 2)]})
    if rng.random() < 0.3:
        props.append({"template": GASTANK_TEMPLATE, "name": "GasTank",
                      "position": [round(rng.uniform(-4.5, 4.5), 2), 0.51, round(rng.uniform(-4.5, 4.5), 2)]})
    children += props
    return {"name": name, "position": [0, round(HEIGHT * (k - 1), 3), 0],
            "components": [{"type": "NavMeshSurface", "cellHeight": 0.1},
                           {"type": "FloorManager", "Enemies": f"{name}/Enemies", "nm": name}],
            "children": children}


def yaw_towards(frm, to):
    """The yaw (degrees) that turns an entity's forward (+z) from `frm` toward `to`."""
    return round(math.degrees(math.atan2(to[0] - frm[0], to[1] - frm[1])), 1)


def difficulty(index):
    """How hard tower `index` (2 to 10) fights: how closely its soldiers must line up on the player
    before they fire (the attack angle in degrees: the smaller, the better the aim), how fast they
    turn onto the player (the share of the turn closed each frame: the time from spotting the
    player to the first shot), and how its heavies are spread: on every other floor from the
    fourth tower, on every floor from the eighth."""
    angle = round(5.0 - 0.35 * (index - 2), 2)
    turn = round(0.12 + 0.015 * (index - 2), 3)
    heavies = "none" if index < 4 else "alternate" if index < 8 else "every"
    return angle, turn, heavies


def armed(template, angle, turn, extra=None):
    """A soldier's overrides: its attack angle and turn speed (heavies turn at two thirds)."""
    ai = {"attackAngle": angle,
          "rotationSpeed": round(turn * (2 / 3 if template == HEAVY_TEMPLATE else 1), 3)}
    ai.update(extra or {})
    return {".#KvEnemyAI": ai}


def soldiers(name, k, enemies, index, covers, rng, group, children):
    """Guards behind the floor's cover (on the core's side, looking out over it) and patrollers on
    routes of two to four points around the core; heavies join as difficulty() says."""
    angle, turn, heavies = difficulty(index)
    routes = {"name": "Routes", "children": []}
    free_covers = list(covers)
    rng.shuffle(free_covers)
    for i in range(enemies):
        on_floor = heavies == "every" or (heavies == "alternate" and (k + index) % 2 == 0)
        heavy = on_floor and i == enemies - 1
        guard = i % 2 == 0 and free_covers and not heavy
        if guard:
            a, r = free_covers.pop()
            pos = ((r - 0.9) * math.cos(a), (r - 0.9) * math.sin(a))
            out = (r * 2 * math.cos(a), r * 2 * math.sin(a))
            group["children"].append({"template": GUARD_TEMPLATE, "name": f"Soldier{i}",
                                      "position": [round(pos[0], 2), 0, round(pos[1], 2)],
                                      "rotation": [0, yaw_towards(pos, out), 0],
                                      "overrides": armed(GUARD_TEMPLATE, angle, turn)})
            continue
        start = rng.uniform(0, 2 * math.pi)
        points = rng.choice([2, 3, 4])
        step = rng.uniform(0.9, 1.6) if points > 2 else rng.uniform(1.6, 2.6)
        route = f"Route{i}"
        wps = []
        for p in range(points):
            a = start + p * step
            r = rng.uniform(2.8, 4.6)
            wps.append({"name": f"P{p}", "position": [round(r * math.cos(a), 2), 0, round(r * math.sin(a), 2)]})
        routes["children"].append({"name": route, "components": [
            {"type": "KvWaypointsRoute", "waypoints": [f"{name}/Routes/{route}/{w['name']}" for w in wps],
             "timeToWait": ROUTE_WAIT, "oneWayPath": False}], "children": wps})
        first = wps[0]["position"]
        template = HEAVY_TEMPLATE if heavy else RIFLEMAN_TEMPLATE
        group["children"].append({"template": template, "name": f"Soldier{i}",
                                  "position": first, "rotation": [0, round(math.degrees(start) + 90, 1), 0],
                                  "overrides": armed(template, angle, turn, {
                                      "waypointRoute": f"{name}/Routes/{route}#KvWaypointsRoute",
                                      "waypointPingPong": points == 2})})
    children.append(routes)


def tower(index, floors, enemies, palette):
    rng = random.Random(1000 + index)
    return {"name": f"Tower{index}",
            "children": [floor(k, enemies, palette, rng, k == floors - 1, index) for k in range(floors)]}


def main():
    check = "--check" in sys.argv
    OUT.mkdir(parents=True, exist_ok=True)
    stale = []
    for i, (floors, enemies, palette) in enumerate(TOWERS, start=1):
        text = json.dumps(tower(i, floors, enemies, palette), indent=1) + "\n"
        path = OUT / f"tower{i}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        else:
            path.write_text(text)
    if stale:
        print("out of date (run tools/content/make_towers.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
