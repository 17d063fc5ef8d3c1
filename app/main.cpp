// rotorsiege: the game in a window, or headless for tests, CI, bots and replays.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "game/common/settings_keys.h"
#include "game/level/autoplay_bot.h"
#include "game/level/autoplay_report.h"
#include "platform/core/data.h"
#include "platform/core/engine.h"
#include "platform/scene/dump.h"
#include "platform/window/window.h"

namespace {

// Turns a command line into one run of the game and an exit status. main() fills Options, lets a
// replay tape override some of them, builds the engine, and settles between window and headless
// before the modules are installed. One loop serves both: it tests the reasons to stop, picks the
// frame time, then runs a frame and presents it if there is a window. After the loop it writes the
// outputs that were asked for. A recording carries its settings as text from settingsText(), which
// loadSettingsText() reads back, so the two must agree on the encoding.
const char* kHelp = R"(usage: rotorsiege [options]

  --headless        no window and no sound device (also the fallback without a display)
  --scene NAME      first scene (default: the first of the build list)
  --frames N        stop after N frames
  --seconds S       stop after S seconds of game time (at most 86400)
  --dt S            frame time in seconds of a headless run (default 1/60); given in a window,
                    every frame advances by S instead of the wall clock (comparable screenshots)
  --seed N          random seed (default 1)
  --data-dir DIR    folder of the stored settings (default $XDG_DATA_HOME/rotorsiege)
  --content DIR     content folder (default: the one of the source tree)
  --autoplay        a bot plays: it taps the screens' buttons, looks, aims and fires, level
                    after level; at the end it prints one line of results
  --levels N        with --autoplay, end the run once N levels are decided (won or lost)
  --report FILE     with --autoplay, write one row per level played to FILE (JSON when its name
                    ends in .json, CSV otherwise): tower, character, result, seconds, shots,
                    hits, lives lost, kills, coins; rewritten after every level
  --record FILE     record the run's input to FILE
  --replay FILE     replay a recorded run: its seed, first scene, stored settings and bot come
                    from the file (without --data-dir the settings stay in memory)
  --dump FILE       when the run ends, write every entity's state to FILE as JSON
  --screenshot FILE in a window, write the last frame to FILE as PNG when the run ends
  --size WxH        the window's size in pixels (default 1280x720; each side 64 to 8192), and
                    the screen size a headless run lays its screens out for
  --gles            render through an OpenGL ES 3.0 context, as a phone does, even where desktop
                    OpenGL 3.3 is offered (the log, with --verbose, names the context in use)
  --verbose         print info lines of the log too (warnings and errors are always printed)
  --debug           keep the test and debug controls: time-scale keys 1 to 5 and readout,
                    the sky panel
  --help            this text

A headless run without --frames or --seconds stops after 30 s of game time (600 s with
--autoplay, 600 s per level with --levels). Printed log lines carry their game time. SIGINT and
SIGTERM end the run as a closed window does, settings saved. Exit status: 0 on a normal end, 1 on
a load error, 2 on a bad command line, 128 + the signal's number after SIGINT or SIGTERM.
)";

// The initial values are the defaults that the help text names, so the two change together. The
// optional fields tell "not given" from 0: --frames 0 runs no frame at all, while leaving it out
// sets no frame limit.
struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;
    bool fixedDt = false;  // --dt given: a window run steps it too
    uint64_t seed = 1;
    std::string dataDir;
    std::string contentDir = ROTORSIEGE_CONTENT_DIR;
    bool autoplay = false;
    std::optional<long> levels;
    bool verbose = false;
    bool debug = false;
    bool gles = false;
    int width = 1280, height = 720;
    std::string record, replay, dump, screenshot, report;
};

// The longest --seconds taken: a day of game time. Past that the game's single-precision timers
// grow too coarse to play, and a value like 1e308 or inf is a typing slip, not a plan.
constexpr double kMaxSeconds = 86400;

