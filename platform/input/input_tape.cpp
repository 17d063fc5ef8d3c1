/*
 * Writes a run's input to a text file and feeds it back later. startRecording opens the file and
 * writes the header line, and openReplay loads a whole file into memory before returning a tape.
 * From then on process() is the one call per frame, and replaying_ decides whether it appends a
 * line or overwrites the caller's time step and events.
 */
#include "platform/input/input_tape.h"

#include "platform/core/data.h"

namespace rs {

std::unique_ptr<InputTape> InputTape::startRecording(const std::string& path, const Header& header,
                                                     std::string* error) {
    auto tape = std::make_unique<InputTape>();
    tape->header_ = header;
    tape->out_.open(path, std::ios::trunc);
    if (!tape->out_) {
        if (error) *error = path + ": cannot write the input recording";
        return nullptr;
    }
    DataWriter w;
    w.beginObject().member("rotorsiege-input", 1).member("seed", header.seed).member("scene", header.scene);
    // Written only when true; openReplay leaves the header's default of false when the member is
    // absent.
    if (header.autoplay) w.member("autoplay", true);
    if (!header.settings.empty()) {
        try {
            // Parsing embeds the settings as a nested object rather than a quoted string, and text
            // that does not parse makes the recording fail here instead of at replay.
            DataDocument settings = DataDocument::parse(header.settings, "<recorded settings>");
            w.key("settings").value(settings.root());
        } catch (const DataError& e) {
            if (error) *error = path + ": " + e.what();
            return nullptr;
        }
    }
    tape->out_ << w.endObject().text() << "\n";
    tape->out_.flush();
    return tape;
}

std::unique_ptr<InputTape> InputTape::openReplay(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot open the input recording";
        return nullptr;
    }
    auto tape = std::make_unique<InputTape>();
    tape->replaying_ = true;
    std::string line;
    size_t lineNo = 0;
    try {
        while (std::getline(in, line)) {
            // Counted before blank lines are skipped, so error messages carry the file's real line
            // numbers.
            ++lineNo;
            if (line.empty()) continue;
            // Each line is a document of its own; its errors read "PATH:LINE: place: what".
            DataDocument doc = DataDocument::parse(line, path + ":" + std::to_string(lineNo));
            DataReader j = doc.root();
            if (lineNo == 1) {
                if (!j.isObject() || !j.has("rotorsiege-input")) j.fail("not an input recording");
                if (j["rotorsiege-input"].asInt() != 1) j["rotorsiege-input"].fail("unknown tape version");
                if (auto seed = j.find("seed")) tape->header_.seed = seed->asUInt64();
                if (auto scene = j.find("scene")) tape->header_.scene = scene->asString();
                if (auto autoplay = j.find("autoplay")) tape->header_.autoplay = autoplay->asBool();
                if (auto settings = j.find("settings")) {
                    if (!settings->isObject()) settings->expected("an object");
                    tape->header_.settings = settings->text();
                }
                continue;
            }
            Frame f;
            f.index = j["f"].asUInt64();
            f.dt = j["dt"].asFloat();
            for (DataReader e : j["e"].elements()) f.events.push_back(readInputEvent(e));
            tape->frames_.push_back(std::move(f));
        }
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    // No line was read at all; a file with only a header passes and replays zero frames.
    if (lineNo == 0) {
        if (error) *error = path + ": empty input recording";
        return nullptr;
    }
    return tape;
}

// The caller must pass frame numbers in the recorded order. A replay advances next_ only when the
// number equals that of the next stored frame; otherwise, and after the last frame, dt stays as
// passed in and events come back empty.
void InputTape::process(uint64_t frame, float& dt, std::vector<InputEvent>& events) {
    if (!replaying_) {
        DataWriter w;
        w.beginObject().member("f", frame).member("dt", dt).key("e").beginList();
        for (const InputEvent& ev : events) writeInputEvent(ev, w);
        out_ << w.endList().endObject().text() << "\n";
        // Flushed every frame: the recording of a run that crashes must survive it.
        out_.flush();
        // Recorded frames are not kept in memory, so frameCount() relies on this counter.
        ++recorded_;
        return;
    }
    // Live input is ignored during a replay.
    events.clear();
    if (next_ < frames_.size() && frames_[next_].index == frame) {
        dt = frames_[next_].dt;
        events = frames_[next_].events;
        ++next_;
    }
}

}  // namespace rs
