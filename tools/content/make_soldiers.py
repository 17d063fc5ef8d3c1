#!/usr/bin/env python3
"""Writes the enemy soldiers of the helicopter levels: content/templates/enemy/*.json.

Three kinds share one body made of primitives (legs, torso, head with a visor in the kind's
colour, two-bone arms) on a kinematic body moved by its navigation agent:
  rifleman  patrols a route, dies as a ragdoll
  guard     stands in place behind cover, dies into the death animation
  heavy     slow, more health, a heavier gun, dies as a ragdoll
The weapon is put into the right hand's "Grip" at start; the left hand reaches for the weapon's
"ArmIK" point through the animator's IK pass. Ragdoll kinds carry bone bodies with joints, frozen
until death. Also written: the two soldier guns, the blood splatter, the blood pool and the
blown-apart body.

Run from the repository root:  python3 tools/content/make_soldiers.py [--check]
"""
import json
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parents[2] / "content" / "templates" / "enemy"

# Arms: upper arm 0.36 and forearm 0.34 long, hanging along -y from shoulders 0.38 above the
# torso's centre. The right arm holds the gun: upper arm down, forearm forward, so the hand's -y
# (where a gun placed in it with a local turn of (90, 0, 0) points) is the body's forward.
UPPER, FORE = 0.36, 0.34
SHOULDER_X, SHOULDER_Y = 0.2, 0.38

KINDS = {
    # name: visor, uniform, scale of the body, fields of KvEnemyAI, gun, ragdoll death
    "rifleman": {"visor": [0.2, 0.85, 1.0, 1], "uniform": [0.36, 0.42, 0.26, 1], "bulk": 1.0, "gun": "kit/weapons/enemy_rifle",
                 "ragdoll": True,
                 "ai": {"Health": 100, "normalSpeed": 0.75, "chasingSpeed": 2.0, "aimingSpeed": 0.3}},
    "guard": {"visor": [1.0, 0.6, 0.1, 1], "uniform": [0.3, 0.35, 0.45, 1], "bulk": 1.0, "gun": "kit/weapons/enemy_rifle",
              "ragdoll": False,
              "ai": {"Health": 100, "standInPlace": True, "normalSpeed": 0.75, "chasingSpeed": 2.0,
                     "aimingSpeed": 0.3, "lookAngle": 100}},
    "heavy": {"visor": [1.0, 0.15, 0.15, 1], "uniform": [0.24, 0.24, 0.26, 1], "bulk": 1.25, "gun": "kit/weapons/enemy_minigun",
              "ragdoll": True,
              "ai": {"Health": 250, "normalSpeed": 0.5, "chasingSpeed": 1.2, "aimingSpeed": 0.2, "rotationSpeed": 0.08,
                     "damageThreshold": 80}},
}


def r3(v):
    return [round(x, 4) for x in v]


def mesh(name, pos, scale, color, shape="Box", rot=None):
    e = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": shape, "colors": {"_Color": color}}]}
    if rot:
        e["rotation"] = rot
    return e


def bone(components, ragdoll, collider, joint_to=None, anchor=(0, 0, 0), mass=1.0):
    """A ragdoll bone's components: a frozen body kept out of the physics world and a switched-off
    collider (the ragdoll sets them free at death), plus a joint to its parent bone."""
    if not ragdoll:
        return components
    components.append({"type": "Rigidbody", "enabled": False, "isKinematic": True, "mass": mass})
    collider = dict(collider)
    collider["enabled"] = False
    components.append(collider)
    if joint_to:
        components.append({"type": "CharacterJoint", "connectedBody": f"{joint_to}#Rigidbody", "anchor": r3(anchor),
                           "lowTwistLimit": -20, "highTwistLimit": 40, "swing1Limit": 40, "swing2Limit": 30})
    return components


