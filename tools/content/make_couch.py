#!/usr/bin/env python3
"""Writes the top-down couch screens and arenas:

  content/templates/td/mutiplayer_camera.json  the shared camera: a rig over a pivot that gives the
                                               players' view (pitch -55, yaw 180 once the game
                                               setup's yaw of 45 is added) and four view-edge walls
  content/templates/td/scout.json              a second character to pick (light, with an SMG look)
  content/scenes/TD_Title.json                 the title: any Start moves on to the second scene of
                                               content/assets/td_scene_order.json (the menu)
  content/scenes/TD_Menu.json                  the main menu: one entry per mode (keys, pad or
                                               mouse), all lead to the selection screen
  content/scenes/TD_Select.json                the selection screen: four spots, each with its label
  content/scenes/TD_DeathMatch.json            a death-match arena: six spawn points, frag texts,
                                               the winner banner, the shared camera
  content/scenes/TD_TeamDeathMatch.json        the same arena for two teams
  content/scenes/TD_DeathMatchSplit.json       the death-match arena for four, each on a quarter of
                                               the screen

The top-down screens keep their own order (td_scene_order), so the helicopter game's build list
is left as it is.

Run from the repository root:  python3 tools/content/make_couch.py [--check]
"""
import copy
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_io  # noqa: E402
import make_topdown as td  # noqa: E402

ROOT = td.ROOT

MODES = ["Single Player", "Co-op", "Death Match", "Survival", "Tower Defence", "Team Death Match"]


def ui_text(name, anchor, pos, size, s, font=32, color=(1, 1, 1, 1), align="MiddleCenter", extra=()):
    e = {"name": name, "components": [td.rect(anchor, anchor, pos, size),
                                      {"type": "Text", "text": s, "fontSize": font, "alignment": align,
                                       "color": list(color), "raycastTarget": False}] + list(extra)}
    return e


def canvas(name, children, order=0):
    return {"name": name, "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                          "matchWidthOrHeight": 0.5, "sortingOrder": order}],
            "children": children}


def camera(name, pos, rot, bg=(0.08, 0.09, 0.12, 1)):
    return {"name": name, "tag": "MainCamera", "position": pos, "rotation": rot,
            "components": [{"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor",
                            "backgroundColor": list(bg)}, {"type": "AudioListener"}]}


# ---- templates ---------------------------------------------------------------------------------

def shared_camera():
    walls = []
    for name, size in (("WallLeft", [1, 6, 80]), ("WallRight", [1, 6, 80]), ("WallBottom", [80, 6, 1]),
                       ("WallTop", [80, 6, 1])):
        walls.append({"name": name, "active": False, "rotation": [0, 135, 0],
                      "components": [{"type": "BoxCollider", "center": [0, 3, 0], "size": size}]})
    return {"name": "MutiplayerCamera",
            "components": [{"type": "KvTopDownMutiplayerCam", "CameraOffset": "Pivot/Offset",
                            "FollowSpeed": 4, "TargetHeight": 22, "targetHeightOffset": 0, "ActualHeight": 22,
                            "HeightSpeed": 1.5,
                            "walls": ["WallLeft", "WallRight", "WallBottom", "WallTop"],
                            "camaraLimitBounds": [0.05, 0.05, 0.05, 0.05]}],
            "children": [{"name": "Pivot", "rotation": [-55, 135, 0], "children": [
                {"name": "Offset", "position": [0, 0, 22], "rotation": [0, 180, 0], "children": [
                    {"name": "Camera", "components": [
                        {"type": "Camera", "fieldOfView": 50, "farClipPlane": 400, "clearFlags": "SolidColor",
                         "backgroundColor": [0.12, 0.13, 0.16, 1]},
                        {"type": "AudioListener"}]}]}]}] + walls}


def scout():
    s = td.character()
    s = copy.deepcopy(s)
    s["name"] = "TDScout"
    char = s["children"][0]
    for c in char["components"]:
        if c["type"] == "KvTopDownCharInventory":
            c["characterName"] = "Scout"
            c["Health"] = 80
            c["InitialWeapons"] = ["template:kit/weapons/rifle", "template:kit/weapons/pistol"]
        if c["type"] == "KvTopDownCharController":
            c["PlayerRunSpeed"] = 5.2
            c["PlayerSprintSpeed"] = 8
    olive = [0.35, 0.45, 0.22, 1]

    def recolour(e):
        for c in e.get("components", []):
            if c.get("type") == "MeshRenderer" and c["colors"]["_Color"] == [0.2, 0.32, 0.55, 1]:
                c["colors"]["_Color"] = olive
        for ch in e.get("children", []):
            recolour(ch)
    recolour(char)
    return s


