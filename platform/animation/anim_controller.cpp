// Reading animator controllers and legacy clips from content JSON. Every error names the file and
// the path inside the document.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace rs {

namespace {

// Hands the reader back so that the check can be chained straight into a loop over the elements.
// Anything that is not a list ends in an error raised at that value.
DataReader listAt(const DataReader& j) {
    if (!j.isList()) j.expected("a list");
    return j;
}

// Behaviour fields may name content (a sound clip); entities of a scene are out of reach.
class ControllerReadContext : public ReadContext {
public:
    // The engine may be null. A controller whose behaviours resolve no content can still be parsed
    // without one, because the pointer is tested at the moment of use and not here.
    explicit ControllerReadContext(Engine* engine) : engine_(engine) {}
    Engine& engine() override {
        if (!engine_) throw DataError("this field needs an engine to resolve content");
        return *engine_;
    }
    Entity* entityAt(const std::string& path) override {
        throw DataError("a controller cannot refer to the scene entity \"" + path + "\"");
    }
    // Templates and assets are both fetched through engine(), not engine_, so a missing engine
    // becomes a DataError instead of a null dereference.
    Entity* templateNamed(const std::string& name) override {
        return &engine().scenes().templatePrototype(name);
    }
    Object* assetNamed(const std::string& name) override { return &engine().scenes().asset(name); }

private:
    Engine* engine_;
};

}  // namespace

namespace anim {
// Picks the message type from the JSON type. Integers are tested ahead of numbers in general, so 3
// travels as an int and 3.5 as a float. A list must hold exactly three entries to be read as a
// vector. None gives the empty monostate, and whatever is left over is an error.
MessageArg eventArgument(const DataReader& j) {
    if (j.isNull()) return std::monostate{};
    if (j.isBool()) return j.asBool();
    if (j.isInteger()) return j.asInt();
    if (j.isNumber()) return j.asFloat();
    if (j.isString()) return j.asString();
    if (j.isList() && j.size() == 3) return readVec3(j);
    j.fail("an event argument is none, a bool, an int, a float, a string or [x, y, z]");
}
}  // namespace anim

// Motion channels and events, shared by controller states and legacy clips.
struct MotionParser {
    // Borrowed from the controller or clip being built, which must outlive the parser. States of
    // one controller share a single table, so a target index means the same path in every layer
    // and state.
    std::vector<std::string>& targets;

    // Returns the position of a path in the table and appends it on first use. An empty path is
    // stored as ".", so both spellings share one entry. Indices already handed out stay valid
    // because entries are added at the end and not reordered.
    int targetIndex(const std::string& path) {
        std::string p = path.empty() ? "." : path;
        auto it = std::find(targets.begin(), targets.end(), p);
        if (it != targets.end()) return static_cast<int>(it - targets.begin());
        targets.push_back(p);
        return static_cast<int>(targets.size() - 1);
    }

    // Builds one animated property of one target. A channel without "target" uses ".", one without
    // "property" animates the position, and one without "tangents" is smooth. The defaults pass
    // the checks below, so the optional readers are dereferenced for an error when the key was
    // really present.
    MotionChannel channel(const DataReader& j) {
        j.allowKeys({"target", "property", "keys", "tangents"});
        MotionChannel c;
        auto target = j.find("target");
        c.target = targetIndex(target ? target->asString() : ".");
        auto property = j.find("property");
        std::string prop = property ? property->asString() : "position";
        if (prop == "position")
            c.property = MotionChannel::Property::Position;
        else if (prop == "rotation")
            c.property = MotionChannel::Property::Rotation;
        else
            property->fail("expected \"position\" or \"rotation\", got \"" + prop + "\"");
        auto tangents = j.find("tangents");
        std::string mode = tangents ? tangents->asString() : "smooth";
        if (mode != "smooth" && mode != "linear" && mode != "flat")
            tangents->fail("expected \"smooth\", \"linear\" or \"flat\", got \"" + mode + "\"");
        if (!j.has("keys")) j.fail("a motion channel needs \"keys\"");
        DataReader keys = listAt(j["keys"]);
        if (keys.empty()) keys.fail("a motion channel needs at least one key");
        // Each key is split over three curves that share its time: [0.5, [1, 2, 3]] adds (0.5, 1)
        // to x, (0.5, 2) to y and (0.5, 3) to z. The three curves therefore have the same number
        // of keys.
        std::vector<Keyframe> kx, ky, kz;
        for (DataReader k : keys.elements()) {
            if (!k.isList() || k.size() != 2) k.fail("a key is [normalisedTime, [x, y, z]]");
            float t = k[0].asFloat();
            Vec3 v = readVec3(k[1]);
            kx.push_back({t, v.x});
            ky.push_back({t, v.y});
            kz.push_back({t, v.z});
        }
        c.x = AnimationCurve(kx), c.y = AnimationCurve(ky), c.z = AnimationCurve(kz);
        // Tangents are set once the curves hold all their keys, with the same mode for the three
        // axes.
        for (AnimationCurve* curve : {&c.x, &c.y, &c.z}) curve->setTangents(mode.c_str());
        return c;
    }

