#include "engine/scene/LoadContext.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/scene/JsonText.h"

namespace eng {

namespace {
const std::atomic<bool>* g_stopLoads = nullptr;
}

void SetLoadStopFlag(const std::atomic<bool>* flag) { g_stopLoads = flag; }

void ThrowIfLoadStopped(const std::string& file) {
    if (g_stopLoads && g_stopLoads->load(std::memory_order_relaxed))
        throw LoadStopped(EscapeControlBytes(file + ": loading stopped by a signal"));
}

void LoadContext::CountObject(const std::string& jsonPath) {
    if (!objectsSoFar) return;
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

void LoadContext::AddId(const std::string& id, DescribedObject object, const std::string& jsonPath) {
    if (!ids_.emplace(id, object).second) Fail(jsonPath + "/id", "the id \"" + id + "\" is used twice");
}

const DescribedObject* LoadContext::FindId(const std::string& id, bool* outer) const {
    if (outer) *outer = false;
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

void LoadContext::RunFixups() {
    // A fix-up never adds more, but keep the loop safe if one does.
    for (size_t i = 0; i < fixups_.size(); ++i) {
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
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a text";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        default: return "a value";
    }
}

std::string ShortJson(const nlohmann::json& v) {
    std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

}  // namespace eng
