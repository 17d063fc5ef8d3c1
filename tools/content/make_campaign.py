#!/usr/bin/env python3
"""Writes the top-down campaign: the pickups (content/templates/td/pickups/), the item pedestal,
the sliding door and the console, the objectives panel, the completion banner and the
level-complete screen (content/templates/td/), and the three campaign scenes:

  TD_Level1  single player: reach the yard, collect a key and a shotgun, open the blue door at its
             console, hold the pump room, leave by the exit. Every kind of pickup lies about; an
             item spawner keeps a pedestal stocked.
  TD_Level2  single player, started with what the player carried out of the first: kill the
             guards, destroy the two generators, open the yellow and the red doors (the red one is
             locked and carves the navigation surface until its console is used), leave.
  TD_Coop1   co-op for two: reach the gate, hold the court together, kill its guards, leave.

It also adds the scenes to content/scenes/build.json.

Run from the repository root:  python3 tools/content/make_campaign.py [--check]
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_io  # noqa: E402

ROOT = Path(__file__).resolve().parents[2] / "content"


def r3(v):
    return [round(x, 4) for x in v]


def mesh(name, pos, scale, color, shape="Box", active=True):
    e = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": shape, "colors": {"_Color": list(color)}}]}
    if not active:
        e["active"] = False
    return e


def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(name, r, s, size=24, color=(1, 1, 1, 1), align="MiddleLeft"):
    return {"name": name, "components": [r, {"type": "Text", "text": s, "fontSize": size, "alignment": align,
                                             "color": list(color), "raycastTarget": False}]}


def image(name, r, color, children=()):
    return {"name": name, "components": [r, {"type": "Image", "color": list(color), "raycastTarget": False}],
            "children": list(children)}


def canvas(name, order, children):
    return {"name": name, "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                          "matchWidthOrHeight": 0.5, "sortingOrder": order}],
            "children": children}


# ---- pickups -----------------------------------------------------------------------------------

KEY_COLORS = {0: (0.2, 0.4, 1, 1), 1: (1, 0.85, 0.1, 1), 2: (1, 0.2, 0.15, 1), 3: (0.9, 0.9, 0.9, 1)}
WEAPON_KINDS = {"pistol": 0, "rifle": 1, "shotgun": 2, "rocket_launcher": 3, "melee": 4, "laser": 5,
                "fire_thrower": 6, "ice_thrower": 7}


def pickup(name, kind, fields, color, shape="Box", scale=(0.5, 0.35, 0.5)):
    comp = {"type": kind, "MeshSelector": "Ring#MeshRenderer", "UseText": "Label#TextMesh"}
    comp.update(fields)
    return {"name": name, "tag": "Pickup", "components": [
        {"type": "SphereCollider", "center": [0, 0.5, 0], "radius": 1.1, "isTrigger": True}, comp],
        "children": [
            mesh("Item", (0, 0.35, 0), scale, color, shape),
            mesh("Ring", (0, 0.03, 0), (1.6, 0.01, 1.6), (0.3, 1, 0.3, 0.6), "Cylinder"),
            {"name": "Label", "position": [0, 1.6, 0], "rotation": [55, 0, 0],
             "components": [{"type": "TextMesh", "text": "item", "characterSize": 0.06, "fontSize": 40}]}]}


def pickups():
    out = {}
    for load, value in (("small", 4), ("medium", 2), ("full", 1)):
        out[f"ammo_{load}"] = pickup(f"Ammo_{load.title()}", "KvPickupAmmo", {"LoadType": value},
                                     (0.85, 0.7, 0.2, 1), scale=(0.3 + 0.1 * (4 // value), 0.3, 0.4))
    out["grenades"] = pickup("Grenades", "KvPickupGrenades", {"quantity": 2}, (0.3, 0.55, 0.25, 1), "Sphere",
                             (0.4, 0.4, 0.4))
    out["health"] = pickup("HealthPack", "KvPickupHealth", {}, (0.95, 0.95, 0.95, 1), scale=(0.6, 0.3, 0.45))
    for key, name in ((0, "blue"), (1, "yellow"), (2, "red"), (3, "master")):
        out[f"key_{name}"] = pickup(f"Key_{name.title()}", "KvPickupKey", {"KeyType": key}, KEY_COLORS[key],
                                    scale=(0.2, 0.5, 0.1))
    for weapon, kind in WEAPON_KINDS.items():
        out[f"weapon_{weapon}"] = pickup(f"Weapon_{weapon}", "KvPickupWeapon", {"WeaponType": kind},
                                         (0.25, 0.25, 0.3, 1), scale=(0.15, 0.2, 0.9))
    return out


def pedestal():
    return {"name": "Pedestal", "children": [mesh("Base", (0, 0.05, 0), (1.2, 0.1, 1.2), (0.35, 0.35, 0.4, 1),
                                                  "Cylinder")]}


# ---- doors and consoles ------------------------------------------------------------------------

def door():
    """A double sliding door 3 wide across a gap in a wall along x: the panels slide 1.5 outwards
    (the left one's holder is turned round, so its +x points left). The trigger reaches 2.5 to
    either side."""
    def panel(side):
        return {"name": f"Holder{side}", "position": [-0.75 if side == "L" else 0.75, 0, 0],
                "rotation": [0, 180 if side == "L" else 0, 0], "children": [{
                    "name": "Panel", "layer": "Obstacle",
                    "components": [{"type": "BoxCollider", "center": [0, 1.25, 0], "size": [1.5, 2.5, 0.3]},
                                   {"type": "NavMeshObstacle", "shape": 1, "center": [0, 1.25, 0],
                                    "size": [1.5, 2.5, 0.6], "carving": False}],
                    "children": [mesh("Mesh", (0, 1.25, 0), (1.5, 2.5, 0.3), (0.5, 0.55, 0.6, 1))]}]}
    return {"name": "Door", "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [3, 2, 5], "isTrigger": True},
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
        {"type": "KvDoorManager", "TargetGameObjects": ["HolderL/Panel", "HolderR/Panel"], "DoorX": 1.5,
         "DoorSpeed": 4, "DoorSlideSFX": "footstep_1",
         "DoorPanels": ["HolderL/Panel/Mesh#MeshRenderer", "HolderR/Panel/Mesh#MeshRenderer"],
         "PanelLights": ["Light#Light"], "LightActiveColor": [0, 1, 0, 1], "LightInactiveColor": [0, 0.25, 0, 1],
         "LightLockedColor": [1, 0.3, 0.2, 1]}],
        "children": [panel("L"), panel("R"),
                     {"name": "Light", "position": [0, 2.8, 0],
                      "components": [{"type": "Light", "lightType": "Point", "intensity": 1.2, "range": 5}]}]}


def console():
    """A console: stand at it and press Use; the bar above fills, then it acts."""
    bar = {"name": "BarBack", "position": [0, 2.0, 0], "components": [], "children": [
        mesh("Back", (0, 0, 0), (1.02, 0.12, 0.02), (0.1, 0.1, 0.1, 1)),
        {"name": "Bar", "components": [{"type": "MeshRenderer", "mesh": "Box",
                                         "colors": {"_Color": [0.3, 1, 0.4, 1]}}], "scale": [0, 1, 1],
         "children": []}]}
    hint = {"name": "Highlight", "children": [
        mesh("Ring", (0, 0.03, 0), (1.8, 0.01, 1.8), (1, 1, 1, 0.5), "Cylinder"),
        {"name": "Hint", "position": [0, 2.4, 0], "components": [
            {"type": "TextMesh", "text": "Use", "characterSize": 0.06, "fontSize": 40}]}]}
    return {"name": "Console", "tag": "Usable", "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [2.2, 2, 2.2], "isTrigger": True},
        {"type": "KvUsableDevice", "MessageToSend": "SetActive", "UseDelay": 1, "MeshSelector": "Highlight",
         "UseBar": "BarBack/Bar"}],
        "children": [mesh("Desk", (0, 0.5, 0), (0.8, 1, 0.5), (0.3, 0.32, 0.38, 1)),
                     mesh("Screen", (0, 1.05, 0.1), (0.6, 0.3, 0.05), (0.2, 0.9, 0.9, 1)), bar, hint]}


# ---- HUD ---------------------------------------------------------------------------------------

def objectives_hud():
    tl = ((0, 1), (0, 1))
    return canvas("ObjectivesPanel", 2, [
        image("WeaponBackground", rect(*tl, (24, -24), (460, 96), (0, 1)), (0, 0, 0, 0.55), [
            text("MissionTitle", rect((0, 1), (1, 1), (12, -8), (-24, 36), (0, 1)), "", 28, (1, 0.85, 0.3, 1)),
            text("MissionDescription", rect((0, 0), (1, 1), (12, -44), (-24, -52), (0, 1)), "", 20)]),
        image("TimerBlackBox", rect((0.5, 1), (0.5, 1), (0, -24), (160, 48), (0.5, 1)), (0, 0, 0, 0.7), [
            text("Timer", rect((0, 0), (1, 1), (0, 0), (0, 0)), "00:00", 32, align="MiddleCenter")])])


def objective_complete():
    return canvas("ObjectiveCompleteBanner", 3, [
        image("Band", rect((0, 0.5), (1, 0.5), (0, 120), (0, 70)), (0, 0, 0, 0.5), [
            text("Text", rect((0, 0), (1, 1), (0, 0), (0, 0)), "Objective Complete", 40, (0.4, 1, 0.5, 1),
                 "MiddleCenter")])])


def level_complete():
    return {"name": "TDLevelComplete", "children": [canvas("Canvas", 5, [
        image("Shade", rect((0, 0), (1, 1), (0, 0), (0, 0)), (0, 0, 0, 0.45)),
        text("Title", rect((0.5, 0.5), (0.5, 0.5), (0, 40), (800, 90)), "LEVEL COMPLETE", 72, (0.4, 1, 0.5, 1),
             "MiddleCenter"),
        text("Hint", rect((0.5, 0.5), (0.5, 0.5), (0, -40), (800, 50)), "Press Enter or Start to go on", 30,
             align="MiddleCenter")])]}


# ---- level building blocks ---------------------------------------------------------------------

def box(name, pos, size, color, layer="Level"):
    return {"name": name, "layer": layer, "position": r3(pos),
            "components": [{"type": "BoxCollider", "size": r3(size)}],
            "children": [mesh("Mesh", (0, 0, 0), size, color)]}


WALL = (0.45, 0.45, 0.5, 1)


def level_root(name, width, depth, floor_color, walls):
    """The floor, the outer walls and the inner walls, under one baked navigation surface."""
    w, d = width / 2, depth / 2
    parts = [
        {"name": "Ground", "layer": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [width + 2, 1, depth + 2]}],
         "children": [mesh("Mesh", (0, 0, 0), (width + 2, 1, depth + 2), floor_color)]},
        box("WallN", (0, 1.25, d + 0.5), (width + 2, 2.5, 1), WALL),
        box("WallS", (0, 1.25, -d - 0.5), (width + 2, 2.5, 1), WALL),
        box("WallE", (w + 0.5, 1.25, 0), (1, 2.5, depth), WALL),
        box("WallW", (-w - 0.5, 1.25, 0), (1, 2.5, depth), WALL),
    ] + walls
    return {"name": name, "components": [
        {"type": "NavMeshSurface", "agentRadius": 0.35, "agentHeight": 1.8, "cellSize": 0.2, "cellHeight": 0.1},
        {"type": "KvNavSurfaceBaker"}], "children": parts}


def cross_wall(name, z, width, gap=3.0, color=WALL):
    """A wall across the level at z with a door gap of `gap` in the middle."""
    half = width / 2
    seg = half - gap / 2
    return [box(f"{name}L", (-(gap / 2 + seg / 2), 1.25, z), (seg, 2.5, 0.6), color),
            box(f"{name}R", (gap / 2 + seg / 2, 1.25, z), (seg, 2.5, 0.6), color)]


def place(template, name, pos, yaw=0, overrides=None):
    e = {"template": template, "name": name, "position": r3(pos), "rotation": [0, yaw, 0]}
    if overrides:
        e["overrides"] = overrides
    return e


def trigger(name, pos, size, comps, children=()):
    return {"name": name, "position": r3(pos),
            "components": [{"type": "BoxCollider", "size": r3(size), "isTrigger": True}] + comps,
            "children": list(children)}


def zone_marker(size, color):
    return mesh("Marker", (0, -size[1] / 2 + 0.03, 0), (size[0], 0.02, size[2]), color)


def objective(name, kind, title, description, complete="", **fields):
    comp = {"type": "KvObjective", "ObjectiveType": kind, "missionTitle": title, "missionDescription": description,
            "missionCompleteText": complete}
    comp.update(fields)
    return comp


def game_setup(mode, players, spawns, objectives, end_zone, extra_children=(), split=False):
    setup = {"type": "KvGameSetup", "mode": mode, "actualPlayerCount": players, "useSplitScreen": split,
             "playersPrefabs": ["template:td/soldier"] * 4,
             "playersSpawnPos": [f"SpawnPoints/P{i + 1}" for i in range(len(spawns))],
             "playersSettings": "asset:td_player_settings", "playerSettings": "asset:td_player_settings",
             "levelSettings": "asset:td_level_settings", "weaponList": "asset:kit_weapon_list",
             "GameOverUI": "template:td/game_over", "LevelCompleteUI": "template:td/level_complete"}
    comps = [setup]
    children = []
    if objectives:
        comps.append({"type": "KvObjectivesManager", "delayTimer": 1, "timeToShowCompleteMissionHUD": 2,
                      "Objectives": [f"GameSetup/{o['name']}#KvObjective" for o in objectives],
                      "objectivesHUD": "template:td/objectives_hud",
                      "objectiveCompleteHUD": "template:td/objective_complete"})
        children += objectives
    children.append(end_zone)
    children += list(extra_children)
    return {"name": "GameSetup", "components": comps, "children": children}


def spawn_points(spawns):
    return {"name": "SpawnPoints", "children": [
        {"name": f"P{i + 1}", "position": r3(p),
         "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1], "isTrigger": True},
                        {"type": "KvSpawnPoint"}],
         "children": [mesh("Marker", (0, 0.02, 0), (0.8, 0.02, 0.8), (0.3, 0.6, 1, 0.5), "Cylinder")]}
        for i, p in enumerate(spawns)]}


def end_zone(pos, size=(4, 2, 3)):
    return trigger("EndZone", pos, size, [{"type": "KvEndLevelZone"}], [zone_marker(size, (0.2, 1, 0.4, 0.5))])


def common(extra):
    return [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.95, 0.88, 1],
                         "intensity": 1.0}]},
        {"name": "AimPlane", "layer": "AimPlane", "position": [0, -0.05, 0],
         "components": [{"type": "BoxCollider", "size": [200, 0.1, 200], "isTrigger": True}]},
        {"name": "VFXBloodParent"},
    ] + extra


def scene(entities):
    return {"environment": {"ambient": [0.42, 0.42, 0.48]}, "entities": common(entities)}


# ---- TD_Level1 ---------------------------------------------------------------------------------
# A hall 24 wide and 48 deep along +z: the start at the south end, the yard, the blue door in the
# cross wall at z = 4, the pump room behind it and the exit at the north end.

def level1():
    width, depth = 24, 48
    walls = cross_wall("DoorWall", 4, width) + [
        box("Crate1", (-7, 0.6, -8), (2, 1.2, 2), (0.55, 0.45, 0.3, 1)),
        box("Crate2", (8, 0.6, -2), (2, 1.2, 2), (0.55, 0.45, 0.3, 1)),
        box("PumpL", (-6, 0.8, 12), (1.5, 1.6, 4), (0.3, 0.4, 0.5, 1)),
        box("PumpR", (6, 0.8, 12), (1.5, 1.6, 4), (0.3, 0.4, 0.5, 1)),
    ]
    spawns = [(0, 0.05, -20), (2, 0.05, -20), (-2, 0.05, -20), (4, 0.05, -20)]
    objectives = [
        {"name": "ReachYard", "components": [objective(
            "ReachYard", 0, "Into the yard", "Walk to the marked square in the yard.", "Yard reached",
            reachTarget="GameSetup/ReachYard/Target", isImportant=True)],
         "children": [trigger("Target", (0, 1, -12), (4, 2, 4), [{"type": "KvReachTarget"}],
                              [zone_marker((4, 2, 4), (1, 0.85, 0.3, 0.5))])]},
        {"name": "TakeSupplies", "components": [objective(
            "TakeSupplies", 3, "Supplies", "Pick up the blue key and the shotgun (E).", "Supplies taken",
            pickupableObjects=["Pickups/KeyBlue#KvPickupKey", "Pickups/Shotgun#KvPickupWeapon"])]},
        {"name": "HoldPumps", "components": [objective(
            "HoldPumps", 4, "Hold the pump room", "Open the blue door at its console and hold the pump room.",
            "Pump room held", timeLimit=3, resistZone="Zones/PumpZone")]},
    ]
    entities = [
        level_root("Hall", width, depth, (0.28, 0.3, 0.27, 1), walls),
        spawn_points(spawns),
        game_setup(0, 1, spawns, objectives, end_zone((0, 1, 21))),
        {"name": "Zones", "children": [
            trigger("PumpZone", (0, 1, 12), (6, 2, 6), [{"type": "KvReachTarget", "isResistZone": True}],
                    [zone_marker((6, 2, 6), (0.3, 0.6, 1, 0.4))])]},
        {"name": "Doors", "children": [place("td/door", "BlueDoor", (0, 0, 4), overrides={
            ".#KvDoorManager": {"IsActive": False}})]},
        {"name": "Consoles", "children": [place("td/console", "BlueConsole", (3.5, 0, 1.5), overrides={
            ".#KvUsableDevice": {"KeyType": 1, "AffectedTarget": "Doors/BlueDoor"}})]},
        {"name": "Pickups", "children": [
            place("td/pickups/key_blue", "KeyBlue", (-5, 0, -4)),
            place("td/pickups/weapon_shotgun", "Shotgun", (5, 0, -4)),
            place("td/pickups/ammo_small", "AmmoSmall", (-9, 0, -15)),
            place("td/pickups/ammo_medium", "AmmoMedium", (-9, 0, 14)),
            place("td/pickups/ammo_full", "AmmoFull", (9, 0, 18)),
            place("td/pickups/grenades", "Grenades", (9, 0, -15)),
            place("td/pickups/health", "Health", (-9, 0, 8)),
            place("td/pickups/key_master", "KeyMaster", (9, 0, 8)),
        ]},
        {"name": "ItemSpawner", "position": [-9, 0, -2], "components": [
            {"type": "KvItemsSpawner", "items": ["template:td/pickups/ammo_medium", "template:td/pickups/grenades",
                                                 "template:td/pickups/health"],
             "spawnPositions": ["ItemSpawner/Spot"], "timeAfterRespawn": 6,
             "baseMesh": "template:td/pedestal"}],
         "children": [{"name": "Spot", "position": [0, 0, 0]}]},
    ]
    return scene(entities)


# ---- TD_Level2 ---------------------------------------------------------------------------------
# Three rooms along +z: the guard room, the generator hall behind the yellow door (z = -4) and the
# exit behind the red door (z = 12), which is locked and carves the navigation surface.

def level2():
    width, depth = 24, 48
    walls = cross_wall("YellowWall", -4, width) + cross_wall("RedWall", 12, width) + [
        box("Cover1", (-5, 0.6, -12), (3, 1.2, 0.8), (0.55, 0.45, 0.3, 1)),
        box("Cover2", (5, 0.6, -10), (3, 1.2, 0.8), (0.55, 0.45, 0.3, 1)),
    ]
    spawns = [(0, 0.05, -20), (2, 0.05, -20), (-2, 0.05, -20), (4, 0.05, -20)]
    objectives = [
        {"name": "ClearGuards", "components": [objective(
            "ClearGuards", 1, "Guard room", "Kill the guards of the first room.", "Guards down",
            enemies=["Enemies/Guard1#KvEnemyAI", "Enemies/Guard2#KvEnemyAI"])]},
        {"name": "Generators", "components": [objective(
            "Generators", 2, "Generators", "Destroy both generators behind the yellow door.",
            "Generators destroyed", detroyableTargets=["Targets/GeneratorA#KvDestroyableActor",
                                                       "Targets/GeneratorB#KvDestroyableActor"],
            useTimeLimit=True, timeLimit=180)]},
        {"name": "Reinforcements", "components": [objective(
            "Reinforcements", 1, "Reinforcements", "Stop the soldiers coming through the hall.",
            "Hall clear", isImportant=False, enemySpawners=["Spawners/HallSpawner#KvEnemySpawner"])]},
    ]
    entities = [
        level_root("Halls", width, depth, (0.3, 0.28, 0.26, 1), walls),
        spawn_points(spawns),
        game_setup(0, 1, spawns, objectives, end_zone((0, 1, 21))),
        {"name": "Doors", "children": [
            place("td/door", "YellowDoor", (0, 0, -4), overrides={".#KvDoorManager": {"IsActive": False}}),
            place("td/door", "RedDoor", (0, 0, 12), overrides={".#KvDoorManager": {"IsActive": False}})]},
        {"name": "Consoles", "children": [
            place("td/console", "YellowConsole", (4, 0, -6.5), overrides={
                ".#KvUsableDevice": {"KeyType": 2, "AffectedTarget": "Doors/YellowDoor"}}),
            place("td/console", "RedConsole", (-4, 0, 9.5), overrides={
                ".#KvUsableDevice": {"KeyType": 3, "AffectedTarget": "Doors/RedDoor"}})]},
        {"name": "Pickups", "children": [
            place("td/pickups/key_yellow", "KeyYellow", (-9, 0, -16)),
            place("td/pickups/key_red", "KeyRed", (9, 0, 6)),
            place("td/pickups/ammo_full", "AmmoFull", (9, 0, -16)),
            place("td/pickups/weapon_rifle", "Rifle", (-9, 0, 2)),
            place("td/pickups/health", "Health", (0, 0, 8)),
        ]},
        {"name": "Targets", "children": [
            place("hazards/barrel", "GeneratorA", (-6, 0, 4)),
            place("hazards/crate", "GeneratorB", (6, 0, 4))]},
        {"name": "Enemies", "children": [
            place("enemy/guard", "Guard1", (-6, 0, -8), 180),
            place("enemy/guard", "Guard2", (6, 0, -9), 180)]},
        {"name": "Spawners", "children": [
            {"name": "HallSpawner", "position": [0, 0, 8], "components": [
                {"type": "KvEnemySpawner", "Enemy": ["template:enemy/rifleman"], "MaxCount": 2, "waveCount": 1,
                 "SpawnerRadius": 2, "SearchPlayerAfterSpawn": True}]}]},
        {"name": "ItemSpawner", "position": [9, 0, -6], "components": [
            {"type": "KvItemsSpawner", "items": ["template:td/pickups/ammo_small", "template:td/pickups/grenades"],
             "timeAfterRespawn": 8, "baseMesh": "template:td/pedestal"}]},
    ]
    return scene(entities)


# ---- TD_Coop1 ----------------------------------------------------------------------------------

def coop1():
    width, depth = 30, 40
    walls = cross_wall("GateWall", 0, width, gap=4) + [
        box("Cover1", (-6, 0.6, 8), (3, 1.2, 0.8), (0.55, 0.45, 0.3, 1)),
        box("Cover2", (6, 0.6, 10), (3, 1.2, 0.8), (0.55, 0.45, 0.3, 1)),
    ]
    spawns = [(-2, 0.05, -16), (2, 0.05, -16), (-4, 0.05, -16), (4, 0.05, -16)]
    objectives = [
        {"name": "ReachGate", "components": [objective(
            "ReachGate", 0, "The gate", "Meet at the gate.", "At the gate", reachTarget="GameSetup/ReachGate/Target")],
         "children": [trigger("Target", (0, 1, -4), (6, 2, 3), [{"type": "KvReachTarget"}],
                              [zone_marker((6, 2, 3), (1, 0.85, 0.3, 0.5))])]},
        {"name": "HoldCourt", "components": [objective(
            "HoldCourt", 4, "Hold the court", "Both of you: stand in the court until the time is up.",
            "Court held", timeLimit=5, resistZone="Zones/Court")]},
        {"name": "ClearCourt", "components": [objective(
            "ClearCourt", 1, "Clear the court", "Kill the guards of the court.", "Court clear",
            enemies=["Enemies/Guard1#KvEnemyAI", "Enemies/Guard2#KvEnemyAI"])]},
    ]
    entities = [
        level_root("Court", width, depth, (0.3, 0.3, 0.3, 1), walls),
        spawn_points(spawns),
        # Side by side: each player keeps the camera of his own character.
        game_setup(1, 2, spawns, objectives, end_zone((0, 1, 17), (6, 2, 3)), split=True),
        {"name": "Zones", "children": [
            trigger("Court", (0, 1, 6), (8, 2, 6), [{"type": "KvReachTarget", "isResistZone": True}],
                    [zone_marker((8, 2, 6), (0.3, 0.6, 1, 0.4))])]},
        {"name": "Doors", "children": [place("td/door", "GateDoor", (0, 0, 0))]},
        {"name": "Pickups", "children": [
            place("td/pickups/ammo_full", "AmmoFull", (-12, 0, -10)),
            place("td/pickups/health", "Health", (12, 0, -10)),
            place("td/pickups/grenades", "Grenades", (12, 0, 12))]},
        {"name": "Enemies", "children": [
            place("enemy/guard", "Guard1", (-8, 0, 14), 180),
            place("enemy/guard", "Guard2", (8, 0, 14), 180)]},
    ]
    return scene(entities)


def outputs():
    files = {}
    for name, data in pickups().items():
        files[ROOT / "templates" / "td" / "pickups" / f"{name}.json"] = data
    files[ROOT / "templates" / "td" / "pedestal.json"] = pedestal()
    files[ROOT / "templates" / "td" / "door.json"] = door()
    files[ROOT / "templates" / "td" / "console.json"] = console()
    files[ROOT / "templates" / "td" / "objectives_hud.json"] = objectives_hud()
    files[ROOT / "templates" / "td" / "objective_complete.json"] = objective_complete()
    files[ROOT / "templates" / "td" / "level_complete.json"] = level_complete()
    files[ROOT / "scenes" / "TD_Level1.json"] = level1()
    files[ROOT / "scenes" / "TD_Level2.json"] = level2()
    files[ROOT / "scenes" / "TD_Coop1.json"] = coop1()
    build_path = ROOT / "scenes" / "build.json"
    build = json.loads(build_path.read_text())
    for s in ("TD_Level1", "TD_Level2", "TD_Coop1"):
        if s not in build["scenes"]:
            build["scenes"].append(s)
    files[build_path] = build
    return files


def main():
    texts = {path: json.dumps(data, indent=1, ensure_ascii=False) + "\n" for path, data in outputs().items()}
    return content_io.write_or_check(texts, ROOT, "make_campaign.py")


if __name__ == "__main__":
    sys.exit(main())
