#pragma once
// The balance report of an autoplay run (--report FILE): one row per level played, with the
// tower, the character, the result, the time it took, the player's shots and hits, the lives
// lost, the kills and the coins earned. It is how a designer sees which towers a character
// clears and which beat it.
//
// It only watches: the bot plays, the level manager counts, and this component reads the
// guns' magazines, the soldiers' health and the level manager's lives and coins each frame. The
// file is written again after every decided level (a stopped run keeps what it had) and by
// finish() at the end of the run. A name ending in ".json" gets a JSON list of objects, any
// other a CSV table with a header line.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class KvEnemyAI;

class AutoplayReport : public rs::Component {
public:
    struct Level {
        int number = 0;  // 1-based, as the level label shows it
        std::string layout;
        std::string character;
        std::string result = "unfinished";  // "won", "lost" or "unfinished"
        double seconds = 0;                 // game time from the level's start to its result
        int shots = 0;                      // rounds the player's gun fired
        int hits = 0;                       // soldiers wounded (one soldier hurt in a frame is one hit)
        int livesLost = 0;
        int kills = 0;
        int coins = 0;
    };

    std::string path;  // where the report goes
    std::vector<Level> levels;

    void update() override;      // notices a level starting and ending
    void lateUpdate() override;  // reads the frame's shots, hits, lives and coins after every hit
    // Writes the report, with a level still running as "unfinished". False (and one log line)
    // when the file cannot be written.
    bool finish();
    bool write() const;
    std::string text() const;

private:
    void beginLevel();
    void watchLevel();
    void endLevel(const char* result);

    std::string scene_;
    bool inLevel_ = false;
    double levelStart_ = 0;
    int lastAmmo_ = -1;
    std::vector<std::pair<rs::Ref<KvEnemyAI>, int>> health_;  // soldiers seen this level, last health
};

}  // namespace game
