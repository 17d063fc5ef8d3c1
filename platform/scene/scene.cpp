#include "platform/scene/scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/engine.h"
#include "platform/scene/clone.h"

namespace rs {
namespace fs = std::filesystem;

bool isSafeContentName(const std::string& name, bool allowFolders) {
    if (name.empty() || name.size() > 200) return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == ".." || part.front() == '.') return false;
        for (char ch : part) {
            auto c = static_cast<unsigned char>(ch);
            if (!(std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c == '.')) return false;
        }
        if (slash == std::string::npos) return true;
        if (!allowFolders) return false;
        start = slash + 1;
    }
}

// Builds entity trees from scene data. Pass one creates every entity and component, so that
// pass two can resolve references in any direction while it reads the fields.
class SceneLoader : public ReadContext {
public:
    SceneLoader(Engine& engine, SceneManager& scenes, bool prototypes)
        : engine_(engine), scenes_(scenes), prototypes_(prototypes) {}
    ~SceneLoader() override {
        if (!kept_) discard();
    }

    Engine& engine() override { return engine_; }

    Entity* entityAt(const std::string& path) override {
        if (roots_.empty()) throw DataError("no entity at \"" + path + "\"");
        Transform* t = nullptr;
        if (prototypes_) {
            // Inside a template, paths start at the template's root ("." is the root).
            t = roots_.front()->transform().find(path);
        } else {
            size_t slash = path.find('/');
            std::string first = path.substr(0, slash);
            for (Entity* r : roots_)
                if (r->name() == first) {
                    t = slash == std::string::npos ? &r->transform()
                                                   : r->transform().find(path.substr(slash + 1));
                    if (t) break;
                }
        }
        if (!t) throw DataError("no entity at \"" + path + "\"");
        return &t->entity();
    }
    Entity* templateNamed(const std::string& name) override { return &scenes_.templatePrototype(name); }
    Object* assetNamed(const std::string& name) override { return &scenes_.asset(name); }

    void build(const Json& entities, const std::string& where) {
        if (!entities.is_array()) throw DataError(where + ": expected a list of entities");
        for (size_t i = 0; i < entities.size(); ++i)
            roots_.push_back(&buildEntity(entities[i], nullptr, where + "[" + std::to_string(i) + "]"));
    }

    void applyFields() {
        for (const Pending& p : pending_) {
            const TypeInfo& type = p.component->type();
            for (auto& [key, value] : p.json->items()) {
                if (key == "type") continue;
                if (key == "enabled") {
                    if (!value.is_boolean()) throw DataError(p.where + ".enabled: expected bool");
                    p.component->enabled_ = value.get<bool>();
                    continue;
                }
                const FieldInfo* f = type.field(key);
                if (!f) throw DataError(p.where + ": " + type.name + " has no field \"" + key + "\"");
                try {
                    f->read(*p.component, value, *this);
                } catch (const DataError& e) {
                    throw DataError(p.where + "." + key + ": " + e.what());
                } catch (const Json::exception& e) {
                    throw DataError(p.where + "." + key + ": " + e.what());
                }
            }
        }
        pending_.clear();
    }

    const std::vector<Entity*>& roots() const { return roots_; }
    std::vector<std::unique_ptr<Entity>> take() {
        kept_ = true;
        return std::move(nodes_);
    }
    void discard() {
        for (Entity* r : roots_) engine_.destroyTreeSilently(*r);
        roots_.clear();
        nodes_.clear();
        kept_ = true;
    }

private:
    struct Pending {
        Component* component;
        const Json* json;
        std::string where;
    };

    static void setPose(Entity& e, const Json& j, const std::string& where) {
        try {
            if (j.contains("position")) e.transform_.localPosition_ = readVec3(j["position"]);
            if (j.contains("rotation")) e.transform_.localRotation_ = readRotation(j["rotation"]);
            if (j.contains("scale")) e.transform_.localScale_ = readVec3(j["scale"]);
        } catch (const DataError& ex) {
            throw DataError(where + ": " + ex.what());
        }
        e.transform_.dirty_ = true;
    }

