#!/usr/bin/env python3
"""Writes the top-down shooter's content: the character template content/templates/td/soldier.json
(with its camera rig, aim marker and HUD), its grenade, its animator content/animators/td_character.json,
the player and level settings assets, the arena scene content/scenes/TD_Arena.json and the
top-down input names in content/input.json.

The character template's root holds three siblings, so the camera and the aim marker never turn
with the character:
  Character    the player's soldier: body, capsule, animator, audio, controller, inventory, input
               driver, the aiming arm with the weapon hand "WeaponR" and the off hand "WeaponL",
               the HUD canvas (tagged "Canvas"; the inventory takes it off the character)
  PlayerCamera the camera rig: it follows the character; its offset "Offset" sits ActualHeight
               along the rig's +z, which points up and behind, and the camera looks back down at
               the character. The offset's yaw is the view's, which the controls are relative to.
  AimMarker    the mouse or stick aim point on the floor; "AimPoint" above it at chest height is
               what the weapons shoot at, so shots fly level.

Input: the 17 names of a top-down player for player 1 on keyboard and mouse plus gamepad 1, the
same names with 2, 3, 4 appended on gamepads 2 to 4, and "Player1Start" to "Player4Start".

Run from the repository root:  python3 tools/content/make_topdown.py [--check]
"""
import copy
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_io  # noqa: E402

ROOT = Path(__file__).resolve().parents[2] / "content"

NAMES = ["Horizontal", "Vertical", "LookX", "LookY", "FireTrigger", "Reload", "EquipWeapon", "Sprint", "Aim",
         "ChangeWTrigger", "Roll", "Use", "Crouch", "ChangeWeapon", "Throw", "Fire", "Mouse ScrollWheel"]

# Pad buttons (the window's numbering): 0 A, 1 B, 2 X, 3 Y, 4 LB, 5 RB, 6 back, 7 start, 8 left
# stick, 9 right stick, 11 up, 12 down, 13 left, 14 right. Axes: 0/1 left stick, 3/4 right
# stick, 8/9 triggers.
PAD_BUTTONS = {"Reload": 2, "EquipWeapon": 9, "Sprint": 8, "Aim": 4, "ChangeWTrigger": 14, "Roll": 0, "Use": 1,
               "Crouch": 12, "ChangeWeapon": 13, "Throw": 3, "Fire": 5}
KEYS = {"Reload": "r", "EquipWeapon": "h", "Sprint": "left shift", "Aim": "mouse 1", "Roll": "space", "Use": "e",
        "Crouch": "c", "ChangeWeapon": "q", "Throw": "g", "Fire": "mouse 0"}


def pad(n, b):
    return f"joystick {n} button {b}"


def input_entries():
    out = []
    # Player 1: keyboard and mouse, with gamepad 1 beside them. "Horizontal", "Vertical" and
    # "Mouse ScrollWheel" exist already (keys and the left stick, the wheel; input_map keeps the
    # stick to pad 1).
    for name in NAMES:
        if name in ("Horizontal", "Vertical", "Mouse ScrollWheel"):
            continue
        if name == "LookX":
            out.append({"name": name, "type": "joystick", "joystick": 1, "axis": 3, "dead": 0.19})
        elif name == "LookY":
            out.append({"name": name, "type": "joystick", "joystick": 1, "axis": 4, "dead": 0.19, "invert": True})
        elif name == "FireTrigger":
            out.append({"name": name, "type": "joystick", "joystick": 1, "axis": 9, "dead": 0.05})
        elif name == "ChangeWTrigger":
            out.append({"name": name, "positive": pad(1, PAD_BUTTONS[name]), "altPositive": "tab", "snap": True,
                        "gravity": 1000, "sensitivity": 1000})
        else:
            out.append({"name": name, "positive": KEYS[name], "altPositive": pad(1, PAD_BUTTONS[name]),
                        "gravity": 1000, "sensitivity": 1000, "snap": True})
    # Players 2 to 4: their own pad.
    for n in (2, 3, 4):
        for name in NAMES:
            s = f"{name}{n}"
            if name == "Horizontal":
                out.append({"name": s, "type": "joystick", "joystick": n, "axis": 0, "dead": 0.19})
            elif name == "Vertical":
                out.append({"name": s, "type": "joystick", "joystick": n, "axis": 1, "dead": 0.19, "invert": True})
            elif name == "LookX":
                out.append({"name": s, "type": "joystick", "joystick": n, "axis": 3, "dead": 0.19})
            elif name == "LookY":
                out.append({"name": s, "type": "joystick", "joystick": n, "axis": 4, "dead": 0.19, "invert": True})
            elif name == "FireTrigger":
                out.append({"name": s, "type": "joystick", "joystick": n, "axis": 9, "dead": 0.05})
            elif name == "Mouse ScrollWheel":
                out.append({"name": s, "positive": pad(n, 11), "gravity": 1000, "sensitivity": 1000, "snap": True})
            else:
                out.append({"name": s, "positive": pad(n, PAD_BUTTONS[name]), "gravity": 1000, "sensitivity": 1000,
                            "snap": True})
    out.append({"name": "Player1Start", "positive": "return", "altPositive": pad(1, 7)})
    for n in (2, 3, 4):
        out.append({"name": f"Player{n}Start", "positive": pad(n, 7)})
    return out


