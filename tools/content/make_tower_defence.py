#!/usr/bin/env python3
"""Writes the tower-defence map content/scenes/TD_TowerDefence.json.

A 40 x 40 slab walled in. The tower stands at the west end; two spawners in the east corners
send six walkers each along the north and south lanes (routes of four points split by a long
middle wall, with cover along the way); a walker that reaches the end of its lane closes in on
the tower and attacks it from within its attack distance. The map runs across the screen (the
shared camera looks north), so the tower and the lanes are in view together. The defenders (up to four top-down
soldiers under the shared camera) start in front of the tower, with an ammunition box on a
pedestal at each side of its door, put back a few seconds after it is taken: a rifle's three
magazines cannot stop twelve walkers alone. The game setup in tower-defence
mode decides the match: lost as soon as one walker stands at the tower, held once all twelve are
down; its HUD text says so while the match runs.

Run from the repository root:  python3 tools/content/make_tower_defence.py [--check]
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_io  # noqa: E402
import make_survival_arena as arena  # noqa: E402

ROOT = Path(__file__).resolve().parents[2] / "content"

TOWER = [-15, 0, 0]
WALKERS_PER_SPAWNER = 6
LANES = {
    "SouthLane": [[11, 0, -14], [0, 0, -14], [-4, 0, -7], [-8, 0, -4]],
    "NorthLane": [[11, 0, 14], [0, 0, 14], [-4, 0, 7], [-8, 0, 4]],
}


def tower():
    """The target: a block with a lighter top. Walkers shoot it; it takes no damage (the match is
    lost when a walker reaches it, not when it falls)."""
    # Stacked blocks, each too low inside for an agent: the navigation bake sees a box as its
    # faces, and one box as tall as the tower would leave a walkable room inside it.
    blocks = [{"name": f"Block{i}", "layer": "Obstacle", "position": [0, i + 0.5, 0],
               "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]} for i in range(5)]
    return {"name": "Tower", "position": TOWER,
            "children": blocks + [
                arena.mesh("Body", "Box", [0, 2.5, 0], [4, 5, 4], [0.55, 0.32, 0.25, 1]),
                arena.mesh("Top", "Box", [0, 5.25, 0], [4.6, 0.5, 4.6], [0.85, 0.78, 0.55, 1]),
                arena.mesh("Flag", "Box", [0, 6.5, 0], [0.15, 2, 0.15], [0.9, 0.9, 0.9, 1]),
                arena.mesh("Banner", "Box", [0.6, 7.1, 0], [1.1, 0.7, 0.05], [0.2, 0.5, 1, 1]),
            ]}


def spawner(name, pos, lane):
    return {"name": name, "position": pos, "components": [
        {"type": "KvEnemySpawner", "Enemy": ["template:enemy/rifleman", "template:enemy/guard"],
         "EnemyPatrolRoute": f"Routes/{lane}#KvWaypointsRoute", "SpawnerRadius": 1.5,
         "towerDefenseAI": True, "towerDefenseTarget": "Floor/Tower",
         "MaxCount": WALKERS_PER_SPAWNER, "waveCount": 3, "SpawnPerCycle": 1,
         "SpawnRate": 6, "SpawnStartDelay": 4}]}


def supply(name, pos):
    """An ammunition box by the tower, put back 5 s after it is taken."""
    return {"name": name, "position": pos, "components": [
        {"type": "KvItemsSpawner", "items": ["template:td/pickups/ammo_medium"],
         "spawnPositions": [f"Supplies/{name}/Spot"], "timeAfterRespawn": 5,
         "baseMesh": "template:td/pedestal"}],
        "children": [{"name": "Spot", "position": [0, 0, 0]}]}


def lane(name, points):
    r = arena.route(name, points)
    r["components"][0]["timeToWait"] = 0
    return r


def hud():
    def text(name, pos, size, s, font, color, anchor):
        return {"name": name, "components": [
            {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": anchor,
             "anchoredPosition": pos, "sizeDelta": size},
            {"type": "Text", "text": s, "fontSize": font, "alignment": "MiddleCenter", "color": color,
             "raycastTarget": False}]}
    return {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                           "matchWidthOrHeight": 0.5, "sortingOrder": 3}],
            "children": [
                text("Defence", [0, -24], [1100, 70], "", 26, [1, 0.9, 0.4, 1], [0.5, 1]),
                text("Respawn", [0, 24], [1000, 40], "Fallen? Press Start to come back", 22,
                     [0.75, 0.75, 0.8, 1], [0.5, 0])]}


def scene():
    floor_children = [
        arena.wall("Slab", [0, -0.15, 0], [40, 0.3, 40], [0.46, 0.5, 0.4, 1]),
        arena.wall("WallN", [0, 1, 20.5], [41, 2, 1]),
        arena.wall("WallS", [0, 1, -20.5], [41, 2, 1]),
        arena.wall("WallE", [20.5, 1, 0], [1, 2, 41]),
        arena.wall("WallW", [-20.5, 1, 0], [1, 2, 41]),
        # The middle wall keeps the lanes apart down to the tower's yard.
        arena.wall("MiddleWall", [7, 1, 0], [24, 2, 1], [0.38, 0.38, 0.36, 1]),
        arena.wall("CoverS1", [6, 0.6, -10], [0.6, 1.2, 3]),
        arena.wall("CoverS2", [-4, 0.6, -17], [3, 1.2, 0.6]),
        arena.wall("CoverN1", [6, 0.6, 10], [0.6, 1.2, 3]),
        arena.wall("CoverN2", [-4, 0.6, 17], [3, 1.2, 0.6]),
        arena.wall("YardS", [-11, 0.6, -6], [0.6, 1.2, 3]),
        arena.wall("YardN", [-11, 0.6, 6], [0.6, 1.2, 3]),
        tower(),
    ]
    entities = [
        *arena.sun_and_floor(floor_children),
        {"name": "Routes", "children": [lane(name, points) for name, points in LANES.items()]},
        {"name": "Spawners", "children": [
            spawner("SouthSpawner", [16, 0, -14], "SouthLane"),
            spawner("NorthSpawner", [16, 0, 14], "NorthLane"),
        ]},
        {"name": "Supplies", "children": [supply("SupplySouth", [-12.5, 0, -2.5]),
                                          supply("SupplyNorth", [-12.5, 0, 2.5])]},
        # The mouse ray's plane: a trigger, so nothing walks on it or bumps into it.
        {"name": "AimPlane", "layer": "AimPlane", "position": [0, -0.05, 0],
         "components": [{"type": "BoxCollider", "size": [160, 0.1, 160], "isTrigger": True}]},
        {"name": "SpawnPoints", "children": [{"name": f"P{i + 1}", "position": p} for i, p in
                                             enumerate([[-9, 0.05, -2.5], [-9, 0.05, 2.5],
                                                        [-6, 0.05, -2.5], [-6, 0.05, 2.5]])]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "VFXBloodParent"},
        hud(),
        {"name": "GameSetup", "components": [
            {"type": "KvGameSetup", "mode": 4, "actualPlayerCount": 2, "targetHeightCorrection": 0,
             "playersPrefabs": ["template:td/soldier", "template:td/scout", "template:td/soldier",
                                "template:td/scout"],
             "playersSpawnPos": [f"SpawnPoints/P{i + 1}" for i in range(4)],
             "playersSettings": "asset:td_player_settings", "playerSettings": "asset:td_player_settings",
             "levelSettings": "asset:td_level_settings", "weaponList": "asset:kit_weapon_list",
             "GameOverUI": "template:td/game_over", "multiplayerCam": "template:td/mutiplayer_camera",
             "enemySpawners": ["Spawners/SouthSpawner#KvEnemySpawner",
                               "Spawners/NorthSpawner#KvEnemySpawner"],
             "towerDefenseHUD": "HUD/Defence"}]},
    ]
    return {"environment": {"skybox": "sky_dusk"}, "entities": entities}


def main():
    outputs = {ROOT / "scenes" / "TD_TowerDefence.json": scene()}
    texts = {path: json.dumps(data, indent=1) + "\n" for path, data in outputs.items()}
    return content_io.write_or_check(texts, ROOT, "make_tower_defence.py")


if __name__ == "__main__":
    sys.exit(main())