    void setHeader(Entity& e, const Json& j, const std::string& where) {
        if (j.contains("name")) {
            if (!j["name"].is_string()) throw DataError(where + ".name: expected string");
            e.name_ = j["name"].get<std::string>();
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) throw DataError(where + ".tag: expected string");
            e.tag_ = j["tag"].get<std::string>();
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            int layer = l.is_number_integer() ? l.get<int>()
                        : l.is_string()       ? engine_.layerFromName(l.get<std::string>())
                                              : -1;
            if (layer < 0 || layer > 31) throw DataError(where + ".layer: unknown layer " + l.dump());
            e.layer_ = layer;
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) throw DataError(where + ".active: expected bool");
            e.activeSelf_ = j["active"].get<bool>();
        }
        setPose(e, j, where);
    }

    void addComponents(Entity& e, const Json& list, const std::string& where) {
        if (!list.is_array()) throw DataError(where + ": expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string w = where + "[" + std::to_string(i) + "]";
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                throw DataError(w + ": a component needs a \"type\"");
            std::string typeName = cj["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::get().find(typeName);
            if (!type || !type->isComponent)
                throw DataError(w + ": unknown component type \"" + typeName + "\"");
            std::unique_ptr<Reflected> r = type->instantiate();
            auto* c = static_cast<Component*>(r.release());
            c->entity_ = &e;
            engine_.objects().add(c);
            e.components_.emplace_back(c);
            pending_.push_back({c, &cj, w + " (" + typeName + ")"});
        }
    }

    void attach(Entity& e, Entity* parent) {
        if (!parent) return;
        e.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&e.transform_);
    }

    Entity& buildEntity(const Json& j, Entity* parent, const std::string& where) {
        static const std::set<std::string> keys = {"name",     "tag",      "layer",    "active",
                                                   "position", "rotation", "scale",    "components",
                                                   "children", "template", "overrides"};
        if (!j.is_object()) throw DataError(where + ": expected an entity object");
        for (auto& [k, v] : j.items())
            if (!keys.count(k)) throw DataError(where + ": unknown key \"" + k + "\"");
        Entity* e = nullptr;
        if (j.contains("template")) {
            if (!j["template"].is_string()) throw DataError(where + ".template: expected a template name");
            Entity* proto;
            try {
                proto = &scenes_.templatePrototype(j["template"].get<std::string>());
            } catch (const DataError& ex) {
                throw DataError(where + ".template: " + ex.what());
            }
            ClonedTree tree = cloneTree(engine_, *proto, prototypes_);
            e = tree.root;
            for (auto& n : tree.nodes) nodes_.push_back(std::move(n));
            attach(*e, parent);
            setHeader(*e, j, where);
            if (j.contains("overrides")) applyOverrides(*e, j["overrides"], where + ".overrides");
        } else {
            if (!j.contains("name")) throw DataError(where + ": an entity needs a \"name\"");
            nodes_.push_back(std::make_unique<Entity>(engine_, ""));
            e = nodes_.back().get();
            e->prototype_ = prototypes_;
            attach(*e, parent);
            setHeader(*e, j, where);
            if (j.contains("overrides"))
                throw DataError(where + ".overrides: only a template instance has overrides");
        }
        if (j.contains("components")) addComponents(*e, j["components"], where + ".components");
        if (j.contains("children")) {
            const Json& ch = j["children"];
            if (!ch.is_array()) throw DataError(where + ".children: expected a list of entities");
            for (size_t i = 0; i < ch.size(); ++i)
                buildEntity(ch[i], e, where + ".children[" + std::to_string(i) + "]");
        }
        return *e;
    }

    // "child/path" changes the entity; "child/path#Type" changes fields of its component.
    void applyOverrides(Entity& root, const Json& overrides, const std::string& where) {
        if (!overrides.is_object()) throw DataError(where + ": expected an object");
        for (auto& [key, value] : overrides.items()) {
            std::string w = where + "[\"" + key + "\"]";
            std::string path = key, typeName;
            if (size_t hash = key.find('#'); hash != std::string::npos) {
                path = key.substr(0, hash);
                typeName = key.substr(hash + 1);
            }
            Transform* t = root.transform().find(path.empty() ? "." : path);
            if (!t) throw DataError(w + ": the template has no entity \"" + path + "\"");
            Entity& target = t->entity();
            if (!value.is_object()) throw DataError(w + ": expected an object");
            if (typeName.empty()) {
                for (auto& [k, v] : value.items())
                    if (k != "name" && k != "tag" && k != "layer" && k != "active" && k != "position" &&
                        k != "rotation" && k != "scale" && k != "components" && k != "children")
                        throw DataError(w + ": cannot override \"" + k + "\" of an entity");
                setHeader(target, value, w);
                // An instance may add components and children anywhere inside its template (a gun
                // mounted on a rig's arms, say).
                if (value.contains("components"))
                    addComponents(target, value["components"], w + ".components");
                if (value.contains("children")) {
                    const Json& ch = value["children"];
                    if (!ch.is_array()) throw DataError(w + ".children: expected a list of entities");
                    for (size_t i = 0; i < ch.size(); ++i)
                        buildEntity(ch[i], &target, w + ".children[" + std::to_string(i) + "]");
                }
                continue;
            }
            const TypeInfo* type = TypeRegistry::get().find(typeName);
            if (!type) throw DataError(w + ": unknown component type \"" + typeName + "\"");
            Component* c = target.getComponent(*type);
            if (!c) throw DataError(w + ": \"" + target.name() + "\" has no " + typeName);
            pending_.push_back({c, &value, w});
        }
    }

    Engine& engine_;
    SceneManager& scenes_;
    bool prototypes_;
    bool kept_ = false;
    std::vector<std::unique_ptr<Entity>> nodes_;
    std::vector<Entity*> roots_;
    std::vector<Pending> pending_;
};