def arm(side, uniform, skin, ragdoll, holds_gun, bulk):
    sx = (-SHOULDER_X if side == "Left" else SHOULDER_X) * bulk
    upper = f"Body/{side}Arm"
    hand_children = [mesh("Mesh", (0, -0.04, 0), (0.09, 0.09, 0.09), skin, "Sphere")]
    if holds_gun:
        # Moves the gun in toward the body's middle and up a little (the hand's own z is up here).
        hand_children.append({"name": "Grip", "position": [-0.08, 0, 0.1]})
    fore = {"name": f"{side}Forearm", "position": [0, -UPPER, 0],
            "components": bone([], ragdoll, {"type": "CapsuleCollider", "center": [0, -FORE / 2, 0], "radius": 0.05,
                                             "height": FORE}, f"{upper}", (0, 0, 0)),
            "children": [mesh("Mesh", (0, -FORE / 2, 0), (0.08, FORE / 2, 0.08), uniform, "Capsule"),
                         {"name": f"{side}Hand", "position": [0, -FORE, 0], "children": hand_children}]}
    if holds_gun:
        fore["rotation"] = [-90, 0, 0]
    return {"name": f"{side}Arm", "position": r3((sx, SHOULDER_Y, 0)),
            "components": bone([], ragdoll, {"type": "CapsuleCollider", "center": [0, -UPPER / 2, 0], "radius": 0.06,
                                             "height": UPPER}, "Body", (0, 0, 0)),
            "children": [mesh("Mesh", (0, -UPPER / 2, 0), (0.1, UPPER / 2, 0.1), uniform, "Capsule"), fore]}


# The body's visible parts, as paths from the soldier's root.
MESHES = ["Body/Torso", "Body/Belt", "Body/Head/Mesh", "Body/Head/Helmet", "Body/Legs/Left", "Body/Legs/Right",
          "Body/LeftArm/Mesh", "Body/LeftArm/LeftForearm/Mesh", "Body/RightArm/Mesh",
          "Body/RightArm/RightForearm/Mesh"]


def soldier(kind, traits):
    visor, uniform, bulk, ragdoll = traits["visor"], traits["uniform"], traits["bulk"], traits["ragdoll"]
    skin = [0.85, 0.68, 0.55, 1]
    dark = [0.18, 0.18, 0.2, 1]
    head = {"name": "Head", "position": [0, 0.62, 0],
            "components": bone([], ragdoll, {"type": "SphereCollider", "radius": 0.15}, "Body", (0, -0.12, 0), 0.5),
            "children": [mesh("Mesh", (0, 0, 0), (0.28, 0.3, 0.28), skin, "Sphere"),
                         mesh("Helmet", (0, 0.07, -0.01), (0.31, 0.2, 0.32), uniform, "Sphere"),
                         mesh("Visor", (0, 0.02, 0.12), (0.22, 0.07, 0.06), visor)]}
    legs = {"name": "Legs", "position": [0, -0.45, 0],
            "components": bone([], ragdoll, {"type": "CapsuleCollider", "radius": 0.16, "height": 0.9}, "Body",
                               (0, 0.4, 0), 2.0),
            "children": [mesh("Left", (-0.1, 0, 0), (0.16, 0.45, 0.18), dark, "Capsule"),
                         mesh("Right", (0.1, 0, 0), (0.16, 0.45, 0.18), dark, "Capsule")]}
    # Bulk widens the torso and sets the shoulders apart; bones keep a scale of 1 so the gun and
    # the joints are not sheared.
    torso = [0.5 * bulk, 0.6, 0.3 * bulk]
    body = {"name": "Body", "position": [0, 0.9, 0],
            "components": bone([], ragdoll, {"type": "BoxCollider", "center": [0, 0.2, 0], "size": r3(torso)},
                               None, (0, 0, 0), 3.0),
            "children": [mesh("Torso", (0, 0.2, 0), torso, uniform),
                         mesh("Belt", (0, -0.08, 0), (torso[0] - 0.02, 0.08, torso[2]), dark),
                         head, legs,
                         arm("Left", uniform, skin, ragdoll, False, bulk),
                         arm("Right", uniform, skin, ragdoll, True, bulk)]}
    ai = {"type": "KvEnemyAI",
          "eyesAndEarTransform": "Body/Head",
          "WeaponGrip": "Body/RightArm/RightForearm/RightHand/Grip",
          "AssignedWeapon": f"template:{traits['gun']}",
          "useRagdollDeath": ragdoll,
          "randomWaypointAccuracy": 0.4,
          "Footsteps": ["footstep_1", "footstep_2", "footstep_3", "footstep_4"],
          "generalFootStepsVolume": 0.6,
          "damageSplatVFX": "template:enemy/blood_splatter",
          "deathVFX": "template:enemy/blood_pool",
          # The pool lies on the floor the soldier died on, just above its top.
          "deathVFXHeightOffset": 0.01,
          "explosiveDeathVFX": "template:enemy/exploded_body",
          # A push of this many units of impulse away from the killing shot.
          "ragdollForceFactor": 6,
          # What flashes on a hit and shows frost or fire.
          "MeshRenderers": [f"{path}#MeshRenderer" for path in MESHES],
          "DebugText": "DebugText#TextMesh"}
    ai.update(traits["ai"])
    return {"name": kind.capitalize(), "tag": "Enemy", "layer": "Enemy",
            "components": [
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "CharacterController", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.35 * bulk},
                {"type": "NavMeshAgent", "radius": 0.35 * bulk, "height": 1.8, "angularSpeed": 240, "speed": 3},
                {"type": "Animator", "controller": "soldier"},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 40},
                ai],
            "children": [body,
                         {"name": "DebugText", "position": [0, 2.2, 0],
                          "components": [{"type": "TextMesh", "characterSize": 0.03, "fontSize": 32}]}]}