def input_map():
    path = ROOT / "input.json"
    data = json.loads(path.read_text())
    ours = input_entries()
    # Names shared with the first-person map ("Fire2" and "Fire3" are also player 2's and 3's
    # "Fire") keep the first-person entries and gain the pad's beside them; entries already
    # written by this tool are replaced.
    data["axes"] = [e for e in data["axes"] if e not in ours] + ours
    # Player 1's stick is pad 1's: a stick of any pad would let every other player move player 1
    # (and the menus, which read player 1's names).
    for i, e in enumerate(data["axes"]):
        if e["name"] in ("Horizontal", "Vertical") and e.get("type") == "joystick" and not e.get("joystick"):
            pinned = {"name": e["name"], "type": "joystick", "joystick": 1}
            pinned.update({k: v for k, v in e.items() if k not in pinned})
            data["axes"][i] = pinned
    return path, data


def input_text(data):
    lines = [json.dumps(e, ensure_ascii=False) for e in data["axes"]]
    return '{\n  "axes": [\n    ' + ",\n    ".join(lines) + "\n  ]\n}\n"


# ---- the character -----------------------------------------------------------------------------

def r3(v):
    return [round(x, 4) for x in v]


def mesh(name, pos, scale, color, shape="Box", rot=None, layer=None):
    e = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": shape, "colors": {"_Color": color}}]}
    if rot:
        e["rotation"] = rot
    if layer:
        e["layer"] = layer
    return e


def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(name, r, s, size=24, color=(1, 1, 1, 1), align="MiddleLeft", active=True):
    e = {"name": name, "components": [r, {"type": "Text", "text": s, "fontSize": size, "alignment": align,
                                          "color": list(color), "raycastTarget": False}]}
    if not active:
        e["active"] = False
    return e


def image(name, r, color, children=(), **fields):
    img = {"type": "Image", "color": list(color), "raycastTarget": False}
    img.update(fields)
    return {"name": name, "components": [r, img], "children": list(children)}


