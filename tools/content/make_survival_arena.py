#!/usr/bin/env python3
"""Writes the survival arena: the scene content/scenes/SurvivalArena.json, its hazards
(content/templates/hazards/*.json: turrets, fire trap, mine, barrel, crate and the trap
effects), its waves (content/assets/survival_arena_*.json) and the see-through material of the
turrets' reach (content/assets/turret_area.json).

The arena is a 40 x 40 slab walled in, with two spawners (north and south) whose soldiers walk
routes of four points; five waves, the last two repeating; four turrets (two that shoot enemies
only, one that shoots players only, one that shoots everything); four fire traps that burn and
slow, four mines; a low roof that lifts the camera; two chains of barrels with crates between them.
The match is the top-down game setup in survival mode: it spawns two top-down soldiers near the
arena's centre under the shared camera and ends the waves once both are dead.

Run from the repository root:  python3 tools/content/make_survival_arena.py [--check]
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_io  # noqa: E402

ROOT = Path(__file__).resolve().parents[2] / "content"


def mesh(name, shape, position, scale, color, rotation=None):
    e = {"name": name, "position": position, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": shape, "colors": {"_Color": color}}]}
    if rotation:
        e["rotation"] = rotation
    return e


def particles(**fields):
    p = {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "rateOverTime": 0,
         "worldSpace": True}
    p.update(fields)
    return p


# ---- templates ---------------------------------------------------------------------------------

def turret(attack_players, attack_enemies, colour):
    """A gun on a mount over a housing. The housing is a destroyable prop, so players can shoot
    the turret to pieces; it does not blast when it goes."""
    return {
        "name": "Turret", "tag": "Destroyable", "layer": "Obstacle",
        "components": [
            {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [1.2, 1.2, 1.2]},
            {"type": "SphereCollider", "isTrigger": True, "radius": 10},
            {"type": "KvTurret", "weaponSlot": "Mount", "weapon": "template:kit/weapons/enemy_rifle",
             "Target": "AimTarget", "attackPlayers": attack_players, "attackEnemies": attack_enemies,
             "awarnessDistance": 10, "rotationSpeed": 4, "rotationLimit": 60,
             "bulletDamage": 10, "bulletSpeed": 0.5, "fireRate": 0.6, "clipSize": 8, "reloadTime": 2,
             "shootingMovement": {"keys": [[0, 0], [0.1, -0.15], [0.6, 0]], "tangents": "linear"},
             "movementFactor": 1, "animationSpeed": 4,
             "areaMesh": "AreaDisc/Area#MeshRenderer",
             "attackEverythingColor": [1, 0.3, 0.3, 0.25], "attackEnemiesColor": [0.3, 1, 0.4, 0.25],
             "attackPlayerColor": [1, 0.8, 0.2, 0.25]},
            {"type": "KvDestroyableActor", "Health": 150, "RadialDamage": False, "team": 3,
             "DestroyFX": "template:kit/blast", "DestroyFXOffset": [0, 1, 0],
             "shakeFactor": 2, "shakeDuration": 0.6},
        ],
        "children": [
            mesh("Housing", "Box", [0, 0.6, 0], [1.2, 1.2, 1.2], [0.3, 0.32, 0.35, 1]),
            {"name": "Mount", "position": [0, 1.3, 0], "children": [
                mesh("Head", "Cylinder", [0, 0, 0], [0.7, 0.15, 0.7], colour)]},
            {"name": "AimTarget"},
            # The reach: a see-through disc as wide as the awareness distance (the turret scales the
            # unit cylinder by twice that distance; its holder flattens it). The turret tints it by
            # what it attacks, through the material's base colour.
            {"name": "AreaDisc", "position": [0, 0.03, 0], "scale": [1, 0.002, 1], "children": [
                {"name": "Area", "components": [
                    {"type": "MeshRenderer", "mesh": "Cylinder", "material": "asset:turret_area",
                     "floats": {"_Angle": 30}}]}]},
        ],
    }


def fire_burst():
    return {"name": "FireBurst", "components": [
        particles(duration=0.4, startLifetime=0.5, startSpeed=2, startSize=0.4, burstCount=16,
                  maxParticles=16, shapeAngle=30, gravityModifier=-0.3,
                  startColor=[1, 0.55, 0.1, 1], endColor=[0.4, 0.1, 0, 0])]}


def fire_trap():
    return {
        "name": "FireTrap",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0], "size": [3, 1, 3]},
            {"type": "KvTraps", "TrapType": 0, "affectPlayers": True, "affectEnemys": True,
             "damage": 10, "damageByNSeconds": 1, "movSpeedFactor": 0.5,
             "useTargetTransform": True, "vfxPrefab": "template:hazards/fire_burst"},
        ],
        "children": [mesh("Embers", "Box", [0, 0.02, 0], [3, 0.04, 3], [0.9, 0.35, 0.05, 1])],
    }


def mine():
    return {
        "name": "Mine",
        "components": [
            {"type": "SphereCollider", "isTrigger": True, "center": [0, 0.3, 0], "radius": 1.2},
            {"type": "KvTraps", "TrapType": 1, "affectPlayers": True, "affectEnemys": True,
             "damage": 60, "damageByNSeconds": 0.2, "vfxTransform": ".",
             "vfxPrefab": "template:kit/blast"},
        ],
        "children": [mesh("Plate", "Cylinder", [0, 0.05, 0], [0.6, 0.05, 0.6], [0.25, 0.25, 0.22, 1])],
    }


def barrel():
    return {
        "name": "Barrel", "tag": "Destroyable", "layer": "Obstacle",
        "components": [
            {"type": "CapsuleCollider", "center": [0, 0.6, 0], "radius": 0.4, "height": 1.2},
            {"type": "MeshRenderer", "mesh": "Cylinder", "colors": {"_Color": [0.75, 0.12, 0.08, 1]}},
            {"type": "KvDestroyableActor", "Health": 40, "RadialDamage": True, "DamageRadius": 2.5,
             "Damage": 50, "DestroyFX": "template:kit/blast", "DestroyFXOffset": [0, 0.6, 0],
             "shakeFactor": 3, "shakeDuration": 1},
        ],
    }


def crate():
    return {
        "name": "Crate", "tag": "Destroyable", "layer": "Obstacle",
        "components": [
            {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]},
            {"type": "KvDestroyableActor", "Health": 60, "RadialDamage": False,
             "DestroyFX": "template:fp/impact_concrete", "DestroyFXOffset": [0, 0.5, 0],
             "shakeFactor": 1, "shakeDuration": 0.3},
        ],
        "children": [mesh("Box", "Box", [0, 0.5, 0], [1, 1, 1], [0.55, 0.4, 0.2, 1])],
    }


TEMPLATES = {
    "turret_enemies": turret(False, True, [0.3, 0.9, 0.4, 1]),
    "turret_players": turret(True, False, [0.95, 0.75, 0.2, 1]),
    "turret_everything": turret(True, True, [0.95, 0.3, 0.3, 1]),
    "fire_burst": fire_burst(),
    "fire_trap": fire_trap(),
    "mine": mine(),
    "barrel": barrel(),
    "crate": crate(),
}

# ---- waves -------------------------------------------------------------------------------------

WAVES = [
    (["rifleman"], 3, [1.5, 2.5]),
    (["rifleman", "guard"], 5, [1, 2]),
    (["rifleman", "guard"], 7, [0.8, 1.6]),
    (["guard", "heavy"], 8, [0.8, 1.4]),
    (["rifleman", "guard", "heavy"], 10, [0.5, 1.2]),
]


def wave(kinds, count, spacing):
    return {"type": "KvSurvivalWave", "Enemies": [f"template:enemy/{k}" for k in kinds],
            "enemiesCount": count, "timeBetweenSpawn": spacing}


def waves_setup():
    return {"type": "KvSurvivalWavesSetup", "initialTimer": 3,
            "waves": [f"asset:survival_arena_wave{i + 1}" for i in range(len(WAVES))],
            "repeatLastWaves": 2, "timeBetweenWaves": 4, "spawnItems": False, "items": []}


# ---- scene -------------------------------------------------------------------------------------

def box(name, pos, size, layer="Level"):
    return {"name": name, "layer": layer, "position": pos,
            "components": [{"type": "BoxCollider", "size": size},
                           {"type": "MeshRenderer", "mesh": "Box",
                            "colors": {"_Color": [0.42, 0.42, 0.4, 1]}}],
            "scale": [1, 1, 1]}


def wall(name, pos, size, color=None):
    e = box(name, pos, [1, 1, 1])
    e["scale"] = size
    if color:
        e["components"][1]["colors"]["_Color"] = color
    return e


def place(template, name, pos, yaw=0, overrides=None):
    e = {"template": template, "name": name, "position": pos, "rotation": [0, yaw, 0]}
    if overrides:
        e["overrides"] = overrides
    return e


def spawner(name, pos, route):
    return {"name": name, "position": pos, "components": [
        {"type": "KvEnemySpawner", "Enemy": ["template:enemy/rifleman"],
         "EnemyPatrolRoute": f"Routes/{route}#KvWaypointsRoute", "SpawnerRadius": 2}]}


def route(name, points):
    return {"name": name, "components": [
        {"type": "KvWaypointsRoute", "waypoints": [f"Routes/{name}/P{i}" for i in range(len(points))],
         "timeToWait": 1.5}],
        "children": [{"name": f"P{i}", "position": p} for i, p in enumerate(points)]}


def text(name, pos, anchor):
    return {"name": name, "components": [
        {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": anchor,
         "anchoredPosition": pos, "sizeDelta": [240, 40]},
        {"type": "Text", "text": "", "fontSize": 28, "alignment": "MiddleCenter",
         "color": [1, 0.9, 0.4, 1]}]}


def sun_and_floor(floor_children):
    """The sun and the floor that bakes its navigation surface at start, over its children."""
    return [
        {"name": "Sun", "rotation": [50, 30, 0],
         "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.0}]},
        {"name": "Floor", "components": [{"type": "NavMeshSurface", "cellHeight": 0.1},
                                         {"type": "KvNavSurfaceBaker"}],
         "children": floor_children},
    ]


def scene():
    floor_children = [
        wall("Slab", [0, -0.15, 0], [40, 0.3, 40], [0.5, 0.46, 0.38, 1]),
        wall("WallN", [0, 1, 20.5], [41, 2, 1]),
        wall("WallS", [0, 1, -20.5], [41, 2, 1]),
        wall("WallE", [20.5, 1, 0], [1, 2, 41]),
        wall("WallW", [-20.5, 1, 0], [1, 2, 41]),
        wall("CoverA", [-4, 0.6, 12], [3, 1.2, 0.6]),
        wall("CoverB", [4, 0.6, -12], [3, 1.2, 0.6]),
        place("hazards/turret_enemies", "TurretNorth", [-6, 0, 6], 0),
        place("hazards/turret_enemies", "TurretSouth", [6, 0, -6], 180),
        place("hazards/turret_players", "TurretWest", [-12, 0, 0], 90),
        place("hazards/turret_everything", "TurretEast", [12, 0, 0], 270),
        place("hazards/barrel", "BarrelA1", [12, 0, 12]),
        place("hazards/barrel", "BarrelA2", [13.5, 0, 12]),
        place("hazards/crate", "CrateA", [15, 0, 12]),
        place("hazards/barrel", "BarrelA3", [16.5, 0, 12]),
        place("hazards/barrel", "BarrelB1", [-12, 0, -12]),
        place("hazards/crate", "CrateB1", [-13.5, 0, -12]),
        place("hazards/barrel", "BarrelB2", [-15, 0, -12]),
        place("hazards/crate", "CrateB2", [-16.5, 0, -12]),
    ]
    entities = [
        *sun_and_floor(floor_children),
        {"name": "Routes", "children": [
            route("NorthRoute", [[-8, 0, 15], [8, 0, 15], [8, 0, 9], [-8, 0, 9]]),
            route("SouthRoute", [[8, 0, -15], [-8, 0, -15], [-8, 0, -9], [8, 0, -9]]),
        ]},
        {"name": "Spawners", "children": [
            spawner("NorthSpawner", [0, 0, 17], "NorthRoute"),
            spawner("SouthSpawner", [0, 0, -17], "SouthRoute"),
        ]},
        {"name": "Traps", "children": [
            place("hazards/fire_trap", "FireNorth", [0, 0, 8]),
            place("hazards/fire_trap", "FireSouth", [0, 0, -8]),
            place("hazards/fire_trap", "FireEast", [7, 0, 6]),
            place("hazards/fire_trap", "FireWest", [-7, 0, -6]),
            place("hazards/mine", "MineNE", [4, 0, 13]),
            place("hazards/mine", "MineNW", [-10, 0, 10]),
            place("hazards/mine", "MineSE", [10, 0, -10]),
            place("hazards/mine", "MineSW", [-4, 0, -13]),
        ]},
        {"name": "LowRoof", "tag": "EnvZone", "position": [0, 1, -2],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [6, 2, 6]},
                        {"type": "KvEnvironmentZone", "CameraHeight": 14}]},
        # The mouse ray's plane (layer 3): a trigger, so nothing walks on it or bumps into it.
        {"name": "AimPlane", "layer": "AimPlane", "position": [0, -0.05, 0],
         "components": [{"type": "BoxCollider", "size": [160, 0.1, 160], "isTrigger": True}]},
        {"name": "SpawnPoints", "children": [{"name": f"P{i + 1}", "position": p} for i, p in
                                             enumerate([[-1.5, 0.05, 3], [1.5, 0.05, 3],
                                                        [-1.5, 0.05, 4.5], [1.5, 0.05, 4.5]])]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "VFXBloodParent"},
        {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                        "matchWidthOrHeight": 0.5}],
         "children": [text("Clock", [0, -70], [0.5, 1]), text("Wave", [0, -110], [0.5, 1])]},
        {"name": "GameSetup", "components": [
            {"type": "KvGameSetup", "mode": 5, "actualPlayerCount": 2, "targetHeightCorrection": 0,
             "playersPrefabs": ["template:td/soldier", "template:td/soldier"],
             "playersSpawnPos": [f"SpawnPoints/P{i + 1}" for i in range(4)],
             "playersSettings": "asset:td_player_settings", "playerSettings": "asset:td_player_settings",
             "levelSettings": "asset:td_level_settings", "weaponList": "asset:kit_weapon_list",
             "GameOverUI": "template:td/game_over", "multiplayerCam": "template:td/mutiplayer_camera",
             "survivalSetup": "asset:survival_arena_waves",
             "enemySpawners": ["Spawners/NorthSpawner#KvEnemySpawner",
                               "Spawners/SouthSpawner#KvEnemySpawner"],
             "HUDSurvivalTimer": "HUD/Clock", "HUDSurvivalActualWave": "HUD/Wave"}]},
    ]
    return {"environment": {"skybox": "sky_dusk"}, "entities": entities}


TURRET_AREA = {"type": "Material", "shader": "Transparent", "colors": {"_BaseColor": [1, 1, 1, 0.2]}}


def main():
    outputs = {ROOT / "templates" / "hazards" / f"{k}.json": v for k, v in TEMPLATES.items()}
    outputs[ROOT / "assets" / "turret_area.json"] = TURRET_AREA
    for i, (kinds, count, spacing) in enumerate(WAVES):
        outputs[ROOT / "assets" / f"survival_arena_wave{i + 1}.json"] = wave(kinds, count, spacing)
    outputs[ROOT / "assets" / "survival_arena_waves.json"] = waves_setup()
    outputs[ROOT / "scenes" / "SurvivalArena.json"] = scene()
    texts = {path: json.dumps(data, indent=1) + "\n" for path, data in outputs.items()}
    return content_io.write_or_check(texts, ROOT, "make_survival_arena.py")


if __name__ == "__main__":
    sys.exit(main())
