#include "platform/input/input_tape.h"

#include "platform/core/reflect.h"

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
    Json head{{"rotorsiege-input", 1}, {"seed", header.seed}, {"scene", header.scene}};
    if (header.autoplay) head["autoplay"] = true;
    if (!header.settings.is_null()) head["settings"] = header.settings;
    tape->out_ << head.dump() << "\n";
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
            ++lineNo;
            if (line.empty()) continue;
            Json j = Json::parse(line);
            if (lineNo == 1) {
                if (!j.is_object() || j.value("rotorsiege-input", 0) != 1)
                    throw DataError("not an input recording");
                tape->header_.seed = j.value("seed", uint64_t{1});
                tape->header_.scene = j.value("scene", std::string());
                tape->header_.autoplay = j.value("autoplay", false);
                tape->header_.settings = j.value("settings", Json());
                if (!tape->header_.settings.is_null() && !tape->header_.settings.is_object())
                    throw DataError("settings: expected an object");
                continue;
            }
            Frame f;
            f.index = j.at("f").get<uint64_t>();
            f.dt = j.at("dt").get<float>();
            for (const Json& e : j.at("e")) f.events.push_back(inputEventFromJson(e));
            tape->frames_.push_back(std::move(f));
        }
    } catch (const std::exception& e) {
        if (error) *error = path + ":" + std::to_string(lineNo) + ": " + e.what();
        return nullptr;
    }
    if (lineNo == 0) {
        if (error) *error = path + ": empty input recording";
        return nullptr;
    }
    return tape;
}

void InputTape::process(uint64_t frame, float& dt, std::vector<InputEvent>& events) {
    if (!replaying_) {
        Json e = Json::array();
        for (const InputEvent& ev : events) e.push_back(toJson(ev));
        out_ << Json{{"f", frame}, {"dt", dt}, {"e", e}}.dump() << "\n";
        // Flushed every frame: the recording of a run that crashes must survive it.
        out_.flush();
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