def hud():
    bl = ((0, 0), (0, 0))
    panel = {"name": "Panel", "components": [rect(*bl, (24, 24), (300, 150), (0, 0))], "children": [
        image("HealthBack", rect(*bl, (0, 112), (300, 22), (0, 0)), (0.1, 0.1, 0.1, 0.7), [
            image("Health", rect((0, 0), (1, 1), (0, 0), (0, 0), (0, 0.5)), (0.85, 0.15, 0.15, 1))]),
        image("StaminaBack", rect(*bl, (0, 96), (300, 10), (0, 0)), (0.1, 0.1, 0.1, 0.7), [
            image("Stamina", rect((0, 0), (1, 1), (0, 0), (0, 0), (0, 0.5)), (0.95, 0.8, 0.2, 1))]),
        image("ColorBar", rect(*bl, (0, 0), (6, 86), (0, 0)), (1, 1, 1, 1)),
        {"name": "WeaponBox", "components": [rect(*bl, (14, 40), (120, 46), (0, 0))], "children": [
            image("WeaponPicture", rect((0, 0), (1, 1), (0, 0), (0, 0)), (1, 1, 1, 0.15), [
                text("Label", rect((0, 0), (1, 1), (0, 0), (0, 0)), "", 22, align="MiddleCenter")])]},
        image("BulletsBar", rect(*bl, (14, 30), (240, 6), (0, 0)), (1, 0.85, 0.4, 1), imageType="Filled"),
        text("Bullets", rect(*bl, (140, 40), (56, 46), (0, 0)), "0", 34),
        text("Clips", rect(*bl, (198, 40), (46, 46), (0, 0)), "0", 24, (0.8, 0.8, 0.8, 1)),
        text("Grenades", rect(*bl, (246, 40), (54, 46), (0, 0)), "0", 24, (0.6, 0.9, 0.5, 1)),
        {"name": "QuickReload", "components": [rect(*bl, (14, 4), (240, 16), (0, 0))], "children": [
            image("Zone", rect((0, 0), (0, 1), (0, 0), (24, 0), (0, 0.5)), (0.3, 0.9, 0.3, 0.9)),
            image("Marker", rect((0, 0), (0, 1), (0, 0), (4, 0), (0.5, 0.5)), (1, 1, 1, 1))]},
    ]}
    return {"name": "HUD", "tag": "Canvas",
            "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                            "sortingOrder": 1}],
            "children": [
                {"name": "Overlay", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0))], "children": [
                    image("Damage", rect((0, 0), (1, 1), (0, 0), (0, 0)), (1, 1, 1, 0))]},
                panel,
                text("UseHint", rect((0.5, 0), (0.5, 0), (0, 140), (300, 40)), "Use (E)", 28,
                     align="MiddleCenter", active=False),
            ]}


CHAR_MESHES = ["Body/Torso", "Body/Head", "Body/Helmet", "Body/LegL", "Body/LegR", "Body/Arm/Upper"]