    // Static because an event needs no target table. The time has a lower bound of 0 and no upper
    // bound here. The method name is turned into a MessageId after the empty check, and a missing
    // "argument" leaves the default of the definition.
    static AnimationEventDef event(const DataReader& j) {
        j.allowKeys({"time", "method", "argument"});
        AnimationEventDef e;
        if (!j.has("time") || !j.has("method")) j.fail("an event needs \"time\" and \"method\"");
        e.time = j["time"].asFloat();
        if (e.time < 0) j["time"].fail("must not be negative");
        const std::string& method = j["method"].asString();
        if (method.empty()) j["method"].fail("must not be empty");
        e.method = MessageId(method);
        if (auto argument = j.find("argument")) e.argument = anim::eventArgument(*argument);
        return e;
    }
};

// Fills a controller in place from its JSON. Parameters, states and targets are referred to by
// index from conditions, transitions and channels, so each table has to hold an entry before
// something that names it is read. An error leaves the controller half filled, which is why
// fromJson hands it out after parse has returned.
class ControllerParser {
public:
    ControllerParser(AnimatorController& c, Engine* engine) : c_(c), engine_(engine) {}

    // Parameters come first whatever their place in the document, because layers turn parameter
    // names into indices while they are read. Reading the layers earlier would make every
    // condition fail with an unknown parameter.
    void parse(const DataReader& j) {
        j.allowKeys({"parameters", "layers", "rig"});
        if (auto ps = j.find("parameters"))
            for (DataReader p : listAt(*ps).elements()) parameter(p);
        if (!j.has("layers")) j.fail("a controller needs at least one layer in \"layers\"");
        DataReader ls = listAt(j["layers"]);
        if (ls.empty()) ls.fail("a controller needs at least one layer");
        for (DataReader l : ls.elements()) layer(l);
        if (auto r = j.find("rig")) rig(*r);
    }

private:
    // Adds one parameter. Its position in parameters_ is the index that conditions and
    // speedParameter store, so the order of the list matters and a repeated name is refused.
    void parameter(const DataReader& j) {
        j.allowKeys({"name", "type", "default"});
        AnimatorParamDef p;
        if (!j.has("name") || !j.has("type")) j.fail("a parameter needs \"name\" and \"type\"");
        p.name = j["name"].asString();
        if (c_.parameterIndex(p.name) >= 0) j["name"].fail("parameter \"" + p.name + "\" is declared twice");
        const std::string& type = j["type"].asString();
        if (type == "float")
            p.type = AnimatorParamType::Float;
        else if (type == "int")
            p.type = AnimatorParamType::Int;
        else if (type == "bool")
            p.type = AnimatorParamType::Bool;
        else if (type == "trigger")
            p.type = AnimatorParamType::Trigger;
        else
            j["type"].fail("expected float, int, bool or trigger, got \"" + type + "\"");
        // All defaults are held as a float: true becomes 1 and false 0, and an int is rounded to
        // the nearest whole number, so 2.6 is stored as 3. A trigger refuses a default.
        if (auto d = j.find("default")) {
            if (p.type == AnimatorParamType::Bool)
                p.defaultValue = d->asBool() ? 1.f : 0.f;
            else if (p.type == AnimatorParamType::Trigger)
                d->fail("a trigger has no default");
            else
                p.defaultValue = d->asFloat();
            if (p.type == AnimatorParamType::Int) p.defaultValue = std::round(p.defaultValue);
        }
        c_.parameters_.push_back(std::move(p));
    }

