/*
 * Turns scene changes and per-frame readings into rows of a table. update() compares the active
 * scene's name with the one it saw last: entering the game scene opens a row, and leaving it
 * closes the row with a result and writes the report. In between, lateUpdate() samples guns,
 * soldiers and the level manager and turns differences between samples into counts. The newest row
 * in `levels` is the one being filled, so sampling relies on a level having begun first. write()
 * puts out what text() builds from all the rows.
 */
#include "game/level/autoplay_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "game/common/scenes.h"
#include "game/common/settings_keys.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/fpweapons/gun_script_base.h"
#include "game/level/game_manager.h"
#include "platform/core/data.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(AutoplayReport, "AutoplayReport") {
    t.field("path", &AutoplayReport::path);
}

namespace {
// The lives a level starts with (GameManager::start).
constexpr int kLives = 10;

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned: a name shorter than the tail
    // would wrap round to a huge offset.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string csv(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    // Quotes inside the field are doubled, so a"b becomes "a""b".
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
}  // namespace

void AutoplayReport::update() {
    rs::Engine& e = engine();
    const std::string& scene = e.scenes().activeName();
    if (scene != scene_) {
        // The old level is closed before the new scene is looked at, so its result lands in its
        // own row. Leaving for a scene other than the two result screens counts as "unfinished".
        if (inLevel_)
            endLevel(scene == scenes::GameWin ? "won" : scene == scenes::GameOver ? "lost" : "unfinished");
        scene_ = scene;
        if (scene == scenes::Game) beginLevel();
    }
}

void AutoplayReport::lateUpdate() {
    // After every update of the frame, so the hit that ends a level (and loads the result
    // screen at the end of this frame) is counted.
    if (inLevel_) watchLevel();
}

void AutoplayReport::beginLevel() {
    rs::Engine& e = engine();
    inLevel_ = true;
    levelStart_ = e.time().time();
    // -1 means no magazine has been read yet, so the first reading of the level sets a starting
    // point and counts no shots.
    lastAmmo_ = -1;
    health_.clear();
    Level level;
    const rs::Settings& s = e.settings();
    level.number = s.getInt(keys::Level, 0) + 1;
    if (GameManager* gm = GameManager::instance.get()) {
        const int layout = GameManager::layoutIndex(gm->CurrentLevel, static_cast<int>(gm->Level.size()));
        // Without layouts the index is -1 and the layout column stays empty.
        if (layout >= 0)
            if (rs::Entity* t = gm->Level[static_cast<size_t>(layout)].get()) level.layout = t->name();
        const int player = s.getInt(keys::Player, 0);
        if (player >= 0 && static_cast<size_t>(player) < gm->players.size())
            if (rs::Entity* p = gm->players[static_cast<size_t>(player)].get()) level.character = p->name();
    }
    levels.push_back(level);
}

void AutoplayReport::watchLevel() {
    rs::Engine& e = engine();
    Level& level = levels.back();
    level.seconds = e.time().time() - levelStart_;
    // The gun in the hands is the active one (the others are switched off with their character).
    if (GunScriptBase* gun = e.findObjectOfType<GunScriptBase>()) {
        // Only a falling magazine counts: 30 then 27 adds three shots. A reload from 27 to 30 adds
        // none and becomes the new starting point.
        if (lastAmmo_ >= 0 && gun->currentAmmo < lastAmmo_) level.shots += lastAmmo_ - gun->currentAmmo;
        lastAmmo_ = gun->currentAmmo;
    }
    for (KvEnemyAI* ai : e.findObjectsOfType<KvEnemyAI>()) {
        auto it =
            std::find_if(health_.begin(), health_.end(), [&](const auto& p) { return p.first.get() == ai; });
        if (it == health_.end()) {
            // A soldier seen for the first time only has its health recorded; hits are counted
            // from the next frame on.
            health_.emplace_back(ai, ai->Health);
            continue;
        }
        if (ai->Health < it->second) {
            ++level.hits;
            // A kill is the step from above zero to zero or below, so more damage to a soldier
            // already down adds hits but no second kill.
            if (it->second > 0 && ai->Health <= 0) ++level.kills;
        }
        it->second = ai->Health;
    }
    if (GameManager* gm = GameManager::instance.get()) {
        // Set from the current total, not added up, so reading it every frame is harmless: 7 lives
        // left gives 3 lost.
        level.livesLost = kLives - gm->life;
        level.coins = gm->coins;
    }
}

void AutoplayReport::endLevel(const char* result) {
    inLevel_ = false;
    levels.back().result = result;
    write();
}

bool AutoplayReport::finish() {
    // A level the run ended in the middle of stays "unfinished".
    inLevel_ = false;
    return write();
}

// Both formats give the time to one decimal: 12.34 seconds is rounded through 123.4 and 123 to
// 12.3 in JSON, and by the format string in CSV.
std::string AutoplayReport::text() const {
    if (endsWith(path, ".json")) {
        rs::DataWriter w;
        w.beginList();
        for (const Level& l : levels) {
            w.beginObject()
                .member("level", l.number)
                .member("layout", l.layout)
                .member("character", l.character)
                .member("result", l.result)
                .member("seconds", std::round(l.seconds * 10) / 10)
                .member("shots", l.shots)
                .member("hits", l.hits)
                .member("livesLost", l.livesLost)
                .member("kills", l.kills)
                .member("coins", l.coins)
                .endObject();
        }
        w.endList();
        return w.text(1) + "\n";
    }
    std::string out = "level,layout,character,result,seconds,shots,hits,lives_lost,kills,coins\n";
    for (const Level& l : levels)
        out += fmt::format("{},{},{},{},{:.1f},{},{},{},{},{}\n", l.number, csv(l.layout), csv(l.character),
                           l.result, l.seconds, l.shots, l.hits, l.livesLost, l.kills, l.coins);
    return out;
}

bool AutoplayReport::write() const {
    // With no path no report was asked for, which counts as success.
    if (path.empty()) return true;
    // Each write replaces the whole file, which is why text() covers every level so far and not
    // just the last.
    std::ofstream out(path, std::ios::trunc);
    out << text();
    // Closed before the test, so a failure to flush the buffered text is caught as well as a
    // failure to open.
    out.close();
    if (!out) {
        engine().log().error("autoplay report: cannot write {}", path);
        return false;
    }
    return true;
}

}  // namespace game
