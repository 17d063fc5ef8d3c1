#pragma once
// Scenes of the helicopter game, loaded by name.
namespace game::scenes {
inline constexpr const char* Menu = "Menu";
inline constexpr const char* Game = "Game";
inline constexpr const char* GameWin = "GameWin";
inline constexpr const char* GameOver = "GameOver";
inline constexpr const char* Shop = "Shop";
}  // namespace game::scenes
