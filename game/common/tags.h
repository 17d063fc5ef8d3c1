/*
 * Holds the tag texts as compile-time constants, so a misspelt tag in code fails to build, while a
 * misspelt one in content goes unnoticed by the compiler.
 */
#pragma once
// Entity tags shared by the content and the code.
namespace game::tags {
// Same text as keys::Player, a settings key; both are plain strings, so swapping them compiles.
inline constexpr const char* Player = "Player";
inline constexpr const char* Enemy = "Enemy";
inline constexpr const char* AIPlayer = "AIPlayer";
inline constexpr const char* Untagged = "Untagged";
inline constexpr const char* Noise = "Noise";
inline constexpr const char* Destroyable = "Destroyable";
inline constexpr const char* Glass = "Glass";
inline constexpr const char* Bullets = "Bullets";
inline constexpr const char* MainCamera = "MainCamera";
// Same text as layers::Blood, but a tag, not a physics layer.
inline constexpr const char* Blood = "Blood";
inline constexpr const char* Metal = "Metal";
inline constexpr const char* Dirt = "Dirt";
inline constexpr const char* Concrete = "Concrete";
inline constexpr const char* Target = "Target";
inline constexpr const char* ExplosiveBarrel = "ExplosiveBarrel";
inline constexpr const char* GasTank = "GasTank";
inline constexpr const char* EnvZone = "EnvZone";
inline constexpr const char* Pickup = "Pickup";
inline constexpr const char* Usable = "Usable";
inline constexpr const char* Canvas = "Canvas";
}  // namespace game::tags
