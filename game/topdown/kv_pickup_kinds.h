#pragma once
// The five kinds of pickup: ammunition for the active weapon, grenades, a health pack, a key and
// a weapon. Each says what its label reads and what taking it hands to the inventory.
#include "game/topdown/kv_pickup_object.h"

namespace game {

class KvPickupAmmo : public KvPickupObject {
public:
    // The share of a weapon's spare magazines the pickup holds: all of them, a half or a quarter.
    enum Ammo : int { Small = 4, Medium = 2, Full = 1 };
    Ammo LoadType = Full;
    void SetName() override;

protected:
    bool Give(KvTopDownCharInventory& inventory, int activeWeapon) override;
};

class KvPickupGrenades : public KvPickupObject {
public:
    int quantity = 1;
    void SetName() override;

protected:
    bool Give(KvTopDownCharInventory& inventory, int activeWeapon) override;
};

class KvPickupHealth : public KvPickupObject {
public:
    void SetName() override;

protected:
    bool Give(KvTopDownCharInventory& inventory, int activeWeapon) override;
};

class KvPickupKey : public KvPickupObject {
public:
    enum Key : int { Blue = 0, Yellow = 1, Red = 2, Full = 3 };
    Key KeyType = Blue;
    void SetName() override;

protected:
    bool Give(KvTopDownCharInventory& inventory, int activeWeapon) override;
};

class KvPickupWeapon : public KvPickupObject {
public:
    enum Weapons : int {
        Pistol = 0,
        Rifle = 1,
        Shotgun = 2,
        RocketLauncher = 3,
        Melee = 4,
        Laser = 5,
        FireThrower = 6,
        IceThrower = 7
    };
    Weapons WeaponType = Pistol;
    void SetName() override;

protected:
    bool Give(KvTopDownCharInventory& inventory, int activeWeapon) override;
};

}  // namespace game