    // Builds the layer in a local and appends it at the very end. Until then layers_ holds just
    // the earlier layers, which both the generated name and the base layer test depend on.
    void layer(const DataReader& j) {
        j.allowKeys({"name", "weight", "defaultState", "ikPass", "states", "transitions", "anyState"});
        AnimatorLayerDef l;
        auto name = j.find("name");
        // An unnamed layer is called after its index, so the second one becomes "Layer 1". That
        // can collide with a name written out elsewhere, in which case the error points at the
        // layer itself, as there is no "name" value to point at.
        l.name = name ? name->asString() : "Layer " + std::to_string(c_.layers_.size());
        if (c_.layerIndex(l.name) >= 0) (name ? *name : j).fail("layer \"" + l.name + "\" is declared twice");
        // Weights outside 0 to 1 are clamped silently, not refused: 1.5 becomes 1.
        if (auto w = j.find("weight")) l.weight = std::clamp(w->asFloat(), 0.f, 1.f);
        if (c_.layers_.empty()) l.weight = 1;  // the base layer always plays in full
        if (auto ik = j.find("ikPass")) l.ikPass = ik->asBool();
        if (!j.has("states")) j.fail("a layer needs \"states\"");
        DataReader ss = listAt(j["states"]);
        if (ss.empty()) ss.fail("a layer needs at least one state");
        for (DataReader sj : ss.elements()) {
            l.states.push_back(state(sj));
            // Compares the state just added with those before it. The bound k + 1 < size leaves
            // out the last entry, which would otherwise match itself.
            for (size_t k = 0; k + 1 < l.states.size(); ++k)
                if (l.states[k].name == l.states.back().name)
                    sj["name"].fail("state \"" + l.states.back().name + "\" is declared twice");
        }
        // Turns a state name into its index within this layer. It captures the layer by reference
        // and is used after the loop above has read all states, so a transition may lead to a
        // state declared later in the list. States of other layers cannot be reached.
        auto stateNamed = [&](const DataReader& v) {
            const std::string& n = v.asString();
            for (size_t i = 0; i < l.states.size(); ++i)
                if (l.states[i].name == n) return static_cast<int>(i);
            v.fail("unknown state \"" + n + "\"");
        };
        if (auto d = j.find("defaultState")) l.defaultState = stateNamed(*d);
        if (auto ts = j.find("transitions")) {
            for (DataReader tj : listAt(*ts).elements()) {
                tj.allowKeys({"from", "to", "conditions", "exitTime", "duration"});
                if (!tj.has("from"))
                    tj.fail("a transition needs \"from\" (use the layer's \"anyState\" list for any state)");
                // The shared parts are read first, then the source state. The "from" key is
                // handled here because transitions from any state have none.
                AnimatorTransition t = transition(tj, stateNamed);
                t.from = stateNamed(tj["from"]);
                // The layer owns one list of transitions and each state keeps indices into it. The
                // index is taken before the push, so it equals the old size: with two transitions
                // stored, the new one is number 2. Swapping the two statements would make it point
                // one past its entry.
                l.states[static_cast<size_t>(t.from)].transitions.push_back(
                    static_cast<int>(l.transitions.size()));
                l.transitions.push_back(std::move(t));
            }
        }
        if (auto ts = j.find("anyState")) {
            for (DataReader tj : listAt(*ts).elements()) {
                tj.allowKeys({"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
                AnimatorTransition t = transition(tj, stateNamed);
                if (auto self = tj.find("canTransitionToSelf")) t.canTransitionToSelf = self->asBool();
                if (t.conditions.empty() && !t.hasExitTime)
                    tj.fail("a transition from any state needs a condition or an exit time");
                // These go into the same list as the ordinary transitions, and anyState records
                // which indices they have. Their "from" is left at its default.
                l.anyState.push_back(static_cast<int>(l.transitions.size()));
                l.transitions.push_back(std::move(t));
            }
        }
        c_.layers_.push_back(std::move(l));
    }

    // Reads what both kinds of transition have in common. It is a template because stateNamed is a
    // lambda, whose type has no name. The caller checks the allowed keys, since they differ
    // between the two kinds.
    template <class StateNamed>
    AnimatorTransition transition(const DataReader& j, StateNamed& stateNamed) {
        AnimatorTransition t;
        if (!j.has("to")) j.fail("a transition needs \"to\"");
        t.to = stateNamed(j["to"]);
        // An explicit null counts as no exit time, just like a missing key, so hasExitTime is not
        // set for it.
        if (auto exit = j.find("exitTime"); exit && !exit->isNull()) {
            t.hasExitTime = true;
            t.exitTime = exit->asFloat();
            if (t.exitTime < 0) exit->fail("must not be negative");
        }
        if (auto d = j.find("duration")) {
            t.duration = d->asFloat();
            if (t.duration < 0) d->fail("must not be negative");
        }
        if (auto cs = j.find("conditions"))
            for (DataReader cj : listAt(*cs).elements()) t.conditions.push_back(condition(cj));
        if (t.conditions.empty() && !t.hasExitTime)
            j.fail("a transition without conditions needs an exit time, or it would fire every frame");
        return t;
    }

    // {"parameter": "Speed", "op": ">", "value": 0.1} or the short strings "Speed > 0.1",
    // "Aim" (a bool that is true, or a trigger that is set) and "!Aim".
    AnimatorCondition condition(const DataReader& j) {
        std::string name, op;
        std::optional<float> value;
        if (j.isString()) {
            const std::string& s = j.asString();
            // The operator has to stand between spaces. "Speed > 0.1" is split at position 5 into
            // the name "Speed", the operator ">" and the rest "0.1". "Speed>0.1" matches none of
            // these, so the whole text is taken as a parameter name.
            for (const char* o : {" >= ", " <= ", " == ", " != ", " > ", " < "}) {
                size_t p = s.find(o);
                if (p == std::string::npos) continue;
                name = s.substr(0, p);
                // Cuts off the space on either side: " >= " has four characters, and two of them
                // starting at position 1 give ">=".
                op = std::string(o).substr(1, std::string(o).size() - 2);
                std::string rest = s.substr(p + std::string(o).size());
                try {
                    size_t used = 0;
                    value = std::stof(rest, &used);
                    // stof stops at the first character it cannot use and also accepts words such
                    // as "inf" and "nan". Comparing the used length refuses "0.1x", where 3 of 4
                    // characters are read, and isfinite refuses the others. The throw joins the
                    // errors of stof itself in the catch below.
                    if (used != rest.size() || !std::isfinite(*value)) throw std::invalid_argument(rest);
                } catch (const std::exception&) {
                    j.fail("expected a number after \"" + op + "\" in \"" + s + "\"");
                }
                break;
            }
            // No operator was found, so the text is a bare name. "!Aim" gives the name "Aim" with
            // "false", and "Aim" gives "true", the same words the object form uses for "op".
            if (op.empty()) {
                if (!s.empty() && s[0] == '!')
                    name = s.substr(1), op = "false";
                else
                    name = s, op = "true";
            }
        } else {
            j.allowKeys({"parameter", "op", "value"});
            if (!j.has("parameter")) j.fail("a condition needs \"parameter\"");
            name = j["parameter"].asString();
            op = j.has("op") ? j["op"].asString() : "true";
            if (auto v = j.find("value")) {
                // A bool "value" stands in for the operator: {"parameter": "Aim", "value": false}
                // means the same as "!Aim". Together with "op" the two could contradict each
                // other, so that is refused.
                if (v->isBool()) {
                    if (!j.has("op"))
                        op = v->asBool() ? "true" : "false";
                    else
                        v->fail("a bool condition uses \"op\": \"true\" or \"false\"");
                } else {
                    value = v->asFloat();
                }
            }
        }
        AnimatorCondition c;
        // The condition stores an index into parameters_, which works because all parameters have
        // been read by now. A negative result must be refused before it is used as a subscript on
        // the next lines.
        c.parameter = c_.parameterIndex(name);
        if (c.parameter < 0) j.fail("unknown parameter \"" + name + "\"");
        const AnimatorParamType type = c_.parameters_[static_cast<size_t>(c.parameter)].type;
        using Op = AnimatorCondition::Op;
        const bool numeric = type == AnimatorParamType::Float || type == AnimatorParamType::Int;
        if (op == ">" || op == "<" || op == "==" || op == "!=" || op == ">=" || op == "<=") {
            if (!numeric) j.fail("\"" + name + "\" is not a number; \"" + op + "\" needs a float or int");
            if (!value) j.fail("\"" + op + "\" needs a value");
            // The shift by one used below for >= and <= holds for whole numbers alone, so a float
            // parameter is kept to > and <.
            if (type == AnimatorParamType::Float && (op == "==" || op == "!=" || op == ">=" || op == "<="))
                j.fail("a float is compared with \">\" or \"<\" only");
            // For an int, "Ammo >= 3" becomes Greater with 2 and "Ammo <= 3" becomes Less with 4.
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
            // The word "true" has two meanings: for a trigger it asks whether it is set, for a
            // bool whether it is true. A negated trigger and a bare number are both errors.
            if (type == AnimatorParamType::Trigger) {
                if (op == "false") j.fail("a trigger condition cannot be negated");
                c.op = Op::Trigger;
            } else if (type == AnimatorParamType::Bool) {
                c.op = op == "true" ? Op::IsTrue : Op::IsFalse;
            } else {
                j.fail("\"" + name + "\" is a number; compare it with an operator");
            }
        } else {
            j.fail("unknown operator \"" + op + "\"");
        }
        return c;
    }

    // Reads one state without its transitions, which the layer adds once all its states are known.
    // Keys that are missing keep the defaults of AnimatorStateDef.
    AnimatorStateDef state(const DataReader& j) {
        j.allowKeys({"name", "length", "loop", "speed", "speedParameter", "motion", "events", "rootMotion",
                     "behaviours"});
        AnimatorStateDef s;
        if (!j.has("name")) j.fail("a state needs a \"name\"");
        s.name = j["name"].asString();
        if (auto len = j.find("length")) {
            s.length = len->asFloat();
            if (s.length <= 0) len->fail("must be above 0");
        }
        if (auto loop = j.find("loop")) s.loop = loop->asBool();
        if (auto speed = j.find("speed")) s.speed = speed->asFloat();
        if (auto sp = j.find("speedParameter")) {
            const std::string& p = sp->asString();
            // Just a float parameter may drive the speed. The test for a negative index has to
            // come first, because the second half of the condition uses it as a subscript.
            s.speedParameter = c_.parameterIndex(p);
            if (s.speedParameter < 0 ||
                c_.parameters_[static_cast<size_t>(s.speedParameter)].type != AnimatorParamType::Float)
                sp->fail("unknown float parameter \"" + p + "\"");
        }
        // A new parser for each state, but it refers to the controller's own target table, so
        // paths used by several states are stored once.
        MotionParser mp{c_.targets_};
        if (auto ms = j.find("motion"))
            for (DataReader m : listAt(*ms).elements()) s.motion.push_back(mp.channel(m));
        if (auto es = j.find("events"))
            for (DataReader e : listAt(*es).elements()) s.events.push_back(MotionParser::event(e));
        if (auto rm = j.find("rootMotion")) {
            rm->allowKeys({"velocity", "turn"});
            if (auto v = rm->find("velocity")) s.rootVelocity = readVec3(*v);
            if (auto t = rm->find("turn")) s.rootTurn = t->asFloat();
        }
        if (auto bs = j.find("behaviours"))
            for (DataReader b : listAt(*bs).elements()) s.behaviours.push_back(behaviour(b));
        return s;
    }

    // Creates a behaviour from its registered type name and fills its fields through reflection.
    // The finished object is shared as const, so whoever plays the controller cannot change it
    // through this pointer.
    std::shared_ptr<const Reflected> behaviour(const DataReader& j) {
        if (!j.isObject() || !j.has("type") || !j["type"].isString()) j.fail("a behaviour needs a \"type\"");
        const std::string& typeName = j["type"].asString();
        const TypeInfo* type = TypeRegistry::get().find(typeName);
        // Components are registered in the same place as behaviours, so finding the name is not
        // enough.
        if (!type || type->isComponent) j["type"].fail("unknown state behaviour \"" + typeName + "\"");
        std::unique_ptr<Reflected> r = type->instantiate();
        // The registry also knows types that are neither, and the cast on a real instance settles
        // it before a field is written.
        if (!dynamic_cast<StateBehaviour*>(r.get()))
            j["type"].fail("\"" + typeName + "\" is not a state behaviour");
        ControllerReadContext ctx(engine_);
        // Walks the members of the JSON, not the fields of the type. A field that is not mentioned
        // keeps the value it got on creation, and a misspelt key is reported instead of being
        // dropped.
        j.forEachMember([&](const std::string& key, const DataReader& value) {
            if (key == "type") return;
            const FieldInfo* f = type->field(key);
            if (!f) j.fail(typeName + " has no field \"" + key + "\"");
            try {
                f->read(*r, value, ctx);
            } catch (const DataError& e) {
                // A field reader may throw without knowing its place in the document, so the error
                // is passed on through the reader of this value.
                value.rethrow(e);
            }
        });
        return std::shared_ptr<const Reflected>(std::move(r));
    }

    // Every part of the rig is optional. An arm that is given must be complete, with its paths
    // stored in the order upper arm, forearm, hand.
    void rig(const DataReader& j) {
        j.allowKeys({"leftArm", "rightArm", "head"});
        for (const char* arm : {"leftArm", "rightArm"}) {
            auto a = j.find(arm);
            if (!a) continue;
            // Called for its check alone, so that a wrong type is reported as such before the size
            // is looked at.
            listAt(*a);
            if (a->size() != 3) a->fail("an arm is [upperArm, forearm, hand] paths");
            std::string* out = std::string(arm) == "leftArm" ? c_.rig_.leftArm : c_.rig_.rightArm;
            for (size_t i = 0; i < 3; ++i) out[i] = (*a)[i].asString();
        }
        if (auto h = j.find("head")) c_.rig_.head = h->asString();
    }

    AnimatorController& c_;
    Engine* engine_;
};

// The controller is changeable while the parser works on it and becomes const on return. If
// parsing throws, the partly built object is released and the caller gets nothing.
std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const DataReader& j,
                                                                       const std::string& name,
                                                                       Engine* engine) {
    auto c = std::make_shared<AnimatorController>();
    c->name_ = name;
    ControllerParser(*c, engine).parse(j);
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::fromText(std::string_view text,
                                                                       const std::string& name,
                                                                       Engine* engine) {
    // The name in angle brackets takes the place of a file name for the document, since this text
    // comes from memory.
    DataDocument doc = DataDocument::parse(text, "<" + name + ">");
    return fromJson(doc.root(), name, engine);
}

// Linear search that returns -1 for an unknown name. The parser uses it both to resolve names and
// to detect duplicates, so callers must test the sign before using the result as a subscript.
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
// State indices count within one layer. A layer outside the range gives -1 just like an unknown
// state, so the result of layerIndex can be passed in unchecked.
int AnimatorController::stateIndex(int layer, std::string_view name) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The name in the document wins over defaultName. If both are empty the clip is refused, which is
// how an inline clip is made to carry its own "name".
std::shared_ptr<const AnimationClip> AnimationClip::fromJson(const DataReader& j,
                                                             const std::string& defaultName) {
    j.allowKeys({"name", "length", "wrap", "motion", "events"});
    auto c = std::make_shared<AnimationClip>();
    auto name = j.find("name");
    c->name = name ? name->asString() : defaultName;
    if (c->name.empty()) (name ? *name : j).fail("a clip needs a name");
    if (auto len = j.find("length")) {
        c->length = len->asFloat();
        if (c->length <= 0) len->fail("must be above 0");
    }
    if (auto wrap = j.find("wrap")) {
        const std::string& w = wrap->asString();
        if (w == "once")
            c->wrap = Wrap::Once;
        else if (w == "loop")
            c->wrap = Wrap::Loop;
        else if (w == "pingPong")
            c->wrap = Wrap::PingPong;
        else if (w == "clampForever")
            c->wrap = Wrap::ClampForever;
        else
            wrap->fail("expected once, loop, pingPong or clampForever, got \"" + w + "\"");
    }
    // Each clip has its own target table, so target indices of different clips must not be mixed.
    MotionParser mp{c->targets};
    if (auto ms = j.find("motion"))
        for (DataReader m : listAt(*ms).elements()) c->motion.push_back(mp.channel(m));
    if (auto es = j.find("events"))
        for (DataReader e : listAt(*es).elements()) c->events.push_back(MotionParser::event(e));
    return c;
}

// ---- loading from content -----------------------------------------------------------------------

namespace {
// An empty path from contentFile means that the name was not accepted, and this is reported before
// an attempt to open a file.
DataDocument readContentFile(Engine& engine, const char* folder, const std::string& name) {
    std::string file = engine.scenes().contentFile(folder, name);
    if (file.empty()) throw DataError(std::string("bad ") + folder + " name \"" + name + "\"");
    return DataDocument::readFile(file);
}
}  // namespace

namespace anim {
// Reads and parses the file on each call without asking the module. The engine is passed along so
// that behaviour fields can resolve content.
AnimatorControllerRef readControllerFile(Engine& engine, const std::string& name) {
    DataDocument doc = readContentFile(engine, "animators", name);
    return AnimatorController::fromJson(doc.root(), name, &engine);
}
AnimationClipRef readClipFile(Engine& engine, const std::string& name) {
    DataDocument doc = readContentFile(engine, "animations", name);
    return AnimationClip::fromJson(doc.root(), name);
}
}  // namespace anim

// Goes through the AnimationModule if the engine has one. Without it the file is parsed anew each
// time, so two calls with one name give two separate controllers.
AnimatorControllerRef loadAnimatorController(Engine& engine, const std::string& name) {
    if (auto* m = engine.module<AnimationModule>()) return m->controller(engine, name);
    return anim::readControllerFile(engine, name);
}

AnimationClipRef loadAnimationClip(Engine& engine, const std::string& name) {
    if (auto* m = engine.module<AnimationModule>()) return m->clip(engine, name);
    return anim::readClipFile(engine, name);
}

// A null or empty name clears the reference and needs no engine. The engine is asked for after the
// type check, when there is a name to load.
void FieldCodec<AnimatorControllerRef>::read(const DataReader& j, AnimatorControllerRef& v, ReadContext& c) {
    if (j.isNull() || (j.isString() && j.asString().empty())) {
        v = nullptr;
        return;
    }
    if (!j.isString()) j.expected("a controller name");
    v = loadAnimatorController(c.engine(), j.asString());
}

void FieldCodec<AnimationClipRef>::read(const DataReader& j, AnimationClipRef& v, ReadContext& c) {
    if (j.isNull()) {
        v = nullptr;
        return;
    }
    if (j.isObject()) {
        // An inline clip is parsed on the spot, without the engine or the module. The empty
        // default name makes "name" mandatory in it.
        v = AnimationClip::fromJson(j, "");
        return;
    }
    if (!j.isString()) j.expected("a clip name or an inline clip");
    v = loadAnimationClip(c.engine(), j.asString());
}

}  // namespace rs