def character():
    uniform, dark, skin = [0.2, 0.32, 0.55, 1], [0.15, 0.16, 0.2, 1], [0.85, 0.68, 0.55, 1]
    body = {"name": "Body", "children": [
        mesh("Torso", (0, 1.15, 0), (0.5, 0.6, 0.3), uniform),
        mesh("Head", (0, 1.62, 0), (0.28, 0.3, 0.28), skin, "Sphere"),
        mesh("Helmet", (0, 1.69, -0.01), (0.31, 0.2, 0.32), uniform, "Sphere"),
        mesh("Visor", (0, 1.64, 0.12), (0.22, 0.07, 0.06), [0.3, 1, 0.6, 1]),
        mesh("LegL", (-0.1, 0.45, 0), (0.16, 0.45, 0.18), dark, "Capsule"),
        mesh("LegR", (0.1, 0.45, 0), (0.16, 0.45, 0.18), dark, "Capsule"),
        # The aiming arm: the inventory turns it towards the aim point. The hand's local turn of
        # (-90, 0, 0) undoes the weapon's own (90, 0, 0), so a weapon in it points forward.
        {"name": "Arm", "position": [0.22, 1.3, 0.05], "children": [
            mesh("Upper", (0, -0.05, 0.2), (0.1, 0.1, 0.4), uniform),
            {"name": "WeaponR", "position": [0, -0.05, 0.42], "rotation": [-90, 0, 0],
             "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0}]}]},
        {"name": "WeaponL", "position": [-0.25, 1.3, 0.2]},
    ]}
    ring = mesh("Ring", (0, 0.02, 0), (1.1, 0.01, 1.1), [1, 1, 1, 0.6], "Cylinder")
    # The objective compass: an arrow on the floor round the character that points at the current
    # goal, with its distance ("12 Mts") at its tip. Shown only while an objective uses it.
    compass = {"name": "Compass", "active": False, "position": [0, 0.06, 0], "children": [
        mesh("Arrow", (0, 0, 1.3), (0.22, 0.02, 0.7), [1, 0.85, 0.2, 0.9]),
        mesh("Tip", (0, 0, 1.75), (0.4, 0.02, 0.2), [1, 0.85, 0.2, 0.9]),
        {"name": "Distance", "position": [0, 0.1, 2.2], "rotation": [90, 0, 0],
         "components": [{"type": "TextMesh", "text": "", "characterSize": 0.05, "fontSize": 40,
                         "color": [1, 0.9, 0.4, 1]}]}]}
    inventory = {
        "type": "KvTopDownCharInventory", "characterName": "Soldier", "Health": 100,
        "Stamina": 1, "StaminaRecoverSpeed": 0.25,
        "playerWeaponLimit": 2,
        # The HUD of a couch match: side by side under one camera, or in the player's quarter or
        # half of a 1280 x 720 canvas in split screen.
        "multiplayerHUDOffset": 310, "splitOff": [640, 360], "splitScaleFactor": 0.75,
        # Taken in this order: the rifle, taken last, is in the hands at the start.
        "InitialWeapons": ["template:kit/weapons/pistol", "template:kit/weapons/rifle"],
        "WeaponListObject": "asset:kit_weapon_list",
        "WeaponR": "Character/Body/Arm/WeaponR", "WeaponL": "Character/Body/WeaponL",
        "aimingIK": True, "useArmIK": False,
        "grenadesPrefab": "template:td/grenade", "grenadesCount": 3, "maxGrenades": 10,
        "AimTarget": "AimMarker/AimPoint",
        "MeshRenderers": [f"Character/{p}#MeshRenderer" for p in CHAR_MESHES],
        "damageSplatVFX": "template:enemy/blood_splatter",
        "deathVFX": "template:enemy/blood_pool",
        "explosiveDeathVFX": "template:enemy/exploded_body",
        "Footsteps": ["footstep_1", "footstep_2", "footstep_3", "footstep_4"],
        "HUDHealthBar": "Character/HUD/Panel/HealthBack/Health",
        "HUDStaminaBar": "Character/HUD/Panel/StaminaBack/Stamina",
        "HUDDamageFullScreen": "Character/HUD/Overlay/Damage",
        "HUDWeaponPicture": "Character/HUD/Panel/WeaponBox/WeaponPicture",
        "HUDWeaponBullets": "Character/HUD/Panel/Bullets",
        "HUDWeaponBulletsBar": "Character/HUD/Panel/BulletsBar",
        "HUDWeaponClips": "Character/HUD/Panel/Clips",
        "HUDUseHelper": "Character/HUD/UseHint",
        "HUDColorBar": "Character/HUD/Panel/ColorBar",
        "HUDGrenadesCount": "Character/HUD/Panel/Grenades",
        "quickReloadPanel": "Character/HUD/Panel/QuickReload",
        "quickReloadMarker": "Character/HUD/Panel/QuickReload/Marker",
        "quickReloadZone": "Character/HUD/Panel/QuickReload/Zone",
        "Compass": "Character/Compass", "CompassDistance": "Character/Compass/Distance#TextMesh",
    }
    controller = {
        "type": "KvTopDownCharController", "playerSettings": "asset:td_player_settings",
        "playerSelection": "Character/Ring#MeshRenderer",
        # Moved by translation: these are a soldier's run, walk-while-aiming, sprint and crouch.
        "useRootMotion": False, "PlayerRunSpeed": 4.5, "PlayerAimSpeed": 3, "PlayerSprintSpeed": 7,
        "PlayerCrouchSpeed": 2, "RunRotationSpeed": 100, "AimingRotationSpeed": 20,
        "evadeAction": 1, "RollStaminaUse": 0.5, "SprintStaminaUse": 0.25,
        "JoystickEnabled": False,
        "AimTargetVisual": "AimMarker", "AimFinalPos": "AimMarker/AimPoint",
        "CamScript": "PlayerCamera#KvTopDownCamera",
    }
    char = {"name": "Character", "tag": "Player", "layer": "PlayerCharacter",
            "components": [
                {"type": "Rigidbody", "mass": 70, "drag": 0, "angularDrag": 0.05},
                {"type": "CapsuleCollider", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.35, "friction": 0},
                {"type": "Animator", "controller": "td_character", "applyRootMotion": False},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
                inventory, controller, {"type": "KvTopDownPlayerInput"}],
            "children": [body, ring, compass, hud()]}
    rig = {"name": "PlayerCamera", "rotation": [-55, 180, 0],
           "components": [{"type": "KvTopDownCamera", "TargetToFollow": "Character", "CameraOffset": "PlayerCamera/Offset",
                           "FollowSpeed": 6, "TargetHeight": 24, "targetHeightOffset": 0, "ActualHeight": 24,
                           "HeightSpeed": 2}],
           "children": [{"name": "Offset", "position": [0, 0, 24], "rotation": [0, 180, 0], "children": [
               {"name": "Camera", "tag": "MainCamera",
                "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 300,
                                "clearFlags": "SolidColor", "backgroundColor": [0.12, 0.13, 0.16, 1]},
                               {"type": "AudioListener"}]}]}]}
    marker = {"name": "AimMarker", "children": [
        mesh("Mark", (0, 0.03, 0), (0.5, 0.01, 0.5), [1, 0.3, 0.2, 0.8], "Cylinder"),
        {"name": "AimPoint", "position": [0, 1.2, 0]}]}
    return {"name": "TDSoldier", "children": [char, rig, marker]}


def game_over():
    return {"name": "TDGameOver", "children": [{
        "name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                           "matchWidthOrHeight": 0.5, "sortingOrder": 5}],
        "children": [
            image("Shade", rect((0, 0), (1, 1), (0, 0), (0, 0)), (0, 0, 0, 0.45)),
            text("Title", rect((0.5, 0.5), (0.5, 0.5), (0, 40), (800, 90)), "YOU DIED", 72, (1, 0.3, 0.25, 1),
                 "MiddleCenter"),
            text("Hint", rect((0.5, 0.5), (0.5, 0.5), (0, -40), (800, 50)), "Press Enter or Start to try again",
                 30, align="MiddleCenter")]}]}


def grenade():
    g = json.loads((ROOT / "templates" / "kit" / "grenade.json").read_text())
    g = copy.deepcopy(g)
    g["name"] = "TDGrenade"
    # Thrown with the kit's throw force (a push over one physics step, capped per component):
    # at this weight and speed a throw at an aim point 20 units off lands close to it.
    for c in g["components"]:
        if c["type"] == "Rigidbody":
            c["mass"] = 3.5
        if c["type"] == "KvBullet":
            c["BulletSpeed"] = 70
    return g


# ---- the animator ------------------------------------------------------------------------------

def animator():
    def rot(target, keys):
        return {"target": target, "property": "rotation", "keys": keys}

    def pos(target, keys):
        return {"target": target, "property": "position", "keys": keys}

    params = [{"name": n, "type": "float"} for n in ("Speed", "X", "Y")]
    params += [{"name": n, "type": "bool"} for n in ("Aiming", "Armed", "Reloading", "Crouch", "OnGround")]
    params += [{"name": n, "type": "trigger"} for n in ("Roll", "Jump", "Throw", "MeleeAttack", "Pickup", "Use",
                                                       "StopUse", "GameOver")]
    walk = [pos("Body", [[0, [0, 0, 0]], [0.25, [0, 0.05, 0]], [0.5, [0, 0, 0]], [0.75, [0, 0.05, 0]],
                         [1, [0, 0, 0]]]),
            rot("Body/LegL", [[0, [25, 0, 0]], [0.5, [-25, 0, 0]], [1, [25, 0, 0]]]),
            rot("Body/LegR", [[0, [-25, 0, 0]], [0.5, [25, 0, 0]], [1, [-25, 0, 0]]])]
    steps = [{"time": 0.25, "method": "FootStep"}, {"time": 0.75, "method": "FootStep"}]
    states = [
        {"name": "Grounded", "length": 2, "loop": True,
         "motion": [pos("Body", [[0, [0, 0, 0]], [0.5, [0, -0.01, 0]], [1, [0, 0, 0]]])]},
        {"name": "Run", "length": 0.7, "loop": True, "motion": walk, "events": steps},
        {"name": "Sprint", "length": 0.5, "loop": True,
         "motion": walk + [rot("Body/Torso", [[0, [10, 0, 0]], [1, [10, 0, 0]]])], "events": steps},
        {"name": "Aiming", "length": 1, "loop": True},
        {"name": "Grounded_Armed_Crouch", "length": 1, "loop": True,
         "motion": [pos("Body", [[0, [0, -0.45, 0]], [1, [0, -0.45, 0]]])]},
        {"name": "Roll", "length": 0.6, "rootMotion": {"velocity": [0, 0, 7]},
         "motion": [rot("Body", [[0, [0, 0, 0]], [1, [360, 0, 0]]])],
         "events": [{"time": 0.97, "method": "EndRoll"}]},
        {"name": "Jump", "length": 0.5, "events": [{"time": 0.97, "method": "EndRoll"}]},
        {"name": "JumpEnd", "length": 0.2},
        {"name": "Throw", "length": 0.7,
         "motion": [rot("Body/Torso", [[0, [0, 0, 0]], [0.4, [-15, 20, 0]], [1, [0, 0, 0]]])],
         "events": [{"time": 0.45, "method": "ThrowG"}, {"time": 0.97, "method": "EndThrow"}]},
        {"name": "Melee", "length": 0.6, "motion": [rot("Body/Arm", [[0, [0, 0, 0]], [0.4, [20, -40, 0]],
                                                                     [1, [0, 0, 0]]])],
         "events": [{"time": 0.45, "method": "MeleeEvent"}, {"time": 0.97, "method": "EndMelee"}]},
        {"name": "Pickup", "length": 0.6, "motion": [pos("Body", [[0, [0, 0, 0]], [0.5, [0, -0.4, 0]],
                                                                   [1, [0, 0, 0]]])],
         "events": [{"time": 0.97, "method": "EndPickup"}]},
        {"name": "Use", "length": 1, "loop": True},
        {"name": "GameOver", "length": 1, "motion": [rot("Body", [[0, [0, 0, 0]], [1, [80, 0, 0]]])]},
    ]
    transitions = [
        {"from": "Grounded", "to": "Run", "conditions": ["Speed > 0.1"], "duration": 0.15},
        {"from": "Run", "to": "Grounded", "conditions": ["Speed < 0.1"], "duration": 0.15},
        {"from": "Run", "to": "Sprint", "conditions": ["Speed > 1.5"], "duration": 0.15},
        {"from": "Sprint", "to": "Run", "conditions": ["Speed < 1.5"], "duration": 0.15},
        {"from": "Grounded", "to": "Aiming", "conditions": ["Aiming"], "duration": 0.1},
        {"from": "Aiming", "to": "Grounded", "conditions": ["!Aiming"], "duration": 0.1},
        {"from": "Grounded", "to": "Grounded_Armed_Crouch", "conditions": ["Crouch"], "duration": 0.1},
        {"from": "Run", "to": "Grounded_Armed_Crouch", "conditions": ["Crouch"], "duration": 0.1},
        {"from": "Aiming", "to": "Grounded_Armed_Crouch", "conditions": ["Crouch"], "duration": 0.1},
        {"from": "Grounded_Armed_Crouch", "to": "Grounded", "conditions": ["!Crouch"], "duration": 0.1},
        {"from": "Roll", "to": "Grounded", "exitTime": 1, "duration": 0.1},
        {"from": "Jump", "to": "JumpEnd", "exitTime": 1},
        {"from": "JumpEnd", "to": "Grounded", "exitTime": 1, "duration": 0.1},
        {"from": "Throw", "to": "Grounded", "exitTime": 1, "duration": 0.1},
        {"from": "Melee", "to": "Grounded", "exitTime": 1, "duration": 0.1},
        {"from": "Pickup", "to": "Grounded", "exitTime": 1, "duration": 0.1},
        {"from": "Use", "to": "Grounded", "conditions": ["StopUse"], "duration": 0.1},
    ]
    any_state = [
        {"to": "GameOver", "conditions": ["GameOver"]},
        {"to": "Roll", "conditions": ["Roll"], "duration": 0.05},
        {"to": "Jump", "conditions": ["Jump"], "duration": 0.05},
        {"to": "Throw", "conditions": ["Throw"], "duration": 0.05},
        {"to": "Melee", "conditions": ["MeleeAttack"], "duration": 0.05},
        {"to": "Pickup", "conditions": ["Pickup"], "duration": 0.05},
        {"to": "Use", "conditions": ["Use"], "duration": 0.05},
    ]
    hold = lambda name: {"name": name, "weight": 0, "defaultState": "Hold", "ikPass": name == "PartialActions",
                         "states": [{"name": "Hold", "length": 1, "loop": True}]}
    return {"parameters": params,
            "layers": [{"name": "Base", "defaultState": "Grounded", "states": states, "transitions": transitions,
                        "anyState": any_state}] + [hold(n) for n in ("PistolLyr", "PistolActions", "RifleActions",
                                                                     "PartialActions")]}


# ---- assets and the arena ----------------------------------------------------------------------

def player_settings():
    return {"type": "KvPlayerSettings", "playerCtrlMap": NAMES, "useLives": True, "livesPerPlayer": 3,
            # The characters stay out: the character template points back at these settings, and
            # an asset may not reach itself. The selection screen fills them at run time; until
            # then the game setup spawns its own templates.
            "TypeSelected": 0, "playersInGame": [True, False, False, False],
            "finalPlayerCount": 1,
            # A pickup in reach shows its name above it.
            "showPickupText": True,
            "playerColor": [[0.2, 0.6, 1, 1], [1, 0.3, 0.3, 1], [0.3, 1, 0.4, 1], [1, 0.85, 0.2, 1]],
            "teamColor": [[1, 0.25, 0.25, 1], [0.25, 0.45, 1, 1]],
            # The selection screen's labels stand over a grey floor: light enough to read there.
            "UnselectedTextColor": [0.78, 0.82, 1, 1], "SelectedTextColor": [0.45, 1, 0.45, 1]}


def level_settings():
    # The first single-player and co-op scenes are read from here by the selection screen; the
    # campaign's scenes come from tools/content/make_campaign.py.
    return {"type": "KvLevelSettings", "availableSinglePlayerLevels": ["TD_Level1", "TD_Level2"],
            "availableCoopLevels": ["TD_Coop1"], "availableMultiplayerLevels": ["TD_DeathMatch"],
            "availableSurvivalLevels": ["SurvivalArena"], "availableTeamDeathMatchLevels": ["TD_TeamDeathMatch"],
            "availableTowerDefenseLevels": ["TD_TowerDefence"]}


def box(name, pos, size, color, layer="Level", rot=None):
    e = {"name": name, "layer": layer, "position": r3(pos),
         "components": [{"type": "BoxCollider", "size": r3(size)}],
         "children": [mesh("Mesh", (0, 0, 0), size, color)]}
    if rot:
        e["rotation"] = rot
    return e


ARENA = 40  # side of the floor


def arena():
    wall, cover, beam = [0.45, 0.45, 0.5, 1], [0.55, 0.45, 0.3, 1], [0.7, 0.25, 0.2, 1]
    h = ARENA / 2
    parts = [
        {"name": "Ground", "layer": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [ARENA + 2, 1, ARENA + 2]}],
         "children": [mesh("Mesh", (0, 0, 0), (ARENA + 2, 1, ARENA + 2), [0.28, 0.3, 0.27, 1])]},
        box("WallN", (0, 1.25, h + 0.5), (ARENA + 2, 2.5, 1), wall),
        box("WallS", (0, 1.25, -h - 0.5), (ARENA + 2, 2.5, 1), wall),
        box("WallE", (h + 0.5, 1.25, 0), (1, 2.5, ARENA), wall),
        box("WallW", (-h - 0.5, 1.25, 0), (1, 2.5, ARENA), wall),
        # Cover to hide behind, low enough to shoot over.
        box("Cover1", (-6, 0.6, 4), (3, 1.2, 0.8), cover),
        box("Cover2", (6, 0.6, 6), (3, 1.2, 0.8), cover),
        box("Cover3", (0, 0.6, 10), (4, 1.2, 0.8), cover),
        box("Cover4", (-10, 0.6, 12), (0.8, 1.2, 3), cover),
        box("Cover5", (10, 0.6, 13), (0.8, 1.2, 3), cover),
        # A low passage: a roof 1.3 above the floor on two side walls. A standing soldier does
        # not fit under it, a crouching one does (and stays crouched until he is out).
        box("LowRoof", (-13, 1.45, -8), (3.4, 0.3, 3), beam),
        box("LowSideL", (-14.5, 0.65, -8), (0.4, 1.3, 3), wall),
        box("LowSideR", (-11.5, 0.65, -8), (0.4, 1.3, 3), wall),
    ]
    return {"name": "Arena", "components": [
        {"type": "NavMeshSurface", "agentRadius": 0.35, "agentHeight": 1.8, "cellSize": 0.2, "cellHeight": 0.1},
        {"type": "KvNavSurfaceBaker"}], "children": parts}


