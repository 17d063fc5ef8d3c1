#pragma once
// Team numbers: kit bullets, beams and blasts hurt only a target of another team.
namespace game::teams {
inline constexpr int Players = 0;  // player characters and friendly fighters
inline constexpr int Enemies = 1;  // the enemy default
inline constexpr int Neither = 3;  // destroyable props; turrets that attack everyone
}  // namespace game::teams
