// Reading animator controllers and legacy clips from content JSON. Every error names the path
// inside the document; the loader adds the file name.
#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace rs {

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw DataError(where + ": " + what);
}

void checkKeys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) fail(where, std::string("expected an object, got ") + j.type_name());
    for (auto& [k, v] : j.items())
        if (std::none_of(allowed.begin(), allowed.end(), [&k = k](const char* a) { return k == a; }))
            fail(where, "unknown key \"" + k + "\"");
}

std::string readString(const Json& j, const std::string& where) {
    if (!j.is_string()) fail(where, std::string("expected a string, got ") + j.type_name());
    return j.get<std::string>();
}

float readNumber(const Json& j, const std::string& where) {
    try {
        return detail::readFloat(j);
    } catch (const DataError& e) {
        fail(where, e.what());
    }
}

bool readBool(const Json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, std::string("expected true or false, got ") + j.type_name());
    return j.get<bool>();
}

Vec3 readVector(const Json& j, const std::string& where) {
    try {
        return readVec3(j);
    } catch (const DataError& e) {
        fail(where, e.what());
    }
}

const Json& list(const Json& j, const std::string& where) {
    if (!j.is_array()) fail(where, std::string("expected a list, got ") + j.type_name());
    return j;
}

std::string at(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

// Behaviour fields may name content (a sound clip); entities of a scene are out of reach.
class ControllerReadContext : public ReadContext {
public:
    explicit ControllerReadContext(Engine* engine) : engine_(engine) {}
    Engine& engine() override {
        if (!engine_) throw DataError("this field needs an engine to resolve content");
        return *engine_;
    }
    Entity* entityAt(const std::string& path) override {
        throw DataError("a controller cannot refer to the scene entity \"" + path + "\"");
    }
    Entity* templateNamed(const std::string& name) override {
        return &engine().scenes().templatePrototype(name);
    }
    Object* assetNamed(const std::string& name) override { return &engine().scenes().asset(name); }

private:
    Engine* engine_;
};

}  // namespace

namespace anim {
MessageArg eventArgument(const Json& j) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) throw DataError("integer out of range: " + j.dump());
        return static_cast<int>(v);
    }
    if (j.is_number()) return detail::readFloat(j);
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array() && j.size() == 3) return readVec3(j);
    throw DataError("an event argument is none, a bool, an int, a float, a string or [x, y, z]");
}
}  // namespace anim

// Motion channels and events, shared by controller states and legacy clips.
struct MotionParser {
    std::vector<std::string>& targets;

    int targetIndex(const std::string& path) {
        std::string p = path.empty() ? "." : path;
        auto it = std::find(targets.begin(), targets.end(), p);
        if (it != targets.end()) return static_cast<int>(it - targets.begin());
        targets.push_back(p);
        return static_cast<int>(targets.size() - 1);
    }

    MotionChannel channel(const Json& j, const std::string& where) {
        checkKeys(j, where, {"target", "property", "keys", "tangents"});
        MotionChannel c;
        c.target = targetIndex(j.contains("target") ? readString(j["target"], where + ".target") : ".");
        std::string prop =
            j.contains("property") ? readString(j["property"], where + ".property") : "position";
        if (prop == "position")
            c.property = MotionChannel::Property::Position;
        else if (prop == "rotation")
            c.property = MotionChannel::Property::Rotation;
        else
            fail(where + ".property", "expected \"position\" or \"rotation\", got \"" + prop + "\"");
        std::string mode = j.contains("tangents") ? readString(j["tangents"], where + ".tangents") : "smooth";
        if (mode != "smooth" && mode != "linear" && mode != "flat")
            fail(where + ".tangents", "expected \"smooth\", \"linear\" or \"flat\", got \"" + mode + "\"");
        if (!j.contains("keys")) fail(where, "a motion channel needs \"keys\"");
        const Json& keys = list(j["keys"], where + ".keys");
        if (keys.empty()) fail(where + ".keys", "a motion channel needs at least one key");
        std::vector<Keyframe> kx, ky, kz;
        for (size_t i = 0; i < keys.size(); ++i) {
            const Json& k = keys[i];
            std::string w = at(where + ".keys", i);
            if (!k.is_array() || k.size() != 2) fail(w, "a key is [normalisedTime, [x, y, z]]");
            float t = readNumber(k[0], w + "[0]");
            Vec3 v = readVector(k[1], w + "[1]");
            kx.push_back({t, v.x});
            ky.push_back({t, v.y});
            kz.push_back({t, v.z});
        }
        c.x = AnimationCurve(kx), c.y = AnimationCurve(ky), c.z = AnimationCurve(kz);
        for (AnimationCurve* curve : {&c.x, &c.y, &c.z}) curve->setTangents(mode.c_str());
        return c;
    }