def scene():
    soldiers = [("rifleman", "Rifleman1", (-8, 0, 16), 180), ("guard", "Guard1", (0, 0, 12), 180),
                ("rifleman", "Rifleman2", (9, 0, 16), 200), ("guard", "Guard2", (12, 0, 10), 220)]
    entities = [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.95, 0.88, 1], "intensity": 1.0}]},
        arena(),
        # The mouse ray's plane (layer 3): a trigger, so nothing walks on it or bumps into it.
        {"name": "AimPlane", "layer": "AimPlane", "position": [0, -0.05, 0],
         "components": [{"type": "BoxCollider", "size": [ARENA * 4, 0.1, ARENA * 4], "isTrigger": True}]},
        {"name": "SpawnPoints", "children": [{"name": "P1", "position": [0, 0.05, -14]},
                                             {"name": "P2", "position": [2, 0.05, -14]},
                                             {"name": "P3", "position": [-2, 0.05, -14]},
                                             {"name": "P4", "position": [4, 0.05, -14]}]},
        {"name": "GameSetup", "components": [{
            "type": "KvGameSetup", "mode": 0, "actualPlayerCount": 1,
            "playersPrefabs": ["template:td/soldier"],
            "playersSpawnPos": ["SpawnPoints/P1", "SpawnPoints/P2", "SpawnPoints/P3", "SpawnPoints/P4"],
            "playersSettings": "asset:td_player_settings", "playerSettings": "asset:td_player_settings",
            "levelSettings": "asset:td_level_settings", "weaponList": "asset:kit_weapon_list",
            "GameOverUI": "template:td/game_over"}]},
        {"name": "VFXBloodParent"},
        {"name": "Enemies", "children": [
            {"template": f"enemy/{kind}", "name": name, "position": list(p), "rotation": [0, yaw, 0]}
            for kind, name, p, yaw in soldiers]},
    ]
    return {"environment": {"ambient": [0.42, 0.42, 0.48]}, "entities": entities}


