#pragma once
// The four nested records of the gun family (attachment renderers, templates, spawn points and
// sound clips). Every gun of the family keeps the same four records; a gun that has no use for
// one of the members simply leaves it empty. In scene data a record is an object of its members:
//
//     "Prefabs": {"bulletPrefab": "template:fp/bullet", "casingPrefab": "template:fp/casing"}
//
// `bulletSpawnPoint` is a list for the pump shotgun (one pellet per point); the other guns write a
// single reference there, which reads as a list of one.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/entity.h"
#include "platform/core/reflect.h"
#include "platform/rendering/rendering.h"

namespace game {

struct weaponAttachmentRenderers {
    rs::Ref<rs::MeshRenderer> scope1Renderer, scope2Renderer, scope3Renderer, scope4Renderer;
    rs::Ref<rs::MeshRenderer> ironSightsRenderer, silencerRenderer;
    rs::Ref<rs::Entity> scope1RenderMesh, scope2RenderMesh, scope3RenderMesh, scope4RenderMesh;
    rs::Ref<rs::SpriteRenderer> scope1SpriteRenderer, scope2SpriteRenderer, scope3SpriteRenderer,
        scope4SpriteRenderer;

    static auto members() {
        using R = weaponAttachmentRenderers;
        return std::make_tuple(
            std::pair{"scope1Renderer", &R::scope1Renderer}, std::pair{"scope2Renderer", &R::scope2Renderer},
            std::pair{"scope3Renderer", &R::scope3Renderer}, std::pair{"scope4Renderer", &R::scope4Renderer},
            std::pair{"ironSightsRenderer", &R::ironSightsRenderer},
            std::pair{"silencerRenderer", &R::silencerRenderer},
            std::pair{"scope1RenderMesh", &R::scope1RenderMesh},
            std::pair{"scope2RenderMesh", &R::scope2RenderMesh},
            std::pair{"scope3RenderMesh", &R::scope3RenderMesh},
            std::pair{"scope4RenderMesh", &R::scope4RenderMesh},
            std::pair{"scope1SpriteRenderer", &R::scope1SpriteRenderer},
            std::pair{"scope2SpriteRenderer", &R::scope2SpriteRenderer},
            std::pair{"scope3SpriteRenderer", &R::scope3SpriteRenderer},
            std::pair{"scope4SpriteRenderer", &R::scope4SpriteRenderer});
    }
};

struct prefabs {
    rs::Ref<rs::Entity> bulletPrefab, casingPrefab, grenadePrefab, projectilePrefab;

    static auto members() {
        return std::make_tuple(std::pair{"bulletPrefab", &prefabs::bulletPrefab},
                               std::pair{"casingPrefab", &prefabs::casingPrefab},
                               std::pair{"grenadePrefab", &prefabs::grenadePrefab},
                               std::pair{"projectilePrefab", &prefabs::projectilePrefab});
    }
};

struct spawnpoints {
    float casingDelayTimer = 0;
    rs::Ref<rs::Entity> casingSpawnPoint;
    std::vector<rs::Ref<rs::Entity>> bulletSpawnPoint;
    bool useRandomBulletSpawnRotation = false;
    float bulletSpawnPointMinRotation = 0, bulletSpawnPointMaxRotation = 0;
    rs::Ref<rs::Entity> grenadeSpawnPoint;

    rs::Entity* firstBulletSpawnPoint() const {
        return bulletSpawnPoint.empty() ? nullptr : bulletSpawnPoint.front().get();
    }

    static auto members() {
        using S = spawnpoints;
        return std::make_tuple(std::pair{"casingDelayTimer", &S::casingDelayTimer},
                               std::pair{"casingSpawnPoint", &S::casingSpawnPoint},
                               std::pair{"bulletSpawnPoint", &S::bulletSpawnPoint},
                               std::pair{"useRandomBulletSpawnRotation", &S::useRandomBulletSpawnRotation},
                               std::pair{"bulletSpawnPointMinRotation", &S::bulletSpawnPointMinRotation},
                               std::pair{"bulletSpawnPointMaxRotation", &S::bulletSpawnPointMaxRotation},
                               std::pair{"grenadeSpawnPoint", &S::grenadeSpawnPoint});
    }
};

struct soundClips {
    rs::AudioClipRef shootSound, silencerShootSound, takeOutSound, holsterSound, reloadSoundOutOfAmmo,
        reloadSoundAmmoLeft, reloadSound, aimSound;

    static auto members() {
        using S = soundClips;
        return std::make_tuple(
            std::pair{"shootSound", &S::shootSound}, std::pair{"silencerShootSound", &S::silencerShootSound},
            std::pair{"takeOutSound", &S::takeOutSound}, std::pair{"holsterSound", &S::holsterSound},
            std::pair{"reloadSoundOutOfAmmo", &S::reloadSoundOutOfAmmo},
            std::pair{"reloadSoundAmmoLeft", &S::reloadSoundAmmoLeft},
            std::pair{"reloadSound", &S::reloadSound}, std::pair{"aimSound", &S::aimSound});
    }
};

template <class R>
concept GunRecord = requires {
    R::members();
};

}  // namespace game

namespace rs {

// One codec for the four records: read an object member by member (an unknown key is an error
// naming the record's keys), write every member, copy member by member so references inside a
// copied gun point at the copy's own children.
template <game::GunRecord R>
struct FieldCodec<R> {
    static void read(const DataReader& j, R& v, ReadContext& c) {
        if (!j.isObject()) j.expected("an object of named references");
        j.forEachMember([&](const std::string& key, const DataReader& value) {
            bool known = false;
            std::apply([&](auto... m) { ((known = known || readMember(key, value, v, c, m)), ...); },
                       R::members());
            if (!known) value.fail("unknown key (the record has " + keyList() + ")");
        });
    }
    static void write(const R& v, DataWriter& out, WriteContext& c) {
        out.beginObject();
        std::apply(
            [&](auto... m) {
                ((out.key(m.first), FieldCodec<MemberType<decltype(m)>>::write(v.*m.second, out, c)), ...);
            },
            R::members());
        out.endObject();
    }
    static void copy(const R& src, R& dst, CopyContext& c) {
        std::apply(
            [&](auto... m) {
                (FieldCodec<MemberType<decltype(m)>>::copy(src.*m.second, dst.*m.second, c), ...);
            },
            R::members());
    }

private:
    template <class P>
    using MemberType = std::remove_cvref_t<decltype(std::declval<R&>().*(std::declval<P>().second))>;

    template <class P>
    static bool readMember(const std::string& key, const DataReader& value, R& v, ReadContext& c,
                           const P& m) {
        if (key != m.first) return false;
        using F = MemberType<P>;
        if constexpr (std::is_same_v<F, std::vector<Ref<Entity>>>) {
            // A single reference is a list of one.
            if (!value.isList()) {
                Ref<Entity> one;
                FieldCodec<Ref<Entity>>::read(value, one, c);
                v.*m.second = one ? std::vector<Ref<Entity>>{one} : std::vector<Ref<Entity>>{};
                return true;
            }
        }
        FieldCodec<F>::read(value, v.*m.second, c);
        return true;
    }
    static std::string keyList() {
        std::string s;
        std::apply([&](auto... m) { ((s += (s.empty() ? "" : ", ") + std::string(m.first)), ...); },
                   R::members());
        return s;
    }
};

}  // namespace rs
