#pragma once
// A recording of a run's input: every frame's time step and raw input events, one JSON line per
// frame after a header line. With the engine's determinism, replaying a tape reproduces the run
// bit for bit, so a player's bug can be sent as a file and replayed.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace rs {

class InputTape {
public:
    struct Header {
        uint64_t seed = 1;
        std::string scene;
        // The run had the autoplay bot: a replay runs it too (its input is the tape's), so
        // the replayed state holds the same entities as the recorded one.
        bool autoplay = false;
        // The stored settings the run started from, as the JSON text of an object (empty when
        // not recorded): the run read them, so a replay on another machine starts from them,
        // not from its own.
        std::string settings;
    };
    // Returns null and sets error when the file cannot be opened or is not a tape.
    static std::unique_ptr<InputTape> startRecording(const std::string& path, const Header& header,
                                                     std::string* error);
    static std::unique_ptr<InputTape> openReplay(const std::string& path, std::string* error);

    const Header& header() const { return header_; }
    bool replaying() const { return replaying_; }
    // True once a replay has played its last recorded frame.
    bool finished() const { return replaying_ && next_ >= frames_.size(); }
    size_t frameCount() const { return replaying_ ? frames_.size() : recorded_; }

    // Called by the engine at the start of each frame: a recording writes the frame, a replay
    // replaces the time step and the events with the recorded ones.
    void process(uint64_t frame, float& dt, std::vector<InputEvent>& events);

private:
    struct Frame {
        uint64_t index;
        float dt;
        std::vector<InputEvent> events;
    };
    Header header_;
    bool replaying_ = false;
    std::ofstream out_;
    std::vector<Frame> frames_;
    size_t next_ = 0;
    size_t recorded_ = 0;
};

}  // namespace rs