def outputs():
    files = {
        ROOT / "templates" / "td" / "soldier.json": character(),
        ROOT / "templates" / "td" / "grenade.json": grenade(),
        ROOT / "templates" / "td" / "game_over.json": game_over(),
        ROOT / "animators" / "td_character.json": animator(),
        ROOT / "assets" / "td_player_settings.json": player_settings(),
        ROOT / "assets" / "td_level_settings.json": level_settings(),
        ROOT / "scenes" / "TD_Arena.json": scene(),
    }
    path, data = input_map()
    files[path] = data
    layers_path = ROOT / "layers.json"
    layers = json.loads(layers_path.read_text())
    layers["layers"]["3"] = "AimPlane"
    layers["layers"] = dict(sorted(layers["layers"].items(), key=lambda kv: int(kv[0])))
    files[layers_path] = layers
    build_path = ROOT / "scenes" / "build.json"
    build = json.loads(build_path.read_text())
    if "TD_Arena" not in build["scenes"]:
        build["scenes"].append("TD_Arena")
    files[build_path] = build
    return files


def file_text(path, data):
    if path.name == "input.json":
        return input_text(data)
    if path.name == "layers.json":
        return json.dumps(data, indent=2) + "\n"
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def main():
    texts = {path: file_text(path, data) for path, data in outputs().items()}
    return content_io.write_or_check(texts, ROOT, "make_topdown.py")

if __name__ == "__main__":
    sys.exit(main())
