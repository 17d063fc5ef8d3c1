/*
 * Turns JSON content into entity trees and data assets, and switches the engine from one scene to
 * the next. SceneLoader builds a tree without touching the running scene: it creates entities and
 * components, queues the component data, then applies it once the tree is complete. Scenes pass
 * through commit, which replaces the old entities only after the new ones have loaded. Templates
 * and assets are cached by name on first use, and a list of the names being loaded stops circular
 * references. Loading may recurse between the two, because a field can name a template or an
 * asset. Data errors travel as DataError until a caller reports them as text or in the log.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/core/detail/engine_state.h"
#include "platform/core/engine.h"
#include "platform/scene/clone.h"

namespace rs {
namespace fs = std::filesystem;

// Checks the name one '/'-separated part at a time. "guns/rifle" passes when folders are allowed;
// "/rifle" and "guns/" fail because one of their parts is empty.
bool isSafeContentName(const std::string& name, bool allowFolders) {
    if (name.empty() || name.size() > 200) return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Only a leading dot is refused, which covers "." and ".." as well as hidden files;
        // "rifle.v2" and "a..b" pass.
        if (part.empty() || part == "." || part == ".." || part.front() == '.') return false;
        for (char ch : part) {
            // std::isalnum is undefined for negative values, which a plain char may hold for
            // non-ASCII bytes.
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
    // Any early exit, including an exception during build or applyFields, ends here and removes
    // the partial result unless take() has handed it over.
    ~SceneLoader() override {
        if (!kept_) discard();
    }

    Engine& engine() override { return engine_; }

    // Resolves a path for a field that refers to an entity. roots_ is filled only as each
    // top-level entity is finished, so this works properly only after building is over, which is
    // why fields wait for applyFields.
    Entity* entityAt(const std::string& path) override {
        if (roots_.empty()) throw DataError("no entity at \"" + path + "\"");
        Transform* t = nullptr;
        if (prototypes_) {
            // Inside a template, paths start at the template's root ("." is the root).
            t = roots_.front()->transform().find(path);
        } else {
            size_t slash = path.find('/');
            std::string first = path.substr(0, slash);
            // Several roots may share a name, so a failed search under one goes on to the next.
            // For "Base/Gun" each root called "Base" is asked for "Gun" until one has it.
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

    void build(const DataReader& entities) {
        if (!entities.isList()) entities.expected("a list of entities");
        for (DataReader e : entities.elements()) roots_.push_back(&buildEntity(e, nullptr));
    }
    // A template: the document's root is its one root entity.
    void buildRoot(const DataReader& root) { roots_.push_back(&buildEntity(root, nullptr)); }

    // Reads the queued data into the components, in the order it was queued, so a later entry wins
    // over an earlier one. Fields that the data leaves out keep the value they have: the type's
    // default for a new component, the template's value for a cloned one.
    void applyFields() {
        for (const Pending& p : pending_) {
            const TypeInfo& type = p.component->type();
            p.data.forEachMember([&](const std::string& key, const DataReader& value) {
                // "type" was used up when the component was created, and "enabled" belongs to
                // Component itself, so neither is looked up in the type's field table.
                if (key == "type") return;
                if (key == "enabled") {
                    p.component->enabled_ = value.asBool();
                    return;
                }
                const FieldInfo* f = type.field(key);
                if (!f) p.data.fail(type.name + " has no field \"" + key + "\"");
                try {
                    f->read(*p.component, value, *this);
                } catch (const DataError& e) {
                    value.rethrow(e);
                }
            });
        }
        pending_.clear();
    }

    const std::vector<Entity*>& roots() const { return roots_; }
    // Hands over ownership of all entities and turns off the clean-up in the destructor. The
    // pointers in roots_ stay usable as long as the receiver keeps the entities.
    std::vector<std::unique_ptr<Entity>> take() {
        kept_ = true;
        return std::move(nodes_);
    }
    // The trees are torn down before nodes_ is cleared, since nodes_ owns the entities that the
    // roots point to.
    void discard() {
        for (Entity* r : roots_) detail::EngineAccess::state(engine_).destroyTreeSilently(*r);
        roots_.clear();
        nodes_.clear();
        kept_ = true;
    }

private:
    struct Pending {
        Component* component;
        DataReader data;  // the component's object, or an override's
    };

    // A missing key leaves that part of the pose alone, so a template instance that gives only a
    // position keeps the template's rotation and scale. The values are written directly, hence the
    // dirty flag set by hand.
    static void setPose(Entity& e, const DataReader& j) {
        if (auto p = j.find("position")) e.transform_.localPosition_ = readVec3(*p);
        if (auto r = j.find("rotation")) e.transform_.localRotation_ = readRotation(*r);
        if (auto s = j.find("scale")) e.transform_.localScale_ = readVec3(*s);
        e.transform_.dirty_ = true;
    }

    // Changes only what the data names. That lets one method serve new entities, template
    // instances and overrides alike.
    void setHeader(Entity& e, const DataReader& j) {
        if (auto n = j.find("name")) e.name_ = n->asString();
        if (auto t = j.find("tag")) e.tag_ = t->asString();
        if (auto l = j.find("layer")) e.layer_ = readLayer(*l, engine_);
        if (auto a = j.find("active")) e.activeSelf_ = a->asBool();
        setPose(e, j);
    }

    // Creates the components with default values and queues their data; nothing is read into
    // fields yet. The isComponent test must come before the static_cast, which checks nothing
    // itself.
    void addComponents(Entity& e, const DataReader& list) {
        if (!list.isList()) list.expected("a list of components");
        for (DataReader cj : list.elements()) {
            if (!cj.isObject() || !cj.has("type") || !cj["type"].isString())
                cj.fail("a component needs a \"type\"");
            const std::string& typeName = cj["type"].asString();
            const TypeInfo* type = TypeRegistry::get().find(typeName);
            if (!type || !type->isComponent) cj.fail("unknown component type \"" + typeName + "\"");
            std::unique_ptr<Reflected> r = type->instantiate();
            auto* c = static_cast<Component*>(r.release());
            c->entity_ = &e;
            engine_.objects().add(c);
            e.components_.emplace_back(c);
            cj.label(typeName);  // errors inside it read "components[0] (Helicopter).speed"
            pending_.push_back({c, cj});
        }
    }

    // Links both directions, parent to child and child to parent, without changing ownership,
    // which stays with nodes_. A null parent means a top-level entity. Children keep the order of
    // the data.
    void attach(Entity& e, Entity* parent) {
        if (!parent) return;
        e.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&e.transform_);
    }

    // The returned entity can be ignored: nodes_ already owns it and attach has linked it to its
    // parent. Only top-level entities go into roots_.
    void addChildren(Entity& e, const DataReader& children) {
        if (!children.isList()) children.expected("a list of entities");
        for (DataReader c : children.elements()) buildEntity(c, &e);
    }

    // Builds one entity and, through addChildren, everything below it. It starts either from a
    // clone of a template or from an empty entity that must have a name; both then take the
    // components and children given in the data. An entity enters nodes_ before its header is
    // read, so an error there cannot leak it.
    Entity& buildEntity(const DataReader& j, Entity* parent) {
        if (!j.isObject()) j.expected("an entity object");
        j.allowKeys({"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                     "children", "template", "overrides"});
        Entity* e = nullptr;
        if (auto templ = j.find("template")) {
            if (!templ->isString()) templ->expected("a template name");
            Entity* proto;
            try {
                proto = &scenes_.templatePrototype(templ->asString());
            } catch (const DataError& ex) {
                templ->rethrow(ex);
            }
            // The prototype already has its field values, and cloneTree copies them, so only the
            // overrides and added components still need the queue. Passing prototypes_ on marks a
            // template nested in another template as a prototype too.
            ClonedTree tree = cloneTree(engine_, *proto, prototypes_);
            e = tree.root;
            for (auto& n : tree.nodes) nodes_.push_back(std::move(n));
            attach(*e, parent);
            setHeader(*e, j);
            // Overrides run before the instance's own components and children are added, so their
            // paths see the template's tree plus what earlier overrides put into it.
            if (auto o = j.find("overrides")) applyOverrides(*e, *o);
        } else {
            if (!j.has("name")) j.fail("an entity needs a \"name\"");
            nodes_.push_back(std::make_unique<Entity>(engine_, ""));
            // This pointer stays valid while nodes_ grows during the recursion, because the vector
            // moves the unique_ptrs and not the entities.
            e = nodes_.back().get();
            e->prototype_ = prototypes_;
            attach(*e, parent);
            setHeader(*e, j);
            if (auto o = j.find("overrides")) o->fail("only a template instance has overrides");
        }
        if (auto c = j.find("components")) addComponents(*e, *c);
        if (auto ch = j.find("children")) addChildren(*e, *ch);
        return *e;
    }

    // "child/path" changes the entity; "child/path#Type" changes fields of its component.
    void applyOverrides(Entity& root, const DataReader& overrides) {
        if (!overrides.isObject()) overrides.expected("an object");
        overrides.forEachMember([&](const std::string& key, const DataReader& value) {
            std::string path = key, typeName;
            // "arms/gun#Weapon" splits into the path "arms/gun" and the type "Weapon". "#Weapon"
            // leaves an empty path, which is searched as "." and so means the instance's root.
            if (size_t hash = key.find('#'); hash != std::string::npos) {
                path = key.substr(0, hash);
                typeName = key.substr(hash + 1);
            }
            Transform* t = root.transform().find(path.empty() ? "." : path);
            if (!t) value.fail("the template has no entity \"" + path + "\"");
            Entity& target = t->entity();
            if (!value.isObject()) value.expected("an object");
            if (typeName.empty()) {
                // All keys are checked before the first change. "template" and "overrides" are not
                // in the list: an existing entity cannot be turned into an instance of something
                // else.
                value.forEachMember([&](const std::string& k, const DataReader&) {
                    if (k != "name" && k != "tag" && k != "layer" && k != "active" && k != "position" &&
                        k != "rotation" && k != "scale" && k != "components" && k != "children")
                        value.fail("cannot override \"" + k + "\" of an entity");
                });
                setHeader(target, value);
                // An instance may add components and children anywhere inside its template (a gun
                // mounted on a rig's arms, say).
                if (auto c = value.find("components")) addComponents(target, *c);
                if (auto ch = value.find("children")) addChildren(target, *ch);
                return;
            }
            const TypeInfo* type = TypeRegistry::get().find(typeName);
            if (!type) value.fail("unknown component type \"" + typeName + "\"");
            Component* c = target.getComponent(*type);
            if (!c) value.fail("\"" + target.name() + "\" has no " + typeName);
            // Queued like a component's own data, so an overriding reference may name an entity
            // that is built later in the scene.
            pending_.push_back({c, value});
        });
    }

    Engine& engine_;
    SceneManager& scenes_;
    // Chooses both how new entities are marked and how entityAt reads paths: from the template's
    // root, or by the name of a scene root.
    bool prototypes_;
    // True once the entities have been taken or discarded, so the destructor leaves them alone.
    bool kept_ = false;
    // Owns each entity built so far, children included, with a parent before its children. For a
    // template the first one is the root, which templatePrototype relies on.
    std::vector<std::unique_ptr<Entity>> nodes_;
    std::vector<Entity*> roots_;
    std::vector<Pending> pending_;
};

// ---- SceneManager -------------------------------------------------------------------------

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
// Does nothing further if the engine's shutdown has already called releaseAssets, because that
// leaves both maps empty.
SceneManager::~SceneManager() {
    releaseAssets();
}

// An empty result means the name was refused, and callers must test for it before opening a file.
// Only templates may use subfolders: "guns/rifle" becomes templates/guns/rifle.json under the
// content folder, but is refused for a scene or an asset.
std::string SceneManager::contentFile(const std::string& folder, const std::string& name) const {
    if (!isSafeContentName(name, folder == "templates")) return {};
    return (fs::path(engine_.config().contentDir) / folder / (name + ".json")).string();
}

namespace {
// A plain layer number ("8"); anything else (" 8", "8x", "99999999999") is refused.
int layerNumber(const std::string& s) {
    // Two digits at most keep std::stoi from overflowing. The result can still be as high as 99,
    // so the caller checks the upper limit.
    if (s.empty() || s.size() > 2 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(s);
}
}  // namespace

bool SceneManager::loadProject(std::string* error) {
    const fs::path content = engine_.config().contentDir;
    try {
        DataDocument build = DataDocument::readFile((content / "scenes" / "build.json").string());
        DataReader b = build.root();
        if (!b.isObject() || !b.has("scenes") || !b["scenes"].isList())
            b.fail("expected {\"scenes\": [names]}");
        std::vector<std::string> list;
        for (DataReader s : b["scenes"].elements()) {
            if (!s.isString() || !isSafeContentName(s.asString(), false))
                s.fail("bad scene name " + s.text());
            list.push_back(s.asString());
        }
        // The list is collected on the side and moved in whole, so a bad scene name leaves the
        // previous list in place.
        buildList_ = std::move(list);
        engine_.input().loadMapFile((content / "input.json").string());
        DataDocument layers = DataDocument::readFile((content / "layers.json").string());
        DataReader l = layers.root();
        if (!l.isObject() || !l.has("layers") || !l["layers"].isObject())
            l.fail("expected {\"layers\": {\"number\": \"name\"}}");
        l["layers"].forEachMember([&](const std::string& num, const DataReader& name) {
            int n = layerNumber(num);
            // "31" is accepted; "32" is out of range, and "8x" arrives here as -1.
            if (n < 0 || n > 31 || !name.isString()) name.fail("expected 0-31 and a name");
            engine_.setLayerName(n, name.asString());
        });
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

// Gives the first match when a name is listed twice, and -1 for a scene outside the build list,
// such as one loaded from memory.
int SceneManager::buildIndexOf(const std::string& name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

// Only records the name. Whether it is valid and the file exists is found out in
// processPendingLoad, which logs a failure. An empty name counts as no request.
void SceneManager::load(const std::string& name) {
    pending_ = name;
}

// An index out of range is logged and leaves an earlier request of the same frame standing.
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
    // The request is cleared before loading starts, so a load() call made while the new scene is
    // being activated is kept for the next time instead of being wiped.
    name.swap(pending_);
    std::string error;
    if (!loadNow(name, &error)) engine_.log().error("scene load failed: {}", error);
}

// The catch handles a file that cannot be read or parsed; commit reports errors in the scene's
// content itself.
bool SceneManager::loadNow(const std::string& name, std::string* error) {
    std::string file = contentFile("scenes", name);
    if (file.empty()) {
        if (error) *error = "scene name \"" + name + "\" is not a plain scene name";
        return false;
    }
    try {
        DataDocument scene = DataDocument::readFile(file);
        return commit(name, scene.root(), error);
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return false;
    }
}

// The name is used only as a label and as the active name, so it does not go through contentFile.
bool SceneManager::loadFromText(const std::string& sceneName, std::string_view text, std::string* error) {
    try {
        DataDocument scene = DataDocument::parse(text, "<" + sceneName + ">");
        return commit(sceneName, scene.root(), error);
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return false;
    }
}

bool SceneManager::loadFromDocument(const std::string& sceneName, const DataDocument& scene,
                                    std::string* error) {
    return commit(sceneName, scene.root(), error);
}

DataReader SceneManager::environment() const {
    // Used until a first scene has been committed. Being static, the document outlives the reader
    // that is returned from it.
    static const DataDocument none = DataDocument::parse(R"({"environment": {}})", "<no scene>");
    return (environment_ ? *environment_ : none).root()["environment"];
}

// Works in two halves. Everything that can fail on bad data happens inside the try block, while
// the old scene still runs; after it the switch goes ahead without a way back. A new check on the
// scene data therefore belongs in the first half.
bool SceneManager::commit(const std::string& name, const DataReader& scene, std::string* error) {
    auto loader = std::make_unique<SceneLoader>(engine_, *this, false);
    std::unique_ptr<DataDocument> environment;
    try {
        if (!scene.isObject()) scene.expected("a scene object");
        scene.allowKeys({"entities", "environment"});
        if (!scene.has("entities")) scene.fail("a scene needs \"entities\"");
        std::optional<DataReader> env = scene.find("environment");
        if (env && !env->isObject()) env->expected("an object");
        loader->build(scene["entities"]);
        loader->applyFields();
        // Kept for the modules that read it once the scene is in (the sky, the ambient light),
        // under the scene file's name, so their errors name the file and the path as well.
        DataWriter w;
        w.beginObject().key("environment");
        if (env)
            w.value(*env);
        else
            w.beginObject().endObject();
        w.endObject();
        environment = std::make_unique<DataDocument>(w.document(scene.file()));
    } catch (const DataError& e) {
        if (error) *error = scene.locate(e).what();
        return false;  // the loader discards what it built; the running scene is untouched
    }
    std::vector<Entity*> roots = loader->roots();
    std::vector<std::unique_ptr<Entity>> nodes = loader->take();

    detail::EngineState& state = detail::EngineAccess::state(engine_);
    state.unloadSceneEntities();
    // A scene change is a natural save point: what the old scene stored is written now, so a
    // crash in the next scene loses nothing.
    engine_.settings().flush();
    // The old entities were unloaded first, so unloading cannot reach the new ones. Nothing is
    // activated until all are adopted and the active name and load count describe the new scene.
    for (auto& n : nodes) state.adoptEntity(std::move(n), nullptr);
    environment_ = std::move(environment);
    activeName_ = name;
    ++loadCount_;
    engine_.log().info("scene loaded: {}", name);
    state.sceneLoaded();
    // Code run by sceneLoaded or by activating an earlier root may have destroyed this one. Only
    // roots are listed, since activateTree covers what is below them.
    for (Entity* r : roots)
        if (!r->destroyed()) state.activateTree(*r);
    return true;
}

// Returns the cached prototype or loads it, which may load other templates and assets on the way.
// It is cached only after its fields are applied, so nobody can clone a half-filled one. The
// reference stays valid until releaseAssets.
Entity& SceneManager::templatePrototype(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second.front();
    std::string file = contentFile("templates", name);
    if (file.empty()) throw DataError("template name \"" + name + "\" is not a plain content name");
    // The names on this list are those whose loading has begun but not ended. If A contains B and
    // B contains A, the second request for A finds it here and throws instead of recursing without
    // end.
    if (std::find(templatesLoading_.begin(), templatesLoading_.end(), name) != templatesLoading_.end())
        throw DataError("template contains itself");
    DataDocument doc = DataDocument::readFile(file);
    templatesLoading_.push_back(name);
    SceneLoader loader(engine_, *this, true);
    try {
        loader.buildRoot(doc.root());
        loader.applyFields();
    } catch (const DataError& e) {
        // The name must come off the list on failure as well, or a later attempt would be reported
        // as a template containing itself.
        templatesLoading_.pop_back();
        doc.root().rethrow(e);
    }
    templatesLoading_.pop_back();
    auto nodes = loader.take();
    Entity& root = *nodes.front();
    templates_[name] = std::move(nodes);
    return root;
}

// Turns a load error into a log line and a null result, so the caller must check the pointer.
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
    // Assets are kept across scene changes, so a pointer to a scene entity would be left dangling
    // by the next switch.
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

// Follows the same steps as templatePrototype: cache, name check, cycle check, load, store. There
// is no separate field pass, because an asset cannot refer to entities in its own file.
DataAsset& SceneManager::asset(const std::string& name) {
    if (auto it = assets_.find(name); it != assets_.end()) return *it->second;
    std::string file = contentFile("assets", name);
    if (file.empty()) throw DataError("asset name \"" + name + "\" is not a plain content name");
    if (std::find(assetsLoading_.begin(), assetsLoading_.end(), name) != assetsLoading_.end())
        throw DataError("asset refers to itself");
    DataDocument doc = DataDocument::readFile(file);
    DataReader j = doc.root();
    if (!j.isObject() || !j.has("type") || !j["type"].isString()) j.fail("an asset needs a \"type\"");
    const TypeInfo* type = TypeRegistry::get().find(j["type"].asString());
    if (!type || type->isComponent) j["type"].fail("unknown asset type " + j["type"].text());
    std::unique_ptr<Reflected> r = type->instantiate();
    auto* a = dynamic_cast<DataAsset*>(r.get());
    // A type that is not a component need not be a DataAsset either, so the cast decides. On
    // failure `r` still owns the object and frees it.
    if (!a) j["type"].fail(type->name + " is not a data asset");
    std::unique_ptr<DataAsset> owned(a);
    static_cast<void>(r.release());  // `owned` holds it now, as a DataAsset
    owned->name_ = name;
    engine_.objects().add(owned.get());
    assetsLoading_.push_back(name);
    AssetReader reader(engine_, *this);
    try {
        j.forEachMember([&](const std::string& key, const DataReader& value) {
            if (key == "type") return;
            const FieldInfo* f = type->field(key);
            if (!f) j.fail(type->name + " has no field \"" + key + "\"");
            try {
                f->read(*owned, value, reader);
            } catch (const DataError& e) {
                value.rethrow(e);
            }
        });
    } catch (const DataError& e) {
        assetsLoading_.pop_back();
        // Retired while `owned` still holds the object, so the engine's object table drops it
        // before it is freed.
        engine_.objects().retire(owned.get());
        j.rethrow(e);
    }
    assetsLoading_.pop_back();
    DataAsset& ref = *owned;
    // Stored only once every field has been read. Moving the unique_ptr does not move the asset,
    // so `ref` stays valid.
    assets_[name] = std::move(owned);
    return ref;
}

// Trees are destroyed and assets retired before the maps that own them are cleared. The first node
// is the template's root, so one call covers its whole tree. Clearing the maps makes a second call
// harmless.
void SceneManager::releaseAssets() {
    for (auto& [name, nodes] : templates_)
        if (!nodes.empty()) detail::EngineAccess::state(engine_).destroyTreeSilently(*nodes.front());
    templates_.clear();
    for (auto& [name, a] : assets_) engine_.objects().retire(a.get());
    assets_.clear();
}

}  // namespace rs