    static AnimationEventDef event(const Json& j, const std::string& where) {
        checkKeys(j, where, {"time", "method", "argument"});
        AnimationEventDef e;
        if (!j.contains("time") || !j.contains("method"))
            fail(where, "an event needs \"time\" and \"method\"");
        e.time = readNumber(j["time"], where + ".time");
        if (e.time < 0) fail(where + ".time", "must not be negative");
        std::string method = readString(j["method"], where + ".method");
        if (method.empty()) fail(where + ".method", "must not be empty");
        e.method = MessageId(method);
        if (j.contains("argument")) {
            try {
                e.argument = anim::eventArgument(j["argument"]);
            } catch (const DataError& ex) {
                fail(where + ".argument", ex.what());
            }
        }
        return e;
    }
};

class ControllerParser {
public:
    ControllerParser(AnimatorController& c, Engine* engine) : c_(c), engine_(engine) {}

    void parse(const Json& j) {
        checkKeys(j, "(root)", {"parameters", "layers", "rig"});
        if (j.contains("parameters")) {
            const Json& ps = list(j["parameters"], "parameters");
            for (size_t i = 0; i < ps.size(); ++i) parameter(ps[i], at("parameters", i));
        }
        if (!j.contains("layers")) fail("layers", "a controller needs at least one layer");
        const Json& ls = list(j["layers"], "layers");
        if (ls.empty()) fail("layers", "a controller needs at least one layer");
        for (size_t i = 0; i < ls.size(); ++i) layer(ls[i], at("layers", i));
        if (j.contains("rig")) rig(j["rig"], "rig");
    }

private:
    void parameter(const Json& j, const std::string& where) {
        checkKeys(j, where, {"name", "type", "default"});
        AnimatorParamDef p;
        if (!j.contains("name") || !j.contains("type"))
            fail(where, "a parameter needs \"name\" and \"type\"");
        p.name = readString(j["name"], where + ".name");
        if (c_.parameterIndex(p.name) >= 0)
            fail(where + ".name", "parameter \"" + p.name + "\" is declared twice");
        std::string type = readString(j["type"], where + ".type");
        if (type == "float")
            p.type = AnimatorParamType::Float;
        else if (type == "int")
            p.type = AnimatorParamType::Int;
        else if (type == "bool")
            p.type = AnimatorParamType::Bool;
        else if (type == "trigger")
            p.type = AnimatorParamType::Trigger;
        else
            fail(where + ".type", "expected float, int, bool or trigger, got \"" + type + "\"");
        if (j.contains("default")) {
            const Json& d = j["default"];
            if (p.type == AnimatorParamType::Bool)
                p.defaultValue = readBool(d, where + ".default") ? 1.f : 0.f;
            else if (p.type == AnimatorParamType::Trigger)
                fail(where + ".default", "a trigger has no default");
            else
                p.defaultValue = readNumber(d, where + ".default");
            if (p.type == AnimatorParamType::Int) p.defaultValue = std::round(p.defaultValue);
        }
        c_.parameters_.push_back(std::move(p));
    }

