#pragma once
// Scenes, templates and data assets: JSON files under the content folder (see ARCHITECTURE.md,
// "Scene data"). A load request switches scenes at the end of the frame; when several requests
// arrive in one frame, the last one wins. A load that fails leaves the current scene as it was.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflect.h"

namespace rs {

class Engine;
class Entity;
namespace detail {
struct SceneAccess;
}

// A designer-edited object that lives outside the scene (settings assets, weapon lists, waves).
class DataAsset : public Reflected {
public:
    const std::string& name() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Reads content/scenes/build.json, content/input.json and content/layers.json. Returns false
    // with one line in `error` if one of them is missing or damaged.
    bool loadProject(std::string* error);

    const std::vector<std::string>& buildList() const { return buildList_; }
    int buildIndexOf(const std::string& name) const;
    // Requests a switch at the end of this frame.
    void load(const std::string& name);
    void load(int buildIndex);
    // Loads at once (start-up, tools, tests). Returns false with a one-line error and changes
    // nothing when the scene cannot be loaded.
    bool loadNow(const std::string& name, std::string* error);
    const std::string& activeName() const { return activeName_; }
    int activeIndex() const { return buildIndexOf(activeName_); }
    bool loadPending() const { return !pending_.empty(); }
    // The active scene's "environment" object (empty when it has none); errors read from it
    // name the scene file.
    DataReader environment() const;
    int loadCount() const { return loadCount_; }

    // Template prototypes, loaded on first use and kept for the engine's life. Throws DataError
    // with the file name and path inside it.
    Entity& templatePrototype(const std::string& name);
    // Convenience: a copy of a template in the scene (the copy-naming rule applies).
    Entity* instantiateTemplate(const std::string& name, Entity* parent = nullptr);
    // Data assets, loaded on first use and shared by every scene.
    DataAsset& asset(const std::string& name);
    template <class T>
    T* assetAs(const std::string& name) {
        return dynamic_cast<T*>(&asset(name));
    }

    // Scene data from memory (tests and tools); same rules as files. Errors name "<sceneName>".
    bool loadFromText(const std::string& sceneName, std::string_view text, std::string* error);
    bool loadFromDocument(const std::string& sceneName, const DataDocument& scene, std::string* error);

    // A content file's path, refusing names that would leave the content folder.
    std::string contentFile(const std::string& folder, const std::string& name) const;

private:
    friend class SceneLoader;
    friend struct detail::SceneAccess;
    // The engine's frame end and shutdown (through detail::SceneAccess).
    void processPendingLoad();
    void releaseAssets();
    bool commit(const std::string& name, const DataReader& scene, std::string* error);

    Engine& engine_;
    std::vector<std::string> buildList_;
    std::string activeName_;
    std::string pending_;
    std::unique_ptr<DataDocument> environment_;  // {"environment": {...}} of the active scene
    int loadCount_ = 0;
    std::map<std::string, std::vector<std::unique_ptr<Entity>>> templates_;
    std::vector<std::string> templatesLoading_;
    std::map<std::string, std::unique_ptr<DataAsset>> assets_;
    std::vector<std::string> assetsLoading_;
};

// Accepts scene, template and asset names made of letters, digits, '_', '-', ' ' and '.', and
// (for templates) '/' between such parts; never an absolute path or "..".
bool isSafeContentName(const std::string& name, bool allowFolders);

}  // namespace rs