// ---- SceneManager -------------------------------------------------------------------------

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() {
    releaseAssets();
}

std::string SceneManager::contentFile(const std::string& folder, const std::string& name) const {
    if (!isSafeContentName(name, folder == "templates")) return {};
    return (fs::path(engine_.config().contentDir) / folder / (name + ".json")).string();
}

Json SceneManager::readJsonFile(const std::string& path) const {
    std::ifstream in(path);
    if (!in) throw DataError(path + ": cannot open");
    try {
        return Json::parse(in);
    } catch (const Json::parse_error& e) {
        throw DataError(path + ": " + e.what());
    }
}

bool SceneManager::loadProject(std::string* error) {
    const fs::path content = engine_.config().contentDir;
    try {
        Json build = readJsonFile((content / "scenes" / "build.json").string());
        if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array())
            throw DataError((content / "scenes" / "build.json").string() +
                            ": expected {\"scenes\": [names]}");
        std::vector<std::string> list;
        for (const Json& s : build["scenes"]) {
            if (!s.is_string() || !isSafeContentName(s.get<std::string>(), false))
                throw DataError((content / "scenes" / "build.json").string() + ": bad scene name " +
                                s.dump());
            list.push_back(s.get<std::string>());
        }
        buildList_ = std::move(list);
        engine_.input().loadMapFile((content / "input.json").string());
        fs::path layersFile = content / "layers.json";
        Json layers = readJsonFile(layersFile.string());
        if (!layers.is_object() || !layers.contains("layers") || !layers["layers"].is_object())
            throw DataError(layersFile.string() + ": expected {\"layers\": {\"number\": \"name\"}}");
        for (auto& [num, name] : layers["layers"].items()) {
            int n = -1;
            try {
                n = std::stoi(num);
            } catch (...) {
            }
            if (n < 0 || n > 31 || !name.is_string())
                throw DataError(layersFile.string() + ": layers[\"" + num + "\"]: expected 0-31 and a name");
            engine_.setLayerName(n, name.get<std::string>());
        }
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

int SceneManager::buildIndexOf(const std::string& name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void SceneManager::load(const std::string& name) {
    pending_ = name;
}

void SceneManager::load(int index) {
    if (index < 0 || index >= static_cast<int>(buildList_.size())) {
        engine_.log().error("scene load failed: no scene at build index {}", index);
        return;
    }
    load(buildList_[static_cast<size_t>(index)]);
}

void SceneManager::processPendingLoad() {
    if (pending_.empty()) return;
    std::string name;
    name.swap(pending_);
    std::string error;
    if (!loadNow(name, &error)) engine_.log().error("scene load failed: {}", error);
}

bool SceneManager::loadNow(const std::string& name, std::string* error) {
    std::string file = contentFile("scenes", name);
    if (file.empty()) {
        if (error) *error = "scene name \"" + name + "\" is not a plain scene name";
        return false;
    }
    Json scene;
    try {
        scene = readJsonFile(file);
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return false;
    }
    return commit(name, scene, file, error);
}

bool SceneManager::loadFromJson(const std::string& sceneName, const Json& scene, std::string* error) {
    return commit(sceneName, scene, "<" + sceneName + ">", error);
}

bool SceneManager::commit(const std::string& name, const Json& scene, const std::string& file,
                          std::string* error) {
    auto loader = std::make_unique<SceneLoader>(engine_, *this, false);
    try {
        if (!scene.is_object()) throw DataError("expected a scene object");
        for (auto& [k, v] : scene.items())
            if (k != "entities" && k != "environment") throw DataError("unknown key \"" + k + "\"");
        if (!scene.contains("entities")) throw DataError("a scene needs \"entities\"");
        if (scene.contains("environment") && !scene["environment"].is_object())
            throw DataError("environment: expected an object");
        loader->build(scene["entities"], "entities");
        loader->applyFields();
    } catch (const DataError& e) {
        if (error) *error = file + ": " + e.what();
        return false;  // the loader discards what it built; the running scene is untouched
    }
    std::vector<Entity*> roots = loader->roots();
    std::vector<std::unique_ptr<Entity>> nodes = loader->take();

    engine_.unloadSceneEntities();
    // A scene change is a natural save point: what the old scene stored is written now, so a
    // crash in the next scene loses nothing.
    engine_.settings().flush();
    for (auto& n : nodes) engine_.adoptEntity(std::move(n), nullptr);
    environment_ = scene.value("environment", Json::object());
    activeName_ = name;
    ++loadCount_;
    engine_.log().info("scene loaded: {}", name);
    for (const auto& m : engine_.modules_) m.module->onSceneLoaded(engine_);
    for (Entity* r : roots)
        if (!r->destroyed()) engine_.activateTree(*r);
    return true;
}

Entity& SceneManager::templatePrototype(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second.front();
    std::string file = contentFile("templates", name);
    if (file.empty()) throw DataError("template name \"" + name + "\" is not a plain content name");
    if (std::find(templatesLoading_.begin(), templatesLoading_.end(), name) != templatesLoading_.end())
        throw DataError(file + ": template contains itself");
    Json j = readJsonFile(file);
    templatesLoading_.push_back(name);
    SceneLoader loader(engine_, *this, true);
    try {
        Json list = Json::array({j});
        loader.build(list, "root");
        loader.applyFields();
    } catch (const DataError& e) {
        templatesLoading_.pop_back();
        throw DataError(file + ": " + e.what());
    }
    templatesLoading_.pop_back();
    auto nodes = loader.take();
    Entity& root = *nodes.front();
    templates_[name] = std::move(nodes);
    return root;
}

Entity* SceneManager::instantiateTemplate(const std::string& name, Entity* parent) {
    try {
        return &engine_.instantiate(templatePrototype(name), parent);
    } catch (const DataError& e) {
        engine_.log().error("template load failed: {}", e.what());
        return nullptr;
    }
}

namespace {
// Assets may reference templates and other assets, never scene entities.
class AssetReader : public ReadContext {
public:
    AssetReader(Engine& e, SceneManager& s) : engine_(e), scenes_(s) {}
    Engine& engine() override { return engine_; }
    Entity* entityAt(const std::string& path) override {
        throw DataError("a data asset cannot reference the scene entity \"" + path + "\"");
    }
    Entity* templateNamed(const std::string& name) override { return &scenes_.templatePrototype(name); }
    Object* assetNamed(const std::string& name) override { return &scenes_.asset(name); }

private:
    Engine& engine_;
    SceneManager& scenes_;
};
}  // namespace

DataAsset& SceneManager::asset(const std::string& name) {
    if (auto it = assets_.find(name); it != assets_.end()) return *it->second;
    std::string file = contentFile("assets", name);
    if (file.empty()) throw DataError("asset name \"" + name + "\" is not a plain content name");
    if (std::find(assetsLoading_.begin(), assetsLoading_.end(), name) != assetsLoading_.end())
        throw DataError(file + ": asset refers to itself");
    Json j = readJsonFile(file);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        throw DataError(file + ": an asset needs a \"type\"");
    const TypeInfo* type = TypeRegistry::get().find(j["type"].get<std::string>());
    if (!type || type->isComponent) throw DataError(file + ": unknown asset type " + j["type"].dump());
    std::unique_ptr<Reflected> r = type->instantiate();
    auto* a = dynamic_cast<DataAsset*>(r.get());
    if (!a) throw DataError(file + ": " + type->name + " is not a data asset");
    std::unique_ptr<DataAsset> owned(a);
    static_cast<void>(r.release());  // `owned` holds it now, as a DataAsset
    owned->name_ = name;
    engine_.objects().add(owned.get());
    assetsLoading_.push_back(name);
    AssetReader reader(engine_, *this);
    try {
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            const FieldInfo* f = type->field(key);
            if (!f) throw DataError(type->name + " has no field \"" + key + "\"");
            try {
                f->read(*owned, value, reader);
            } catch (const DataError& e) {
                throw DataError(key + ": " + e.what());
            }
        }
    } catch (const DataError& e) {
        assetsLoading_.pop_back();
        engine_.objects().retire(owned.get());
        throw DataError(file + ": " + e.what());
    }
    assetsLoading_.pop_back();
    DataAsset& ref = *owned;
    assets_[name] = std::move(owned);
    return ref;
}

void SceneManager::releaseAssets() {
    for (auto& [name, nodes] : templates_)
        if (!nodes.empty()) engine_.destroyTreeSilently(*nodes.front());
    templates_.clear();
    for (auto& [name, a] : assets_) engine_.objects().retire(a.get());
    assets_.clear();
}

}  // namespace rs