def gun(name, weapon, parts, muzzle_z, armik_z):
    return {"name": name, "components": [
        {"type": "BoxCollider", "center": [0, 0, muzzle_z / 2 - 0.1], "size": [0.08, 0.14, muzzle_z + 0.2]},
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 60},
        dict({"type": "KvWeapon", "ShootFXPos": "Muzzle", "Muzzle": "Muzzle", "Audio": "."}, **weapon)],
            "children": parts + [{"name": "Muzzle", "position": [0, 0.02, muzzle_z]},
                                 {"name": "ArmIK", "position": [0, -0.03, armik_z]}]}


def guns():
    metal, wood = [0.16, 0.16, 0.17, 1], [0.35, 0.24, 0.14, 1]
    rifle = gun("Rifle", {"WeaponName": "Rifle", "Type": 1, "FireRate": 0.7, "Bullets": 30, "ActualBullets": 30,
                          "ReloadTime": 2, "BulletDamage": 10, "AccDiv": 0.04, "ShootSFX": ["shot_rifle"]},
                [mesh("Receiver", (0, 0, 0.06), (0.06, 0.09, 0.34), metal),
                 mesh("Barrel", (0, 0.02, 0.38), (0.03, 0.03, 0.36), metal),
                 mesh("Stock", (0, -0.02, -0.18), (0.05, 0.09, 0.18), wood),
                 mesh("Magazine", (0, -0.09, 0.1), (0.04, 0.1, 0.06), metal)], 0.58, 0.24)
    heavy = gun("HeavyGun", {"WeaponName": "HeavyGun", "Type": 2, "FireRate": 0.3, "Bullets": 80, "ActualBullets": 80,
                             "ReloadTime": 3, "BulletDamage": 12, "AccDiv": 0.07, "ShootSFX": ["shot_rifle"]},
                [mesh("Receiver", (0, 0, 0.04), (0.11, 0.14, 0.4), metal),
                 mesh("Barrels", (0, 0.01, 0.42), (0.08, 0.08, 0.44), metal, "Cylinder", [90, 0, 0]),
                 mesh("Drum", (0.09, -0.06, 0.02), (0.1, 0.14, 0.14), metal, "Cylinder", [0, 0, 90])], 0.66, 0.28)
    return {"rifle": rifle, "heavy_gun": heavy}


