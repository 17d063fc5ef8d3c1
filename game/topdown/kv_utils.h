#pragma once
// Two helpers shared by the top-down modes: the input names one player reads, and the
// minutes-and-seconds text of a timer.
#include <string>
#include <vector>

namespace game {

class KvPlayerSettings;
}  // namespace game

namespace rs {
class Input;
}

namespace game {

class KvUtils {
public:
    // Player 1 reads the settings' own names; players 2 to 4 read each name with their number
    // appended ("Horizontal2"). The result is always a copy of the settings' list length, so a
    // caller may change it without touching the shared asset. Without settings the caller's
    // names are returned as they are.
    static std::vector<std::string> SetMultiplayerInputs(int playerNmb,
                                                         const KvPlayerSettings* playerSettings,
                                                         const std::vector<std::string>& playerCtrlMap);
    // "MM:SS", each part at least two digits: 125.7 gives "02:05". Negative and non-finite times
    // read as 0.
    static std::string floatToTimerString(float timer);
    // The names of `names` that the input map does not define (an unknown name reads 0).
    static std::vector<std::string> MissingInputs(const rs::Input& input,
                                                  const std::vector<std::string>& names);
};

}  // namespace game
