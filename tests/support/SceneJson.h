#pragma once
// Scene-file JSON edited in tests: read a fixture, change a field, write it where a TestWorld
// can load it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

using Json = nlohmann::json;

inline Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

/// The object with scene id `id`, anywhere in the file's object tree; nullptr when none.
inline Json* ObjectById(Json& node, const std::string& id) {
    if (node.is_object()) {
        if (node.value("id", "") == id) return &node;
        for (const char* list : {"objects", "children"})
            if (node.contains(list))
                for (auto& child : node[list])
                    if (Json* found = ObjectById(child, id)) return found;
    }
    return nullptr;
}

/// The first component of `type` on a scene object's JSON; nullptr when none.
inline Json* ComponentOf(Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (auto& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

/// A scene file in the test temp folder, removed again on destruction.
class SceneFile {
public:
    SceneFile(const std::string& name, const Json& doc)
        : path_(::testing::TempDir() + "/restaurant-" + name + "-" + std::to_string(getpid()) + ".json") {
        std::ofstream(path_) << doc.dump(1);
    }
    ~SceneFile() { std::remove(path_.c_str()); }
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testing_support