# ---- screens -----------------------------------------------------------------------------------

def title():
    return {"environment": {"ambient": [0.3, 0.3, 0.35]}, "entities": [
        camera("Main Camera", [0, 1, -10], [0, 0, 0]),
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        canvas("Canvas", [
            ui_text("Title", (0.5, 0.5), (0, 90), (1000, 120), "ROTOR SIEGE: SQUADS", 84, (1, 0.85, 0.3, 1)),
            ui_text("Subtitle", (0.5, 0.5), (0, 10), (1000, 50), "up to four players, one screen", 30,
                    (0.8, 0.85, 0.9, 1)),
            ui_text("PressStart", (0.5, 0.5), (0, -120), (1000, 50), "Press Enter or Start", 36)]),
        {"name": "Title", "components": [{"type": "KVDemoLoad", "sceneOrder": "asset:td_scene_order"},
                                         {"type": "KvDemoControl"}]},
    ]}


def menu():
    pop = {"keys": [[0, 1], [0.12, 1.25], [0.3, 1.1]], "tangents": "linear"}
    entry = ui_text("Entry", (0.5, 0.5), (0, 150), (700, 70), "", 44,
                    extra=[{"type": "KvTitleID", "scaleCurve": pop, "animationSpeed": 1}])
    # The mouse picks an entry by its rectangle on the canvas, so the entry's text takes pointers.
    entry["components"][1]["raycastTarget"] = True
    return {"environment": {"ambient": [0.3, 0.3, 0.35]}, "entities": [
        camera("Main Camera", [0, 1, -10], [0, 0, 0]),
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        canvas("Canvas", [
            ui_text("Heading", (0.5, 1), (0, -70), (1000, 90), "CHOOSE A MODE", 60, (1, 0.85, 0.3, 1)),
            {"name": "Entries", "components": [td.rect((0.5, 0.5), (0.5, 0.5), (0, 0), (0, 0))],
             "children": [entry]},
            ui_text("Hint", (0.5, 0), (0, 40), (1200, 40), "Up / Down to choose, E or B (pad) to confirm", 24,
                    (0.7, 0.75, 0.8, 1))]),
        {"name": "Menu", "components": [
            {"type": "KvMainMenu", "playersSettings": "asset:td_player_settings",
             "levelsToLoad": ["TD_Select"] * len(MODES), "menus": MODES, "menusOffset": 64,
             "menuText": "Canvas/Entries/Entry", "menuCamera": "Main Camera#Camera"},
            {"type": "KvDemoControl"}]},
    ]}


SPOTS = [(-4.5, 0, 0), (-1.5, 0, 0), (1.5, 0, 0), (4.5, 0, 0)]


def select():
    spots = []
    labels = []
    for i, p in enumerate(SPOTS):
        spots.append({"name": f"Spot{i + 1}", "position": list(p), "rotation": [0, 180, 0], "children": [
            {"name": "Label", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                              "matchWidthOrHeight": 0.5, "sortingOrder": 2}],
             "children": [ui_text("Text", (0.125 + 0.25 * i, 0.22), (0, 0), (300, 90),
                                  f"Player {i + 1}\nPress Start", 30, (0.78, 0.82, 1, 1))]}]})
        labels.append(f"Spots/Spot{i + 1}")
    return {"environment": {"ambient": [0.45, 0.45, 0.5]}, "entities": [
        camera("Main Camera", [0, 2.4, 7.5], [12, 180, 0], (0.1, 0.11, 0.15, 1)),
        {"name": "Sun", "rotation": [45, 160, 0],
         "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.1}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Stage", "layer": "Floor", "position": [0, -0.25, 0],
         "components": [{"type": "BoxCollider", "size": [14, 0.5, 6]}],
         "children": [td.mesh("Mesh", (0, 0, 0), (14, 0.5, 6), [0.25, 0.26, 0.3, 1])]},
        {"name": "Spots", "children": spots},
        canvas("Canvas", [
            ui_text("Heading", (0.5, 1), (0, -60), (1100, 80), "JOIN WITH START", 54, (1, 0.85, 0.3, 1)),
            ui_text("Hint", (0.5, 1), (0, -120), (1200, 40),
                    "Left / Right: character   Use: ready   Change weapon: not ready", 24, (0.7, 0.75, 0.8, 1))]),
        {"name": "Selection", "components": [
            {"type": "KvPlayerSelection", "playersSettings": "asset:td_player_settings",
             "weaponList": "asset:kit_weapon_list", "levelSettings": "asset:td_level_settings",
             "playerSelectPos": labels,
             "allPlayerPrefabs": ["template:td/soldier", "template:td/scout"]},
            {"type": "KvDemoControl"}]},
    ]}