    void layer(const Json& j, const std::string& where) {
        checkKeys(j, where,
                  {"name", "weight", "defaultState", "ikPass", "states", "transitions", "anyState"});
        AnimatorLayerDef l;
        l.name = j.contains("name") ? readString(j["name"], where + ".name")
                                    : "Layer " + std::to_string(c_.layers_.size());
        if (c_.layerIndex(l.name) >= 0) fail(where + ".name", "layer \"" + l.name + "\" is declared twice");
        if (j.contains("weight")) l.weight = std::clamp(readNumber(j["weight"], where + ".weight"), 0.f, 1.f);
        if (c_.layers_.empty()) l.weight = 1;  // the base layer always plays in full
        if (j.contains("ikPass")) l.ikPass = readBool(j["ikPass"], where + ".ikPass");
        if (!j.contains("states")) fail(where, "a layer needs \"states\"");
        const Json& ss = list(j["states"], where + ".states");
        if (ss.empty()) fail(where + ".states", "a layer needs at least one state");
        for (size_t i = 0; i < ss.size(); ++i) {
            std::string w = at(where + ".states", i);
            l.states.push_back(state(ss[i], w));
            for (size_t k = 0; k + 1 < l.states.size(); ++k)
                if (l.states[k].name == l.states.back().name)
                    fail(w + ".name", "state \"" + l.states.back().name + "\" is declared twice");
        }
        auto stateNamed = [&](const Json& v, const std::string& w) {
            std::string n = readString(v, w);
            for (size_t i = 0; i < l.states.size(); ++i)
                if (l.states[i].name == n) return static_cast<int>(i);
            fail(w, "unknown state \"" + n + "\"");
        };
        if (j.contains("defaultState"))
            l.defaultState = stateNamed(j["defaultState"], where + ".defaultState");
        if (j.contains("transitions")) {
            const Json& ts = list(j["transitions"], where + ".transitions");
            for (size_t i = 0; i < ts.size(); ++i) {
                std::string w = at(where + ".transitions", i);
                checkKeys(ts[i], w, {"from", "to", "conditions", "exitTime", "duration"});
                if (!ts[i].contains("from"))
                    fail(w, "a transition needs \"from\" (use the layer's \"anyState\" list for any state)");
                AnimatorTransition t = transition(ts[i], w, stateNamed);
                t.from = stateNamed(ts[i]["from"], w + ".from");
                l.states[static_cast<size_t>(t.from)].transitions.push_back(
                    static_cast<int>(l.transitions.size()));
                l.transitions.push_back(std::move(t));
            }
        }
        if (j.contains("anyState")) {
            const Json& ts = list(j["anyState"], where + ".anyState");
            for (size_t i = 0; i < ts.size(); ++i) {
                std::string w = at(where + ".anyState", i);
                checkKeys(ts[i], w, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
                AnimatorTransition t = transition(ts[i], w, stateNamed);
                if (ts[i].contains("canTransitionToSelf"))
                    t.canTransitionToSelf =
                        readBool(ts[i]["canTransitionToSelf"], w + ".canTransitionToSelf");
                if (t.conditions.empty() && !t.hasExitTime)
                    fail(w, "a transition from any state needs a condition or an exit time");
                l.anyState.push_back(static_cast<int>(l.transitions.size()));
                l.transitions.push_back(std::move(t));
            }
        }
        c_.layers_.push_back(std::move(l));
    }

    template <class StateNamed>
    AnimatorTransition transition(const Json& j, const std::string& where, StateNamed& stateNamed) {
        AnimatorTransition t;
        if (!j.contains("to")) fail(where, "a transition needs \"to\"");
        t.to = stateNamed(j["to"], where + ".to");
        if (j.contains("exitTime") && !j["exitTime"].is_null()) {
            t.hasExitTime = true;
            t.exitTime = readNumber(j["exitTime"], where + ".exitTime");
            if (t.exitTime < 0) fail(where + ".exitTime", "must not be negative");
        }
        if (j.contains("duration")) {
            t.duration = readNumber(j["duration"], where + ".duration");
            if (t.duration < 0) fail(where + ".duration", "must not be negative");
        }
        if (j.contains("conditions")) {
            const Json& cs = list(j["conditions"], where + ".conditions");
            for (size_t i = 0; i < cs.size(); ++i)
                t.conditions.push_back(condition(cs[i], at(where + ".conditions", i)));
        }
        if (t.conditions.empty() && !t.hasExitTime)
            fail(where, "a transition without conditions needs an exit time, or it would fire every frame");
        return t;
    }

    // {"parameter": "Speed", "op": ">", "value": 0.1} or the short strings "Speed > 0.1",
    // "Aim" (a bool that is true, or a trigger that is set) and "!Aim".
    AnimatorCondition condition(const Json& j, const std::string& where) {
        std::string name, op;
        std::optional<float> value;
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            for (const char* o : {" >= ", " <= ", " == ", " != ", " > ", " < "}) {
                size_t p = s.find(o);
                if (p == std::string::npos) continue;
                name = s.substr(0, p);
                op = std::string(o).substr(1, std::string(o).size() - 2);
                std::string rest = s.substr(p + std::string(o).size());
                try {
                    size_t used = 0;
                    value = std::stof(rest, &used);
                    if (used != rest.size()) throw std::invalid_argument(rest);
                } catch (const std::exception&) {
                    fail(where, "expected a number after \"" + op + "\" in \"" + s + "\"");
                }
                break;
            }
            if (op.empty()) {
                if (!s.empty() && s[0] == '!')
                    name = s.substr(1), op = "false";
                else
                    name = s, op = "true";
            }
        } else {
            checkKeys(j, where, {"parameter", "op", "value"});
            if (!j.contains("parameter")) fail(where, "a condition needs \"parameter\"");
            name = readString(j["parameter"], where + ".parameter");
            op = j.contains("op") ? readString(j["op"], where + ".op") : "true";
            if (j.contains("value")) {
                if (j["value"].is_boolean()) {
                    if (!j.contains("op"))
                        op = j["value"].get<bool>() ? "true" : "false";
                    else
                        fail(where + ".value", "a bool condition uses \"op\": \"true\" or \"false\"");
                } else {
                    value = readNumber(j["value"], where + ".value");
                }
            }
        }
        AnimatorCondition c;
        c.parameter = c_.parameterIndex(name);
        if (c.parameter < 0) fail(where, "unknown parameter \"" + name + "\"");
        const AnimatorParamType type = c_.parameters_[static_cast<size_t>(c.parameter)].type;
        using Op = AnimatorCondition::Op;
        const bool numeric = type == AnimatorParamType::Float || type == AnimatorParamType::Int;
        if (op == ">" || op == "<" || op == "==" || op == "!=" || op == ">=" || op == "<=") {
            if (!numeric)
                fail(where, "\"" + name + "\" is not a number; \"" + op + "\" needs a float or int");
            if (!value) fail(where, "\"" + op + "\" needs a value");
            if (type == AnimatorParamType::Float && (op == "==" || op == "!=" || op == ">=" || op == "<="))
                fail(where, "a float is compared with \">\" or \"<\" only");
            c.value = *value;
            // Integer >= and <= are > and < shifted by one.
            if (op == ">")
                c.op = Op::Greater;
            else if (op == "<")
                c.op = Op::Less;
            else if (op == ">=")
                c.op = Op::Greater, c.value -= 1;
            else if (op == "<=")
                c.op = Op::Less, c.value += 1;
            else if (op == "==")
                c.op = Op::Equals;
            else
                c.op = Op::NotEquals;
        } else if (op == "true" || op == "false") {
            if (type == AnimatorParamType::Trigger) {
                if (op == "false") fail(where, "a trigger condition cannot be negated");
                c.op = Op::Trigger;
            } else if (type == AnimatorParamType::Bool) {
                c.op = op == "true" ? Op::IsTrue : Op::IsFalse;
            } else {
                fail(where, "\"" + name + "\" is a number; compare it with an operator");
            }
        } else {
            fail(where, "unknown operator \"" + op + "\"");
        }
        return c;
    }

