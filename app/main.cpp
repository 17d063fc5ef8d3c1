// rotorsiege: the game in a window, or headless for tests, CI, bots and replays.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/scene/dump.h"
#include "platform/window/window.h"

namespace {

const char* kHelp = R"(usage: rotorsiege [options]

  --headless        no window and no sound device (also the fallback without a display)
  --scene NAME      first scene (default: the first of the build list)
  --frames N        stop after N frames
  --seconds S       stop after S seconds of game time
  --dt S            headless frame time in seconds (default 1/60)
  --seed N          random seed (default 1)
  --data-dir DIR    folder of the stored settings (default $XDG_DATA_HOME/rotorsiege)
  --content DIR     content folder (default: the one of the source tree)
  --autoplay        a bot looks, aims and fires (headless runs end when the level is decided)
  --record FILE     record the run's input to FILE
  --replay FILE     replay a recorded run (its seed and first scene come from the file)
  --dump FILE       when the run ends, write every entity's state to FILE as JSON
  --screenshot FILE in a window, write the last frame to FILE as PNG when the run ends
  --debug           keep the test and debug controls: time-scale keys 1 to 5 and readout,
                    the sky panel
  --help            this text

A headless run without --frames or --seconds stops after 30 s of game time (600 s with
--autoplay). Exit status: 0 on a normal end, 1 on a load error, 2 on a bad command line.
)";

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;
    uint64_t seed = 1;
    std::string dataDir;
    std::string contentDir = ROTORSIEGE_CONTENT_DIR;
    bool autoplay = false;
    bool debug = false;
    std::string record, replay, dump, screenshot;
};

int usageError(const std::string& msg) {
    std::fprintf(stderr, "rotorsiege: %s (see --help)\n", msg.c_str());
    return 2;
}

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

}  // namespace

int main(int argc, char** argv) {
    Options o;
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
        else if (a == "--debug")
            o.debug = true;
        else if (a == "--scene") {
            if (!value(o.scene)) return usageError("--scene needs a name");
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !parseNumber(v, n) || n < 0) return usageError("--frames needs a whole number");
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v) || !parseNumber(v, s) || s < 0) return usageError("--seconds needs a number");
            o.seconds = s;
        } else if (a == "--dt") {
            if (!value(v) || !parseNumber(v, o.dt) || !(o.dt > 0 && o.dt <= 1))
                return usageError("--dt needs 0 < S <= 1");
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
        } else {
            return usageError("unknown option " + a);
        }
    }
    if (!o.record.empty() && !o.replay.empty()) return usageError("--record and --replay exclude each other");

    std::unique_ptr<rs::InputTape> tape;
    if (!o.replay.empty()) {
        std::string err;
        tape = rs::InputTape::openReplay(o.replay, &err);
        if (!tape) {
            std::fprintf(stderr, "rotorsiege: %s\n", err.c_str());
            return 1;
        }
        o.seed = tape->header().seed;
        if (o.scene.empty()) o.scene = tape->header().scene;
        o.headless = true;  // a replay plays the recorded frame times, not the wall clock
    }

    rs::EngineConfig config;
    config.contentDir = o.contentDir;
    config.dataDir = o.dataDir.empty() ? rs::Settings::defaultDataDir() : o.dataDir;
    config.seed = o.seed;
    config.debug = o.debug;
    rs::Engine engine(config);

    std::string error;
    if (!engine.scenes().loadProject(&error)) {
        std::fprintf(stderr, "rotorsiege: %s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<rs::Window> window;
    if (!o.headless) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        bool offscreen = driver && std::string(driver) == "offscreen";  // renders without a display
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !offscreen) {
            engine.log().info("no display: running headless");
        } else {
            rs::WindowOptions wo;
            window = rs::openWindow(engine, wo, &error);
            if (!window) engine.log().info("no window ({}): running headless", error);
        }
    }
    rs::ModuleOptions mo;
    mo.headless = window == nullptr;
    rs::installModules(engine, mo);

    if (o.scene.empty()) {
        if (engine.scenes().buildList().empty()) {
            std::fprintf(stderr, "rotorsiege: the build list has no scenes\n");
            return 1;
        }
        o.scene = engine.scenes().buildList().front();
    }
    if (!o.record.empty()) {
        tape = rs::InputTape::startRecording(o.record, {o.seed, o.scene}, &error);
        if (!tape) {
            std::fprintf(stderr, "rotorsiege: %s\n", error.c_str());
            return 1;
        }
    }
    if (tape) engine.setInputTape(tape.get());

    if (!engine.scenes().loadNow(o.scene, &error)) {
        std::fprintf(stderr, "rotorsiege: %s\n", error.c_str());
        return 1;
    }

    if (o.autoplay) {
        // The bot is a component of the game; it lives on a persistent entity of its own.
        if (const rs::TypeInfo* bot = rs::TypeRegistry::get().find("AutoplayBot")) {
            rs::Entity& e = engine.createEntity("Autoplay");
            engine.dontDestroyOnLoad(e);
            e.addComponent(*bot);
        } else {
            engine.log().warning("autoplay: this build has no bot");
        }
    }

    const bool headless = window == nullptr;
    if (headless && !o.frames && !o.seconds && !tape) o.seconds = o.autoplay ? 600.0 : 30.0;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frame = 0;
    while (!engine.quitRequested()) {
        if (o.frames && frame >= *o.frames) break;
        if (o.seconds && engine.time().time() >= *o.seconds) break;
        if (tape && tape->replaying() && tape->finished()) break;
        float dt = o.dt;
        if (window) {
            if (!window->pumpEvents(engine)) break;
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        engine.frame(dt);
        if (window) window->present(engine);
        ++frame;
    }

    if (window && !o.screenshot.empty() && !window->screenshot(o.screenshot, &error))
        engine.log().error("screenshot: {}", error);
    if (!o.dump.empty()) {
        std::ofstream out(o.dump);
        out << rs::dumpState(engine, 1) << "\n";
        if (!out) {
            std::fprintf(stderr, "rotorsiege: cannot write %s\n", o.dump.c_str());
            return 1;
        }
    }
    engine.settings().flush();
    return 0;
}
