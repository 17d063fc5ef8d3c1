#pragma once
// Every key the game keeps in stored settings (all ints). A character's unlock key is the name of
// its entity in upper case and so has no constant here.
namespace game::keys {
inline constexpr const char* Level = "Level";                               // next level, 0-based; default 0
inline constexpr const char* Player = "Player";                             // selected character; default 0
inline constexpr const char* CurrentCharacter = "TOVEK_CURRENT_CHARACTER";  // same selection; default 0
inline constexpr const char* Coins = "COINS";                               // coin balance; default 0
inline constexpr const char* MutePreference = "MutePreference";             // 1 muted; default 0
inline constexpr const char* MusicPreference = "MusicPreference";           // 1 on; default 1
}  // namespace game::keys