    AnimatorStateDef state(const Json& j, const std::string& where) {
        checkKeys(j, where,
                  {"name", "length", "loop", "speed", "speedParameter", "motion", "events", "rootMotion",
                   "behaviours"});
        AnimatorStateDef s;
        if (!j.contains("name")) fail(where, "a state needs a \"name\"");
        s.name = readString(j["name"], where + ".name");
        if (j.contains("length")) {
            s.length = readNumber(j["length"], where + ".length");
            if (s.length <= 0) fail(where + ".length", "must be above 0");
        }
        if (j.contains("loop")) s.loop = readBool(j["loop"], where + ".loop");
        if (j.contains("speed")) s.speed = readNumber(j["speed"], where + ".speed");
        if (j.contains("speedParameter")) {
            std::string p = readString(j["speedParameter"], where + ".speedParameter");
            s.speedParameter = c_.parameterIndex(p);
            if (s.speedParameter < 0 ||
                c_.parameters_[static_cast<size_t>(s.speedParameter)].type != AnimatorParamType::Float)
                fail(where + ".speedParameter", "unknown float parameter \"" + p + "\"");
        }
        MotionParser mp{c_.targets_};
        if (j.contains("motion")) {
            const Json& ms = list(j["motion"], where + ".motion");
            for (size_t i = 0; i < ms.size(); ++i)
                s.motion.push_back(mp.channel(ms[i], at(where + ".motion", i)));
        }
        if (j.contains("events")) {
            const Json& es = list(j["events"], where + ".events");
            for (size_t i = 0; i < es.size(); ++i)
                s.events.push_back(MotionParser::event(es[i], at(where + ".events", i)));
        }
        if (j.contains("rootMotion")) {
            std::string w = where + ".rootMotion";
            checkKeys(j["rootMotion"], w, {"velocity", "turn"});
            if (j["rootMotion"].contains("velocity"))
                s.rootVelocity = readVector(j["rootMotion"]["velocity"], w + ".velocity");
            if (j["rootMotion"].contains("turn"))
                s.rootTurn = readNumber(j["rootMotion"]["turn"], w + ".turn");
        }
        if (j.contains("behaviours")) {
            const Json& bs = list(j["behaviours"], where + ".behaviours");
            for (size_t i = 0; i < bs.size(); ++i)
                s.behaviours.push_back(behaviour(bs[i], at(where + ".behaviours", i)));
        }
        return s;
    }