# ---- arenas ------------------------------------------------------------------------------------

DM_SPAWNS = [(-14, 0.05, -14), (14, 0.05, 14), (14, 0.05, -14), (-14, 0.05, 14), (0, 0.05, -16), (0, 0.05, 16)]


def frag_hud():
    players = [ui_text(f"P{i + 1}", (0, 1), (110 + 200 * i, -30), (190, 40), f"P{i + 1} 00", 30, align="MiddleLeft")
               for i in range(4)]
    teams = [ui_text("Red", (0.5, 1), (-120, -34), (200, 50), "00", 44, (1, 0.3, 0.3, 1)),
             ui_text("Blue", (0.5, 1), (120, -34), (200, 50), "00", 44, (0.3, 0.5, 1, 1))]
    return canvas("MatchHUD", [
        {"name": "PlayerFrags", "components": [td.rect((0, 0), (1, 1), (0, 0), (0, 0))], "children": players},
        {"name": "TeamFrags", "components": [td.rect((0, 0), (1, 1), (0, 0), (0, 0))], "children": teams},
        ui_text("WinText", (0.5, 0.5), (0, 60), (1000, 100), "", 72),
        ui_text("Respawn", (0.5, 0), (0, 30), (1000, 40), "Fallen? Press Start to come back", 22,
                (0.75, 0.75, 0.8, 1)),
    ], order=3)


def arena_scene(mode, frags_to_win, players=2, split=False):
    entities = [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.95, 0.88, 1], "intensity": 1.0}]},
        td.arena(),
        {"name": "AimPlane", "layer": "AimPlane", "position": [0, -0.05, 0],
         "components": [{"type": "BoxCollider", "size": [td.ARENA * 4, 0.1, td.ARENA * 4], "isTrigger": True}]},
        {"name": "SpawnPoints", "children": [{"name": f"P{i + 1}", "position": list(p)}
                                             for i, p in enumerate(DM_SPAWNS)]},
        frag_hud(),
        {"name": "GameSetup", "components": [{
            "type": "KvGameSetup", "mode": mode, "actualPlayerCount": players, "fragsToWin": frags_to_win,
            "useSplitScreen": split, "targetHeightCorrection": 4,
            "playersPrefabs": ["template:td/soldier", "template:td/scout", "template:td/soldier", "template:td/scout"],
            "playersSpawnPos": [f"SpawnPoints/P{i + 1}" for i in range(len(DM_SPAWNS))],
            "playersSettings": "asset:td_player_settings", "playerSettings": "asset:td_player_settings",
            "levelSettings": "asset:td_level_settings", "weaponList": "asset:kit_weapon_list",
            "GameOverUI": "template:td/game_over", "multiplayerCam": "template:td/mutiplayer_camera",
            "fragCounter": [f"MatchHUD/PlayerFrags/P{i + 1}" for i in range(4)],
            "teamfragCounter": ["MatchHUD/TeamFrags/Red", "MatchHUD/TeamFrags/Blue"],
            "playerWinsText": "MatchHUD/WinText"}]},
        {"name": "VFXBloodParent"},
    ]
    return {"environment": {"ambient": [0.42, 0.42, 0.48]}, "entities": entities}


def scene_order():
    return {"type": "KvSceneOrder", "scenes": ["TD_Title", "TD_Menu", "TD_Select"]}


def outputs():
    return {
        ROOT / "templates" / "td" / "mutiplayer_camera.json": shared_camera(),
        ROOT / "templates" / "td" / "scout.json": scout(),
        ROOT / "assets" / "td_scene_order.json": scene_order(),
        ROOT / "scenes" / "TD_Title.json": title(),
        ROOT / "scenes" / "TD_Menu.json": menu(),
        ROOT / "scenes" / "TD_Select.json": select(),
        ROOT / "scenes" / "TD_DeathMatch.json": arena_scene(2, 10),
        ROOT / "scenes" / "TD_TeamDeathMatch.json": arena_scene(3, 15),
        ROOT / "scenes" / "TD_DeathMatchSplit.json": arena_scene(2, 10, players=4, split=True),
    }


def main():
    texts = {path: json.dumps(data, indent=1, ensure_ascii=False) + "\n" for path, data in outputs().items()}
    return content_io.write_or_check(texts, ROOT, "make_couch.py")


if __name__ == "__main__":
    sys.exit(main())
