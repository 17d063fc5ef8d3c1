#pragma once
// Physics layers the code names (content/layers.json gives every layer its number).
namespace game::layers {
inline constexpr const char* PlayerCharacter = "PlayerCharacter";
inline constexpr const char* DeadCharacter = "DeadCharacter";
inline constexpr const char* Weapon = "Weapon";
inline constexpr const char* Blood = "Blood";
inline constexpr const char* Floor = "Floor";
// Layers read by number: enemy sight looks through everything but these three.
inline constexpr int Default = 0;
inline constexpr int SightLevel = 8;
inline constexpr int SightPlayer = 9;
inline constexpr int SightObstacle = 14;
// Blood decals stick to these two.
inline constexpr int DecalDefault = 0;
inline constexpr int DecalLevel = 8;
}  // namespace game::layers
