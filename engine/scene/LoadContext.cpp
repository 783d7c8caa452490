/*
 * Holds the state of one decoding and turns its failures into one-line errors. Entering an
 * instance opens a scope that decides how ids are registered, prefixed and looked up; leaving it
 * moves back to the parent but keeps the scope, so deferred fix-ups can still search it. Fix-ups
 * queue up during decoding and run together in RunFixups, once the ids they look for are
 * registered. A stop flag shared by all contexts lets a long load be given up part way.
 */
#include "engine/scene/LoadContext.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/scene/JsonText.h"

namespace eng {

namespace {
// Not owned: the flag must outlive its use here, or be replaced with null first.
const std::atomic<bool>* g_stopLoads = nullptr;
}

void SetLoadStopFlag(const std::atomic<bool>* flag) { g_stopLoads = flag; }

void ThrowIfLoadStopped(const std::string& file) {
    // Relaxed order is enough because the flag's value is all that matters; no other data is
    // published through it.
    if (g_stopLoads && g_stopLoads->load(std::memory_order_relaxed))
        throw LoadStopped(EscapeControlBytes(file + ": loading stopped by a signal"));
}

void LoadContext::CountObject(const std::string& jsonPath) {
    // Without a shared counter there is neither a limit nor a look at the stop flag from here.
    if (!objectsSoFar) return;
    // Counted before the test, so object 1000000 is accepted and the next one fails.
    if (++*objectsSoFar > kMaxSceneObjects)
        Fail(jsonPath, "the scene holds more than " + std::to_string(kMaxSceneObjects) +
                           " objects (its objects and its templates' together)");
    if (*objectsSoFar % 1024 == 0) ThrowIfLoadStopped(file_);
}

void LoadContext::Fail(const std::string& jsonPath, const std::string& what) const {
    throw LoadError(EscapeControlBytes(file_ + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what));
}

void LoadContext::Expected(const std::string& jsonPath, const std::string& expected,
                           const nlohmann::json& got) const {
    Fail(jsonPath, "expected " + expected + ", got " + ShortJson(got));
}

// Two tables are kept. The scope's holds ids as written, so two instances of one template may both
// contain "table-2"; ids_ holds the prefixed ids, "room-1/table-2" and "room-2/table-2", which
// must differ across the tree.
void LoadContext::AddId(const std::string& id, const std::string& sceneId, DescribedObject object,
                        const std::string& jsonPath) {
    if (current_ > 0 && !scopes_[static_cast<size_t>(current_)].ids.emplace(id, object).second)
        Fail(jsonPath + "/id", "the id \"" + id + "\" is used twice in this instance");
    if (!sceneId.empty() && !ids_.emplace(sceneId, object).second)
        Fail(jsonPath + "/id", "the id \"" + sceneId + "\" is used twice");
}

std::string LoadContext::SceneIdFor(const std::string& id) const {
    if (current_ == 0) return id;
    const Scope& s = scopes_[static_cast<size_t>(current_)];
    // An empty result makes AddId skip the tree's table, so the object can be found from inside
    // its instance but not from outside.
    return s.sceneIds ? s.prefix + id : std::string();
}

void LoadContext::EnterInstance(const std::string& sceneId, const std::string& templateName, const std::string& jsonPath) {
    // Checked before anything is pushed. With A and B entered, entering A again reports "A -> B ->
    // A".
    for (auto& name : chain_)
        if (name == templateName) {
            std::string loop;
            for (auto& n : chain_) loop += n + " -> ";
            Fail(jsonPath + "/instance", "templates contain each other: " + loop + templateName);
        }
    chain_.push_back(templateName);
    // Slot 0 is a placeholder, so that index 0 can mean the tree itself and the first instance
    // gets index 1.
    if (scopes_.empty()) scopes_.emplace_back();
    Scope s;
    s.parent = current_;
    s.sceneIds = !sceneId.empty();
    s.prefix = sceneId.empty() ? std::string() : sceneId + "/";
    scopes_.push_back(std::move(s));
    current_ = static_cast<int>(scopes_.size()) - 1;
}

// Must pair with an earlier EnterInstance, since it pops the chain and reads the current scope's
// parent.
void LoadContext::LeaveInstance() {
    chain_.pop_back();
    current_ = scopes_[static_cast<size_t>(current_)].parent;
}

// The scope is a parameter, not current_, because a fix-up runs after decoding has moved on; it
// should pass the CurrentScope() noted when the reference was read. The walk follows parents down
// to 0, then tries the tree's ids and last the outer ones.
const DescribedObject* LoadContext::FindId(const std::string& id, bool* outer, int scope) const {
    if (outer) *outer = false;
    for (int s = scope; s > 0; s = scopes_[static_cast<size_t>(s)].parent) {
        auto& ids = scopes_[static_cast<size_t>(s)].ids;
        auto local = ids.find(id);
        if (local != ids.end()) return &local->second;
    }
    auto it = ids_.find(id);
    if (it != ids_.end()) return &it->second;
    if (outer_) {
        auto o = outer_->find(id);
        if (o != outer_->end()) {
            if (outer) *outer = true;
            return &o->second;
        }
    }
    return nullptr;
}

std::string LoadContext::TemplatePath(const std::string& name) const {
    if (templatePaths)
        if (auto it = templatePaths->find(name); it != templatePaths->end()) return it->second;
    std::string key;
    // JSON Pointer escaping: "a/b~c" becomes "/templates/a~1b~0c", so a slash in a name is not
    // read as a path step.
    for (char c : name) key += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return "/templates/" + key;
}

void LoadContext::RunFixups() {
    // A fix-up never adds more, but keep the loop safe if one does.
    for (size_t i = 0; i < fixups_.size(); ++i) {
        // Copied out first: if the fix-up calls Defer, the vector may reallocate and destroy the
        // function while it runs.
        auto f = fixups_[i];
        f();
    }
    fixups_.clear();
}

const char* JsonKindName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        // The library stores 5 as unsigned and -5 as signed; both read the same to the user.
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a text";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        default: return "a value";
    }
}

std::string ShortJson(const nlohmann::json& v) {
    // Invalid UTF-8 is replaced, as the default handler would throw while an error message is
    // being built.
    std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

}  // namespace eng