def effects():
    blood = [0.42, 0.02, 0.02, 1]
    splatter = {"name": "BloodSplatter", "components": [{"type": "KvBloodSplatter", "splatNumber": 5,
                                                         "directionRandom": 5}],
                "children": [{"name": "Decals", "components": [
                    {"type": "ParticleSystem", "looping": False, "playOnAwake": False, "worldSpace": True,
                     "rateOverTime": 0, "startSpeed": 0, "startLifetime": 30, "startSize": 0.35, "maxParticles": 120,
                     "startColor": blood, "endColor": [0.3, 0.01, 0.01, 1]}]}]}
    pool = {"name": "BloodPool", "children": [
        mesh("Pool", (0, 0.005, 0), (1.0, 0.005, 1.0), [0.32, 0.01, 0.01, 1], "Cylinder"),
        {"name": "Drops", "rotation": [-90, 0, 0], "components": [
            {"type": "ParticleSystem", "looping": False, "playOnAwake": False, "worldSpace": True, "duration": 0.5,
             "rateOverTime": 0, "burstCount": 14, "startSpeed": 1.2, "startLifetime": 0.8, "startSize": 0.05,
             "gravityModifier": 1, "shapeAngle": 40, "startColor": [0.6, 0.03, 0.03, 1],
             "endColor": [0.4, 0, 0, 0]}]}]}
    # The blown-apart body: loose pieces with frozen bodies that the blast sets free.
    uniform, skin, dark = [0.36, 0.42, 0.26, 1], [0.85, 0.68, 0.55, 1], [0.18, 0.18, 0.2, 1]

    # The blast gives every piece the same impulse (20, KvCharacterRagdoll), so the pieces' weight
    # decides how far they fly: at five times a body's own weight, with some air drag, they land a
    # few metres off on the floor the soldier stood on instead of flying off the tower.
    weight, drag = 5.0, 1.0

    def piece(name, pos, size, color, shape, collider, mass=1.0):
        e = mesh(name, pos, (1, 1, 1), color, shape)
        e["children"] = [mesh("Mesh", (0, 0, 0), size, color, shape)]
        del e["scale"]
        e["components"] = [{"type": "Rigidbody", "enabled": False, "isKinematic": True, "mass": mass * weight,
                            "drag": drag, "angularDrag": drag},
                           dict(collider, enabled=False)]
        return e

    body = {"name": "ExplodedBody", "layer": "DeadCharacter",
            "components": [{"type": "KvCharacterRagdoll", "ragdollTimer": 6}],
            "children": [
                piece("Head", (0, 1.52, 0), (0.28, 0.3, 0.28), skin, "Sphere", {"type": "SphereCollider", "radius": 0.14}, 0.5),
                piece("Torso", (0, 1.1, 0), (0.5, 0.6, 0.3), uniform, "Box", {"type": "BoxCollider", "size": [0.5, 0.6, 0.3]}, 3),
                piece("ArmL", (-0.3, 1.1, 0), (0.1, 0.34, 0.1), uniform, "Capsule",
                      {"type": "CapsuleCollider", "radius": 0.06, "height": 0.6}),
                piece("ArmR", (0.3, 1.1, 0), (0.1, 0.34, 0.1), uniform, "Capsule",
                      {"type": "CapsuleCollider", "radius": 0.06, "height": 0.6}),
                piece("LegL", (-0.1, 0.45, 0), (0.16, 0.45, 0.18), dark, "Capsule",
                      {"type": "CapsuleCollider", "radius": 0.09, "height": 0.9}, 1.5),
                piece("LegR", (0.1, 0.45, 0), (0.16, 0.45, 0.18), dark, "Capsule",
                      {"type": "CapsuleCollider", "radius": 0.09, "height": 0.9}, 1.5),
                {"name": "Burst", "position": [0, 1.1, 0], "components": [
                    {"type": "ParticleSystem", "looping": False, "playOnAwake": False, "worldSpace": True,
                     "duration": 0.4, "rateOverTime": 0, "burstCount": 40, "startSpeed": 4, "startLifetime": 1.0,
                     "startSize": 0.08, "gravityModifier": 1, "shapeAngle": 80, "startColor": [0.6, 0.03, 0.03, 1],
                     "endColor": [0.4, 0, 0, 0]}]}]}
    return {"blood_splatter": splatter, "blood_pool": pool, "exploded_body": body}


def all_templates():
    out = {kind: soldier(kind, traits) for kind, traits in KINDS.items()}
    out.update(guns())
    out.update(effects())
    return out


def main():
    check = "--check" in sys.argv
    OUT.mkdir(parents=True, exist_ok=True)
    stale = []
    for name, data in all_templates().items():
        text = json.dumps(data, indent=1) + "\n"
        path = OUT / f"{name}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        else:
            path.write_text(text)
    if stale:
        print("out of date (run tools/content/make_soldiers.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
