#!/usr/bin/env python3
"""Writes the combat kit's weapons, bullets and effects: content/templates/kit/*.json and the
weapon list content/assets/kit_weapon_list.json.

One weapon per kind (pistol, rifle, minigun, rocket launcher, melee, laser) for players, and the
soldiers' weapons (enemy_pistol, enemy_rifle, enemy_minigun) tuned for the helicopter levels: a
soldier 10 to 15 units away hits the circling cabin now and then, not every time, at a rate a
player survives for a floor. Every weapon is built from primitives: a body, a barrel, a grip named
"ArmIK" for the off hand, a muzzle ("Muzzle", where bullets and beams start, facing +z) with its
light, and a laser sight.

Bullets carry the tag "Bullets" on the layer "Bullets", fly without gravity, take part in no
contact (they find hits with their look-ahead ray), and leave their trail behind when they end.

Run from the repository root:  python3 tools/content/make_kit_weapons.py [--check]
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_io  # noqa: E402

ROOT = Path(__file__).resolve().parents[2] / "content"
TEMPLATES = ROOT / "templates" / "kit"
ASSETS = ROOT / "assets"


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


def bullet(name, tracer_color, trail_color, trail_width, **fields):
    kv = {"type": "KvBullet", "HitForce": 100,
          "DefaultImpactFX": "template:fp/impact_concrete",
          "DefaultImpactDecal": "template:kit/decal_hole",
          "DetachOnDie": ["Trail"]}
    kv.update(fields)
    return {
        "name": name, "tag": "Bullets", "layer": "Bullets",
        "components": [
            {"type": "Rigidbody", "mass": 0.02, "useGravity": False, "detectCollisions": False},
            {"type": "SphereCollider", "radius": 0.05},
            kv,
        ],
        "children": [
            mesh("Tracer", "Capsule", [0, 0, 0], [0.04, 0.04, 0.22], tracer_color, [90, 0, 0]),
            {"name": "Trail", "components": [
                {"type": "TrailRenderer", "time": 0.12, "minVertexDistance": 0.6,
                 "startWidth": trail_width, "endWidth": 0,
                 "startColor": trail_color, "endColor": trail_color[:3] + [0]}]},
        ],
    }


def effects():
    out = {}
    out["muzzle_flash"] = {"name": "MuzzleFlash", "components": [particles(
        duration=0.05, startLifetime=0.06, startSpeed=1.5, startSize=0.18, endSizeFactor=0.4,
        burstCount=6, maxParticles=12, shapeAngle=18, worldSpace=False,
        startColor=[1, 0.85, 0.45, 1], endColor=[1, 0.5, 0.1, 0])]}
    # A bullet hole and a scorch mark: flat quads that fade out of the scene after a while.
    out["decal_hole"] = {"name": "DecalHole", "children": [
        mesh("Mark", "Quad", [0, 0, 0], [0.12, 0.12, 1], [0.08, 0.08, 0.08, 1], [0, 180, 0])],
        "components": [{"type": "ImpactScript", "despawnTimer": 12}]}
    out["decal_scorch"] = {"name": "DecalScorch", "children": [
        mesh("Mark", "Quad", [0, 0, 0], [1.6, 1.6, 1], [0.05, 0.05, 0.05, 1], [0, 180, 0])],
        "components": [{"type": "ImpactScript", "despawnTimer": 15}]}
    out["blast"] = {"name": "Blast", "components": [
        particles(duration=0.6, startLifetime=0.7, startSpeed=6, startSize=0.6, endSizeFactor=2.5,
                  burstCount=40, maxParticles=40, shapeAngle=90, gravityModifier=-0.1,
                  startColor=[1, 0.7, 0.25, 1], endColor=[0.25, 0.22, 0.2, 0], randomizeLifetime=0.4),
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
        {"type": "ImpactScript", "despawnTimer": 2, "impactSounds": ["explosion_1", "explosion_2"],
         "audioSource": "."}]}
    out["laser_beam"] = {"name": "LaserBeam", "components": [
        {"type": "LineRenderer", "enabled": False, "startWidth": 0.08, "endWidth": 0.05,
         "colors": {"_Color": [1, 1, 1, 1]}, "floats": {"_Tile": 1}},
        {"type": "KvWeaponLaserBeam", "startWidth": 0.12, "endWidth": 0.08,
         "startColor": [1, 0.25, 0.2, 1], "endColor": [1, 0.5, 0.3, 0.8],
         "actualIntensityCurve": {"keys": [[0, 1], [0.2, 0.9], [1, 0]], "tangents": "linear"}}]}
    out["laser_hit"] = {"name": "LaserHit", "components": [particles(
        duration=0.1, startLifetime=0.25, startSpeed=2.5, startSize=0.08, endSizeFactor=0.2,
        burstCount=8, maxParticles=16, shapeAngle=60, gravityModifier=0.5,
        startColor=[1, 0.4, 0.3, 1], endColor=[1, 0.2, 0.1, 0])]}
    # Bullets of every kind.
    out["bullet_pistol"] = bullet("BulletPistol", [1, 0.9, 0.6, 1], [1, 0.85, 0.5, 0.8], 0.03)
    out["bullet_rifle"] = bullet("BulletRifle", [1, 0.85, 0.4, 1], [1, 0.8, 0.4, 0.9], 0.04)
    out["bullet_minigun"] = bullet("BulletMinigun", [1, 0.75, 0.35, 1], [1, 0.7, 0.3, 0.8], 0.035)
    rocket = bullet("Rocket", [0.35, 0.38, 0.3, 1], [0.8, 0.8, 0.8, 0.7], 0.25,
                    RadialDamage=True, DamageRadius=3, RadialForce=600,
                    DefaultImpactFX="template:kit/blast", DefaultImpactDecal="template:kit/decal_scorch")
    rocket["children"][0] = mesh("Body", "Capsule", [0, 0, 0], [0.12, 0.12, 0.5], [0.35, 0.38, 0.3, 1], [90, 0, 0])
    rocket["children"][1]["components"][0].update({"time": 0.6, "minVertexDistance": 0.2})
    out["rocket"] = rocket
    # A hand grenade for the top-down characters: thrown with physics, it bounces on its own layer
    # and blows up on its fuse.
    out["grenade"] = {
        "name": "Grenade", "tag": "Bullets", "layer": "Bullets",
        "components": [
            {"type": "Rigidbody", "mass": 0.4, "drag": 0.2, "angularDrag": 0.5},
            {"type": "SphereCollider", "radius": 0.12, "bounciness": 0.3},
            {"type": "KvBullet", "isGrenade": True, "explodeTimer": 3, "Damage": 60,
             "DamageRadius": 4, "RadialForce": 800, "cameraShakeFactor": 4,
             "DefaultImpactFX": "template:kit/blast", "DefaultImpactDecal": "template:kit/decal_scorch",
             "DetachOnDie": ["Fuse"]}],
        "children": [
            mesh("Body", "Sphere", [0, 0, 0], [0.24, 0.24, 0.24], [0.25, 0.32, 0.2, 1]),
            {"name": "Fuse", "position": [0, 0.12, 0], "components": [
                {"type": "TrailRenderer", "time": 0.3, "minVertexDistance": 0.1, "startWidth": 0.05,
                 "endWidth": 0, "startColor": [1, 0.8, 0.4, 0.8], "endColor": [0.5, 0.5, 0.5, 0]}]},
        ],
    }
    return out


# name: (WeaponName, kind, fields, look)
WEAPONS = {
    "pistol": ("Pistol", 0, dict(
        Bullets=12, Clips=4, ReloadTime=1.2, FireRate=0.3, BulletDamage=15, BulletSpeed=1,
        AccDiv=1, shootingNoise=20, shootShakeFactor=1.5, BulletPrefab="template:kit/bullet_pistol",
        ShootSFX=["shot_pistol"], ReloadSFX="reload_ammo_left", HUDquickReloadTimes=[0.5, 0.7]), "pistol"),
    "rifle": ("Rifle", 1, dict(
        Bullets=30, Clips=3, ReloadTime=1.6, FireRate=0.12, BulletDamage=20, BulletSpeed=1,
        AccDiv=1.5, shootingNoise=25, BulletPrefab="template:kit/bullet_rifle",
        ShootSFX=["shot_rifle"], ReloadSFX="reload_ammo_left", HUDquickReloadTimes=[0.45, 0.65]), "rifle"),
    "minigun": ("Minigun", 2, dict(
        Bullets=100, Clips=2, ReloadTime=3, FireRate=0.06, BulletDamage=10, BulletSpeed=1.1,
        AccDiv=3, shootingNoise=35, shootShakeFactor=1, BulletPrefab="template:kit/bullet_minigun",
        ShootSFX=["shot_rifle", "shot_pistol"], ReloadSFX="reload_out_of_ammo",
        HUDquickReloadTimes=[0.55, 0.7]), "minigun"),
    "rocket_launcher": ("Rocket Launcher", 3, dict(
        Bullets=1, Clips=5, ReloadTime=1.5, FireRate=1.2, BulletDamage=100, BulletSpeed=0.4,
        BulletAccel=0.3, bulletTimeToLive=4, shootingNoise=40, shootShakeFactor=4,
        BulletPrefab="template:kit/rocket", ShootSFX=["shot_launcher"], ReloadSFX="reload_shell",
        HUDquickReloadTimes=[0.4, 0.6]), "launcher"),
    "melee": ("Machete", 4, dict(
        MeleeRadius=1.6, meleeDamage=35, FireRate=0.6, useQuickReload=False, useIK=False,
        ShootSFX=["holster"], ShootFXFLash=None), "blade"),
    "laser": ("Laser", 5, dict(
        Bullets=20, Clips=3, ReloadTime=2, FireRate=0.25, BulletDamage=15, tempModFactor=0.2,
        laserBeamPrefab="template:kit/laser_beam", laserHitVFX="template:kit/laser_hit",
        laserLiveTime=0.3, laserWidthFactor=1, shootingNoise=15, ShootSFX=["shot_silenced"],
        ReloadSFX="reload_shell", HUDquickReloadTimes=[0.5, 0.7]), "laser"),
    # The soldiers' weapons. A soldier fires at FireRate and reloads on its own; AccDiv is the
    # spread in units per 100 of distance and BulletSpeed the flight speed (x 60 units a second),
    # so the cabin moving across the line of fire during the flight is missed as often as hit.
    "enemy_pistol": ("Pistol", 0, dict(
        Bullets=8, Clips=-1, ReloadTime=2.5, FireRate=3.5, BulletDamage=10, BulletSpeed=0.4,
        AccDiv=10, useQuickReload=False, BulletPrefab="template:kit/bullet_pistol",
        ShootSFX=["shot_pistol"], ReloadSFX="reload_ammo_left"), "pistol"),
    "enemy_rifle": ("Rifle", 1, dict(
        Bullets=6, Clips=-1, ReloadTime=2.5, FireRate=3.6, BulletDamage=15, BulletSpeed=0.4,
        AccDiv=11, useQuickReload=False, BulletPrefab="template:kit/bullet_rifle",
        ShootSFX=["shot_rifle"], ReloadSFX="reload_ammo_left"), "rifle"),
    "enemy_minigun": ("Minigun", 2, dict(
        Bullets=8, Clips=-1, ReloadTime=4, FireRate=2.4, BulletDamage=18, BulletSpeed=0.5,
        AccDiv=16, useQuickReload=False, BulletPrefab="template:kit/bullet_minigun",
        ShootSFX=["shot_rifle", "shot_pistol"], ReloadSFX="reload_out_of_ammo"), "minigun"),
}

LOOKS = {
    # body size, barrel length, colour
    "pistol": ([0.06, 0.1, 0.22], 0.12, [0.18, 0.18, 0.2, 1]),
    "rifle": ([0.07, 0.1, 0.6], 0.3, [0.22, 0.24, 0.2, 1]),
    "minigun": ([0.16, 0.16, 0.55], 0.4, [0.3, 0.3, 0.32, 1]),
    "launcher": ([0.16, 0.16, 0.9], 0.0, [0.3, 0.36, 0.26, 1]),
    "blade": ([0.03, 0.08, 0.12], 0.0, [0.2, 0.15, 0.1, 1]),
    "laser": ([0.08, 0.12, 0.45], 0.2, [0.25, 0.3, 0.4, 1]),
}


def weapon(name, kind, fields, look):
    body, barrel, color = LOOKS[look]
    length = body[2]
    tip = length / 2 + barrel
    children = [mesh("Body", "Box", [0, 0, 0], body, color)]
    if barrel > 0:
        children.append(mesh("Barrel", "Cylinder", [0, 0.01, length / 2 + barrel / 2],
                             [0.035, barrel / 2, 0.035], [0.12, 0.12, 0.13, 1], [90, 0, 0]))
    if look == "minigun":
        for i, (x, y) in enumerate([(0.04, 0.04), (-0.04, 0.04), (0.04, -0.02), (-0.04, -0.02)]):
            children.append(mesh(f"Barrel{i + 1}", "Cylinder", [x, y, length / 2 + barrel / 2],
                                 [0.025, barrel / 2, 0.025], [0.12, 0.12, 0.13, 1], [90, 0, 0]))
    if look == "blade":
        children.append(mesh("Blade", "Box", [0, 0, 0.45], [0.015, 0.07, 0.8], [0.75, 0.76, 0.78, 1]))
        tip = 0.7
    children.append(mesh("Grip", "Box", [0, -0.1, -length / 4], [0.05, 0.14, 0.06], [0.1, 0.1, 0.1, 1],
                         [15, 0, 0]))
    # Where the off hand holds the weapon.
    children.append({"name": "ArmIK", "position": [0, -0.03, length / 4 + 0.05], "rotation": [0, 0, 90]})
    children.append({"name": "Muzzle", "position": [0, 0.01, tip + 0.02], "children": [
        {"name": "MuzzleLight", "components": [
            {"type": "Light", "intensity": 0, "range": 4, "color": [1, 0.75, 0.4, 1]},
            {"type": "KvLightAnimator", "initialFactor": 2.5, "Timer": 18}]}]})
    children.append({"name": "LaserSight", "position": [0, 0.01, tip + 2.5],
                     "scale": [0.008, 0.008, 5],
                     "components": [{"type": "MeshRenderer", "mesh": "Box",
                                     "colors": {"_Color": [1, 0.15, 0.1, 0.6]}}]})
    kv = {"type": "KvWeapon", "WeaponName": name, "Type": kind,
          "ShootFXPos": "Muzzle", "ShootFXFLash": "template:kit/muzzle_flash",
          "ShootFXLight": "Muzzle/MuzzleLight#Light", "LaserSight": "LaserSight#MeshRenderer"}
    for k, v in fields.items():
        kv[k] = v
    if kv.get("ShootFXFLash") is None:
        kv.pop("ShootFXFLash")
    # A box round the weapon, ending short of the muzzle, for when it is dropped (a soldier's
    # ragdoll switches it off while the weapon is held).
    reach = tip
    collider = {"type": "BoxCollider", "center": [0, 0, (reach - length / 2) / 2],
                "size": [max(body[0], 0.05), max(body[1], 0.08), reach + length / 2]}
    return {"name": name.replace(" ", ""), "components": [collider, kv], "children": children}


def files():
    out = {f"{k}.json": v for k, v in effects().items()}
    for key, (name, kind, fields, look) in WEAPONS.items():
        out[f"weapons/{key}.json"] = weapon(name, kind, fields, look)
    return out


def weapon_list():
    return {"type": "KvWeaponList", "objectName": "Weapon List",
            "weapons": [f"template:kit/weapons/{k}" for k in
                        ["pistol", "rifle", "minigun", "rocket_launcher", "melee", "laser"]]}


def main():
    outputs = {TEMPLATES / rel: data for rel, data in files().items()}
    outputs[ASSETS / "kit_weapon_list.json"] = weapon_list()
    texts = {path: json.dumps(data, indent=1) + "\n" for path, data in outputs.items()}
    return content_io.write_or_check(texts, ROOT, "make_kit_weapons.py")


if __name__ == "__main__":
    sys.exit(main())
