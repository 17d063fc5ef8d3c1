/*
 * Derives a player's input names, lists those the input map lacks and formats a timer, all as
 * functions without state.
 */
#include "game/topdown/kv_utils.h"

#include <cmath>
#include <cstdio>

#include "game/topdown/kv_player_settings.h"
#include "platform/input/input.h"

namespace game {

std::vector<std::string> KvUtils::SetMultiplayerInputs(int playerNmb, const KvPlayerSettings* playerSettings,
                                                       const std::vector<std::string>& playerCtrlMap) {
    if (!playerSettings) return playerCtrlMap;
    std::vector<std::string> names = playerSettings->playerCtrlMap;
    // Numbers below 2, zero and negatives included, keep the plain names.
    if (playerNmb >= 2)
        for (std::string& n : names) n += std::to_string(playerNmb);
    return names;
}

std::string KvUtils::floatToTimerString(float timer) {
    if (!std::isfinite(timer) || timer < 0) timer = 0;
    // Both parts round down, so 59.9 gives "00:59" and never "00:60". Minutes are not wrapped into
    // hours: 6000 gives "100:00".
    const long long minutes = static_cast<long long>(std::floor(timer / 60.0f));
    const long long seconds = static_cast<long long>(std::floor(std::fmod(timer, 60.0f)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, seconds);
    return buf;
}

std::vector<std::string> KvUtils::MissingInputs(const rs::Input& input,
                                                const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    // Empty names are skipped, not reported.
    for (const std::string& n : names)
        if (!n.empty() && !input.hasAxis(n)) missing.push_back(n);
    return missing;
}

}  // namespace game