    std::shared_ptr<const Reflected> behaviour(const Json& j, const std::string& where) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            fail(where, "a behaviour needs a \"type\"");
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::get().find(typeName);
        if (!type || type->isComponent) fail(where + ".type", "unknown state behaviour \"" + typeName + "\"");
        std::unique_ptr<Reflected> r = type->instantiate();
        if (!dynamic_cast<StateBehaviour*>(r.get()))
            fail(where + ".type", "\"" + typeName + "\" is not a state behaviour");
        ControllerReadContext ctx(engine_);
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            const FieldInfo* f = type->field(key);
            if (!f) fail(where, typeName + " has no field \"" + key + "\"");
            try {
                f->read(*r, value, ctx);
            } catch (const DataError& e) {
                fail(where + "." + key, e.what());
            } catch (const Json::exception& e) {
                fail(where + "." + key, e.what());
            }
        }
        return std::shared_ptr<const Reflected>(std::move(r));
    }

    void rig(const Json& j, const std::string& where) {
        checkKeys(j, where, {"leftArm", "rightArm", "head"});
        for (const char* arm : {"leftArm", "rightArm"}) {
            if (!j.contains(arm)) continue;
            const Json& a = list(j[arm], where + "." + arm);
            if (a.size() != 3) fail(where + "." + arm, "an arm is [upperArm, forearm, hand] paths");
            std::string* out = std::string(arm) == "leftArm" ? c_.rig_.leftArm : c_.rig_.rightArm;
            for (size_t i = 0; i < 3; ++i) out[i] = readString(a[i], at(where + "." + arm, i));
        }
        if (j.contains("head")) c_.rig_.head = readString(j["head"], where + ".head");
    }

    AnimatorController& c_;
    Engine* engine_;
};

