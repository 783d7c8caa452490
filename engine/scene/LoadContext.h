#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/LoadError.h"

namespace eng {

class Component;
class GameObject;
class Scene;
class SceneInfo;
struct ObjectDescription;

/// An object of a description that references can name: its place in its tree and what it is.
struct DescribedObject {
    int index = -1;
    const ObjectDescription* object = nullptr;
};

/// State of one decoding of JSON into a description (the file's objects, or one template), and of
/// the checked build of it at load: where errors point, the ids seen so far and the reference
/// fix-ups to run once every object is known.
/// Most objects one scene file may hold, its objects and its templates' together.
constexpr int kMaxSceneObjects = 1000000;

/// Loads look at `flag` as they go and give up with LoadStopped once it is set (null: never).
void SetLoadStopFlag(const std::atomic<bool>* flag);
/// Throws LoadStopped (naming `file`) when the stop flag is set.
void ThrowIfLoadStopped(const std::string& file);

class LoadContext {
public:
    LoadContext(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

    Scene& GetScene() const { return scene_; }
    const std::string& File() const { return file_; }
    [[noreturn]] void Fail(const std::string& jsonPath, const std::string& what) const;
    /// "expected X, got Y" with a short rendering of the offending value.
    [[noreturn]] void Expected(const std::string& jsonPath, const std::string& expected,
                               const nlohmann::json& got) const;

    /// Registers an id as written in the current instance (or the tree itself), and `sceneId`,
    /// when not empty, among the tree's ids; a second use of either is an error.
    void AddId(const std::string& id, const std::string& sceneId, DescribedObject object, const std::string& jsonPath);
    /// The id an object written with `id` gets in the scene: inside an instance that has an id,
    /// prefixed by the instance's ("room-1/table-2"); inside one without, none.
    std::string SceneIdFor(const std::string& id) const;
    /// An id as a reference written in `scope` names it: the innermost instance holding it first,
    /// then outwards to the tree, or nullptr; `outer` tells when it is one of the scene's own
    /// objects (a template naming them).
    const DescribedObject* FindId(const std::string& id, bool* outer = nullptr, int scope = 0) const;

    /// Instances being described, innermost last: references written inside one resolve within
    /// it first. Scopes live as long as the context, for the fix-ups.
    int CurrentScope() const { return current_; }
    void EnterInstance(const std::string& sceneId, const std::string& templateName, const std::string& jsonPath);
    void LeaveInstance();
    /// The templates entered so far, outermost first, to refuse a template that contains itself.
    const std::vector<std::string>& TemplateChain() const { return chain_; }
    /// Describing a template itself: an instance of it inside it is a loop.
    void EnterTemplate(const std::string& name) { chain_.push_back(name); }
    /// The file's templates as written, for instances to expand; null when instances are refused.
    const nlohmann::json* templatesJson = nullptr;
    /// JSON paths of templates that an included file gives (the others are "/templates/NAME").
    const std::map<std::string, std::string>* templatePaths = nullptr;
    std::string TemplatePath(const std::string& name) const;
    /// Keeps a value an override replaced alive, since a fix-up may still point into it.
    void Retire(std::shared_ptr<void> replaced) { retired_.push_back(std::move(replaced)); }
    /// Ids of the scene file's objects, visible to templates.
    void SetOuterIds(const std::map<std::string, DescribedObject>* outer) { outer_ = outer; }
    const std::map<std::string, DescribedObject>& Ids() const { return ids_; }
    /// The template names of the file, for references to them; null skips the check.
    const std::set<std::string>* templateNames = nullptr;

    void Defer(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
    void RunFixups();

    /// JSON path of each component built, for messages of later checks.
    void SetPath(const Component* c, std::string path) { componentPaths_[c] = std::move(path); }
    std::string PathOf(const Component* c) const {
        auto it = componentPaths_.find(c);
        return it == componentPaths_.end() ? std::string() : it->second;
    }

    /// Counts one more object decoded, against kMaxSceneObjects over the whole file (shared by
    /// the contexts of its objects and its templates); now and then looks at the stop flag.
    void CountObject(const std::string& jsonPath);
    int* objectsSoFar = nullptr;

    /// Folder that asset paths resolve inside; empty when assets are not checked on disk.
    std::string assetsDir;
    SceneInfo* info = nullptr;

private:
    struct Scope {
        int parent = -1;
        std::string prefix;  ///< scene id of the instance and "/", or empty
        bool sceneIds = true;
        std::map<std::string, DescribedObject> ids;
    };

    Scene& scene_;
    std::string file_;
    std::map<std::string, DescribedObject> ids_;
    const std::map<std::string, DescribedObject>* outer_ = nullptr;
    std::vector<std::function<void()>> fixups_;
    std::vector<Scope> scopes_;  ///< [0] unused: the tree's own ids are ids_
    int current_ = 0;
    std::vector<std::string> chain_;
    std::vector<std::shared_ptr<void>> retired_;
    std::map<const Component*, std::string> componentPaths_;
};

std::string ShortJson(const nlohmann::json& value);
const char* JsonKindName(const nlohmann::json& value);

}  // namespace eng