// SIGINT and SIGTERM end the frame loop at the next frame; a second one ends the process at once.
volatile std::sig_atomic_t stopSignal = 0;
// Stores the number and does nothing else, because a handler can interrupt code halfway and very
// few calls are allowed inside it. Logging and the orderly end wait until the loop in main() sees
// a nonzero stopSignal.
extern "C" void onStopSignal(int sig) {
    stopSignal = sig;
}
void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND puts the default action back for the signal just caught. A repeat of that
    // signal therefore kills a run that is still loading, or stuck in a long frame, and cannot
    // reach the loop's test.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Hands back the exit status for a bad command line, so that main() can report and leave in one
// return statement.
int usageError(const std::string& msg) {
    std::fprintf(stderr, "rotorsiege: %s (see --help)\n", msg.c_str());
    return 2;
}

// Accepts the text only when the conversion used all of it: "12" passes, while "12x" stops after 2
// of 3 characters and fails. Empty text and numbers too large for the library call throw, which
// also ends as false. With trailing characters out has already been written, so a caller must not
// use it after false. stod takes "inf" and "nan" too, so range checks are left to the caller.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    try {
        size_t used = 0;
        if constexpr (std::is_floating_point_v<T>)
            out = static_cast<T>(std::stod(s, &used));
        else
            out = static_cast<T>(std::stoll(s, &used));
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// "WxH" with both sides in [64, 8192]: smaller cannot show a screen, larger is a typing slip.
bool parseSize(const std::string& s, int& width, int& height) {
    // "1280x720" splits at index 4 into "1280" and "720". Only the first x divides, so "64x64x64"
    // fails because "64x64" is no whole number.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseNumber(s.substr(0, x), w) || !parseNumber(s.substr(x + 1), h)) return false;
    if (w < 64 || w > 8192 || h < 64 || h > 8192) return false;
    // Written only once both sides have passed, so a refused size leaves the caller's values as
    // they were. The range check also makes the casts to int lossless.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The stored settings a recording starts from, in the settings file's own encoding (floats
// tagged, so 2.0 stays a float).
std::string settingsText(const rs::Settings& settings) {
    // The tag lets loadSettingsText() restore the type: a bare 2 would come back as an int. The
    // last branch takes whatever is neither int nor float for a string, so a new value type needs
    // a branch here and in the reader.
    rs::DataWriter w;
    w.beginObject();
    for (const auto& [key, value] : settings.values()) {
        w.key(key);
        if (const int* i = std::get_if<int>(&value))
            w.value(*i);
        else if (const float* f = std::get_if<float>(&value))
            w.beginObject().member("f", *f).endObject();
        else
            w.value(std::get<std::string>(value));
    }
    return w.endObject().text();
}

// Replaces the stored settings with a recording's, read as the settings file is. Throws
// DataError naming a value that is no int, float or string, or out of its type's range.
void loadSettingsText(const std::string& text, const std::string& name, rs::Settings& settings) {
    // Everything is read into a local map first, so a value that throws does so before deleteAll()
    // and leaves the current settings untouched. The integer test comes before isNumber(), so that
    // 2 stays an int while 2.5 becomes a float.
    rs::DataDocument doc = rs::DataDocument::parse(text, name);
    std::map<std::string, rs::Settings::Value> values;
    doc.root().forEachMember([&](const std::string& key, const rs::DataReader& v) {
        if (v.isInteger())
            values[key] = v.asInt();
        else if (v.isNumber())
            values[key] = v.asFloat();
        else if (v.isObject() && v.has("f"))
            values[key] = v["f"].asFloat();
        else if (v.isString())
            values[key] = v.asString();
        else
            v.expected("an int, a float or a string");
    });
    // Clearing first drops keys the recording does not have; left in place, they could make the
    // replay run differently from the recorded run.
    settings.deleteAll();
    for (const auto& [key, v] : values) {
        if (const int* i = std::get_if<int>(&v))
            settings.setInt(key, *i);
        else if (const float* f = std::get_if<float>(&v))
            settings.setFloat(key, *f);
        else
            settings.setString(key, std::get<std::string>(v));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // value() moves i past the argument it takes, so the loop goes on with the next option. It
    // takes that argument as it stands, leading dashes included, and fails only at the end of the
    // command line. When an option is repeated, the last one counts.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--debug")
            o.debug = true;
        else if (a == "--gles")
            o.gles = true;
        else if (a == "--size") {
            if (!value(v) || !parseSize(v, o.width, o.height))
                return usageError("--size needs WxH, each side a whole number from 64 to 8192");
        } else if (a == "--levels") {
            // n needs no starting value, since the chain of tests stops at the first failure and
            // reads n only after parseNumber() has set it. The upper bound also keeps the later
            // cast to int in range.
            long n;
            if (!value(v) || !parseNumber(v, n) || n < 1 || n > 1000000)
                return usageError("--levels needs a whole number from 1 to 1000000");
            o.levels = n;
        } else if (a == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return usageError("--scene needs a name");
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !parseNumber(v, n) || n < 0) return usageError("--frames needs a whole number");
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            // NaN is false in both range comparisons and would pass them as a limit that is never
            // reached, hence the separate finite test.
            if (!value(v) || !parseNumber(v, s) || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                return usageError("--seconds needs a number from 0 to 86400");
            o.seconds = s;
        } else if (a == "--dt") {
            // The range is written negated so that NaN is refused as well. Zero is refused because
            // game time would stand still, and a limit in seconds would never be reached.
            if (!value(v) || !parseNumber(v, o.dt) || !(o.dt > 0 && o.dt <= 1))
                return usageError("--dt needs 0 < S <= 1");
            o.fixedDt = true;
        } else if (a == "--seed") {
            if (!value(v) || !parseNumber(v, o.seed)) return usageError("--seed needs a whole number");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return usageError("--data-dir needs a folder");
        } else if (a == "--content") {
            if (!value(o.contentDir)) return usageError("--content needs a folder");
        } else if (a == "--record") {
            if (!value(o.record)) return usageError("--record needs a file");
        } else if (a == "--replay") {
            if (!value(o.replay)) return usageError("--replay needs a file");
        } else if (a == "--dump") {
            if (!value(o.dump)) return usageError("--dump needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return usageError("--screenshot needs a file");
        } else if (a == "--report") {
            if (!value(o.report) || o.report.empty()) return usageError("--report needs a file");
        } else {
            return usageError("unknown option " + a);
        }
    }
    // These checks wait until all arguments are read, so the order of the options does not matter.
    // They must also stay ahead of the replay block, which sets o.autoplay itself.
    if (!o.record.empty() && !o.replay.empty()) return usageError("--record and --replay exclude each other");
    if (o.autoplay && !o.replay.empty())
        return usageError(
            "--autoplay and --replay exclude each other (a replay runs the bot its recording had)");
    if (o.levels && !o.autoplay) return usageError("--levels needs --autoplay");
    if (!o.report.empty() && !o.autoplay) return usageError("--report needs --autoplay");

    catchStopSignals();  // before the loading, so that a stop asked for then is not lost

    // Declared before the engine and so destroyed after it, because the engine is given only a raw
    // pointer to the tape.
    std::unique_ptr<rs::InputTape> tape;
    if (!o.replay.empty()) {
        std::string err;
        tape = rs::InputTape::openReplay(o.replay, &err);
        if (!tape) {
            std::fprintf(stderr, "rotorsiege: %s\n", err.c_str());
            return 1;
        }
        // The recorded seed and bot setting replace those of the command line, but a --scene given
        // there wins over the recorded name. This has to happen before the seed is copied into the
        // engine's configuration.
        o.seed = tape->header().seed;
        if (o.scene.empty()) o.scene = tape->header().scene;
        o.autoplay = tape->header().autoplay;
        o.headless = true;  // a replay plays the recorded frame times, not the wall clock
    }

    rs::EngineConfig config;
    config.contentDir = o.contentDir;
    config.dataDir = o.dataDir.empty() ? rs::Settings::defaultDataDir() : o.dataDir;
    // A replay starts from the recording's stored settings; it never writes over the player's own
    // data folder unless one is named.
    if (tape && o.dataDir.empty()) config.dataDir.clear();
    config.seed = o.seed;
    config.debug = o.debug;
    config.screenWidth = o.width;
    config.screenHeight = o.height;
    rs::Engine engine(config);
    // Every line stays in the engine's log; the terminal gets the info lines only on request.
    engine.log().setMinimumEchoLevel(o.verbose ? rs::LogLevel::Info : rs::LogLevel::Warning);
    // Done before the project, the modules and the first scene are loaded, so that the settings
    // they read are the recorded ones. A tape without settings text skips the step.
    if (tape && !tape->header().settings.empty()) {
        try {
            loadSettingsText(tape->header().settings, o.replay + ": settings", engine.settings());
        } catch (const rs::DataError& e) {
            std::fprintf(stderr, "rotorsiege: %s\n", e.what());
            return 1;
        }
    }

    std::string error;
    if (!engine.scenes().loadProject(&error)) {
        std::fprintf(stderr, "rotorsiege: %s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<rs::Window> window;
    if (!o.headless) {
        // It is enough that DISPLAY or WAYLAND_DISPLAY is set, whatever its value. SDL's offscreen
        // driver needs neither, so it is recognised by name.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        bool offscreen = driver && std::string(driver) == "offscreen";  // renders without a display
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !offscreen) {
            engine.log().info("no display: running headless");
        } else {
            rs::WindowOptions wo;
            wo.width = o.width;
            wo.height = o.height;
            wo.gles = o.gles;
            window = rs::openWindow(engine, wo, &error);
            if (!window) engine.log().warning("no window ({}): running headless", error);
        }
    }
    rs::ModuleOptions mo;
    // Taken from the outcome and not from --headless, since a missing display or a failed window
    // also ends here with a null pointer. For the same reason the modules are installed only after
    // the attempt to open a window.
    mo.headless = window == nullptr;
    rs::installModules(engine, mo);

    // The default is settled before a recording starts, so that its header names the scene really
    // played and not an empty one.
    if (o.scene.empty()) {
        if (engine.scenes().buildList().empty()) {
            std::fprintf(stderr, "rotorsiege: the build list has no scenes\n");
            return 1;
        }
        o.scene = engine.scenes().buildList().front();
    }
    if (!o.record.empty()) {
        // The settings are copied before the first scene loads, so nothing that the scenes store
        // during the run gets into the starting state. tape is still null here, because --record
        // and --replay exclude each other.
        rs::InputTape::Header header;
        header.seed = o.seed;
        header.scene = o.scene;
        header.autoplay = o.autoplay;
        header.settings = settingsText(engine.settings());
        tape = rs::InputTape::startRecording(o.record, header, &error);
        if (!tape) {
            std::fprintf(stderr, "rotorsiege: %s\n", error.c_str());
            return 1;
        }
    }
    // Attached before the first scene loads, so the tape is in place from the scene's start.
    // Recording and replay both pass through here.
    if (tape) engine.setInputTape(tape.get());

    if (!engine.scenes().loadNow(o.scene, &error)) {
        std::fprintf(stderr, "rotorsiege: %s\n", error.c_str());
        return 1;
    }

    rs::Ref<game::AutoplayBot> bot;
    rs::Ref<game::AutoplayReport> report;
    if (o.autoplay) {
        // The bot is a component of the game; it lives on a persistent entity of its own.
        rs::Entity& e = engine.createEntity("Autoplay");
        // Otherwise the entity would go with the first scene, and the bot and its report would not
        // last from level to level.
        engine.dontDestroyOnLoad(e);
        bot = e.addComponent<game::AutoplayBot>();
        if (o.levels) bot->levelsToPlay = static_cast<int>(*o.levels);
        if (!o.report.empty()) {
            report = e.addComponent<game::AutoplayReport>();
            report->path = o.report;
        }
    }

    const bool headless = window == nullptr;
    // The first case that holds sets the limit: --levels 3 gives 1800 s, plain --autoplay 600 s,
    // anything else 30 s. From 144 levels on, the result stays at the cap of 86400 s.
    if (headless && !o.frames && !o.seconds && !tape)
        o.seconds = o.levels     ? std::min(kMaxSeconds, 600.0 * static_cast<double>(*o.levels))
                    : o.autoplay ? 600.0
                                 : 30.0;

    using Clock = std::chrono::steady_clock;
    // The clock starts after loading, which keeps the loading time out of both the first frame's
    // dt and the wall time printed at the end.
    auto last = Clock::now();
    const auto runStart = last;
    long frame = 0;
    while (!engine.quitRequested()) {
        if (stopSignal) {
            engine.log().info("stopped by signal {}", static_cast<int>(stopSignal));
            break;
        }
        // Tested before the frame is run, so --frames 0 runs none and --frames 3 leaves with frame
        // at 3. The time limit works the same way, and the last frame may carry game time slightly
        // past it.
        if (o.frames && frame >= *o.frames) break;
        if (o.seconds && engine.time().time() >= *o.seconds) break;
        // Only a replaying tape can end the run; one that is recording goes on for as long as the
        // run does.
        if (tape && tape->replaying() && tape->finished()) break;
        float dt = o.dt;
        if (window) {
            if (!window->pumpEvents(engine)) break;
            if (engine.inBackground()) {
                // Nothing to show and no time passing: wait for the return without a busy loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // Restarting the clock keeps the pause out of the next dt. Without it the first
                // frame after the return would advance the game by all the time spent away.
                last = Clock::now();
                continue;
            }
            auto now = Clock::now();
            if (!o.fixedDt) dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        engine.frame(dt);
        if (window) window->present(engine);
        ++frame;
    }

    // A failed screenshot is only logged and leaves the exit status alone, unlike a failed dump or
    // report, which ends with 1.
    if (window && !o.screenshot.empty() && !window->screenshot(o.screenshot, &error))
        engine.log().error("screenshot: {}", error);
    if (!o.dump.empty()) {
        std::ofstream out(o.dump);
        out << rs::dumpState(engine, 1) << "\n";
        // A stream that could not be opened stays failed through the write, so this one test
        // covers the opening too.
        if (!out) {
            std::fprintf(stderr, "rotorsiege: cannot write %s\n", o.dump.c_str());
            return 1;
        }
    }
    engine.settings().flush();
    // r is null when no --report was given, and the test is then skipped.
    if (game::AutoplayReport* r = report.get(); r && !r->finish()) {
        std::fprintf(stderr, "rotorsiege: cannot write %s\n", o.report.c_str());
        return 1;
    }
    if (bot) {
        const rs::Settings& s = engine.settings();
        // The won and lost counts come from the bot, whereas level and coins are read from the
        // stored settings and so can include progress from before this run.
        std::printf(
            "autoplay: %d levels won, %d lost; stored level %d, %d coins; %.1f s game time, %.1f s wall "
            "time\n",
            bot->levelsWon, bot->levelsLost, s.getInt(game::keys::Level, 0), s.getInt(game::keys::Coins, 0),
            engine.time().time(), std::chrono::duration<double>(Clock::now() - runStart).count());
        std::fflush(stdout);
    }
    // SIGINT (2) gives 130 and SIGTERM (15) gives 143, as shells report them.
    return stopSignal ? 128 + static_cast<int>(stopSignal) : 0;
}