std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& j, const std::string& name,
                                                                       Engine* engine) {
    auto c = std::make_shared<AnimatorController>();
    c->name_ = name;
    ControllerParser(*c, engine).parse(j);
    return c;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}
int AnimatorController::layerIndex(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}
int AnimatorController::stateIndex(int layer, std::string_view name) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimationClip> AnimationClip::fromJson(const Json& j, const std::string& defaultName) {
    checkKeys(j, "(root)", {"name", "length", "wrap", "motion", "events"});
    auto c = std::make_shared<AnimationClip>();
    c->name = j.contains("name") ? readString(j["name"], "name") : defaultName;
    if (c->name.empty()) fail("name", "a clip needs a name");
    if (j.contains("length")) {
        c->length = readNumber(j["length"], "length");
        if (c->length <= 0) fail("length", "must be above 0");
    }
    if (j.contains("wrap")) {
        std::string w = readString(j["wrap"], "wrap");
        if (w == "once")
            c->wrap = Wrap::Once;
        else if (w == "loop")
            c->wrap = Wrap::Loop;
        else if (w == "pingPong")
            c->wrap = Wrap::PingPong;
        else if (w == "clampForever")
            c->wrap = Wrap::ClampForever;
        else
            fail("wrap", "expected once, loop, pingPong or clampForever, got \"" + w + "\"");
    }
    MotionParser mp{c->targets};
    if (j.contains("motion")) {
        const Json& ms = list(j["motion"], "motion");
        for (size_t i = 0; i < ms.size(); ++i) c->motion.push_back(mp.channel(ms[i], at("motion", i)));
    }
    if (j.contains("events")) {
        const Json& es = list(j["events"], "events");
        for (size_t i = 0; i < es.size(); ++i)
            c->events.push_back(MotionParser::event(es[i], at("events", i)));
    }
    return c;
}

// ---- loading from content -----------------------------------------------------------------------

namespace {
Json readContentJson(Engine& engine, const char* folder, const std::string& name, std::string& file) {
    file = engine.scenes().contentFile(folder, name);
    if (file.empty()) throw DataError(std::string("bad ") + folder + " name \"" + name + "\"");
    std::ifstream in(file);
    if (!in) throw DataError(file + ": cannot open");
    try {
        return Json::parse(in);
    } catch (const Json::parse_error& e) {
        throw DataError(file + ": " + e.what());
    }
}
}  // namespace

namespace anim {
AnimatorControllerRef readControllerFile(Engine& engine, const std::string& name) {
    std::string file;
    Json j = readContentJson(engine, "animators", name, file);
    try {
        return AnimatorController::fromJson(j, name, &engine);
    } catch (const DataError& e) {
        throw DataError(file + ": " + e.what());
    }
}
AnimationClipRef readClipFile(Engine& engine, const std::string& name) {
    std::string file;
    Json j = readContentJson(engine, "animations", name, file);
    try {
        return AnimationClip::fromJson(j, name);
    } catch (const DataError& e) {
        throw DataError(file + ": " + e.what());
    }
}
}  // namespace anim

AnimatorControllerRef loadAnimatorController(Engine& engine, const std::string& name) {
    if (auto* m = engine.module<AnimationModule>()) return m->controller(engine, name);
    return anim::readControllerFile(engine, name);
}

AnimationClipRef loadAnimationClip(Engine& engine, const std::string& name) {
    if (auto* m = engine.module<AnimationModule>()) return m->clip(engine, name);
    return anim::readClipFile(engine, name);
}

void FieldCodec<AnimatorControllerRef>::read(const Json& j, AnimatorControllerRef& v, ReadContext& c) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) detail::wrongType("a controller name", j);
    v = loadAnimatorController(c.engine(), j.get<std::string>());
}

void FieldCodec<AnimationClipRef>::read(const Json& j, AnimationClipRef& v, ReadContext& c) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (j.is_object()) {
        v = AnimationClip::fromJson(j, "");
        return;
    }
    if (!j.is_string()) detail::wrongType("a clip name or an inline clip", j);
    v = loadAnimationClip(c.engine(), j.get<std::string>());
}

}  // namespace rs
