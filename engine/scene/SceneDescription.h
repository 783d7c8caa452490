#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// One component of a described object: its class and the fields the file sets, decoded.
struct ComponentDescription {
    const ClassInfo* cls = nullptr;
    /// The fields the file sets, in the file's order; the rest keep the class's defaults.
    struct Value {
        const FieldInfo* field = nullptr;
        std::unique_ptr<StoredField> stored;
    };
    std::vector<Value> values;
    std::string path;  ///< JSON path, for messages of checks run on what is built from it

    const Value* Find(const std::string& field) const;
    Value* Find(const std::string& field);
    /// The decoded value of a field the file sets, or nullptr (also when it is of another type).
    /// A reference field gives its RefTarget.
    template <class C, class F>
    const typename FieldForm<F>::Stored* Get(F C::*member) const {
        using S = typename FieldForm<F>::Stored;
        for (auto& v : values)
            if (v.field->Is(member)) return &static_cast<const StoredAs<S>&>(*v.stored).value;
        return nullptr;
    }
    /// Sets a field the way the file would (for edits of a description); adds it when unset.
    template <class C, class F>
    void Set(F C::*member, F value);
};

struct ObjectDescription;
struct RefTarget;

/// What an object placed as an instance of a template says itself, kept so that the file is
/// written back as it was written (the description holds the template's copy, expanded).
struct InstanceDescription {
    std::string templateName;
    std::string id;  ///< as written, before the enclosing instance's prefix
    /// The object keys the instance sets (name, tag, ...), the others being the template's.
    bool name = false, tag = false, layer = false, active = false, position = false, rotation = false,
         scale = false;
    std::shared_ptr<const Json> overrides;  ///< as written, or null
    /// The components and children the instance adds start here in the expanded object.
    size_t firstOwnComponent = 0, firstOwnChild = 0;
    /// Keys of its template's parts ("Chair/active", "BuyPoint.srNo") that an edit of the
    /// description changed: written as overrides with the parts' values then.
    std::vector<std::string> editedKeys;
};

/// One object of the scene file or of a template, decoded and checked: what a build copies.
struct ObjectDescription {
    std::string name = "GameObject";
    std::string id;  ///< empty when the file gives none; inside an instance, prefixed by its id
    std::string writtenId;  ///< as the file writes it
    std::string tag = "Untagged";
    std::string layer = "Default";
    int layerIndex = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Vec3 euler{0, 0, 0};  ///< degrees, as written
    Quat rotation;
    Vec3 scale{1, 1, 1};
    /// Which of the keys above the file gives, so a file written back says no more than it did.
    struct Given {
        bool name = false, tag = false, layer = false, active = false, position = false, rotation = false,
             scale = false;
    } given;
    std::vector<ComponentDescription> components;
    std::vector<ObjectDescription> children;
    std::string path;
    /// Set on the root of an instance's copy.
    std::shared_ptr<InstanceDescription> instance;

    const ComponentDescription* FindComponent(const ClassInfo* cls) const;
    ComponentDescription* FindComponent(const ClassInfo* cls);
};

/// A tree of objects built together (the file's objects, or one template), with the objects
/// numbered in hierarchy order as references inside the tree name them.
struct TreeDescription {
    std::vector<ObjectDescription> roots;
    int objectCount = 0;
};

/// The whole scene file, loaded once: layers, physics pairs, free settings, templates and
/// objects. Builds copy from it; nothing reads the file's JSON after this.
struct SceneDescription {
    SceneDescription();
    ~SceneDescription();  // where the JSON library is whole, for `settings`

    std::string file;
    std::vector<std::string> layers{"Default"};
    bool layersGiven = false;
    std::vector<std::pair<std::string, std::string>> ignoredLayers;
    bool physicsGiven = false;
    std::unique_ptr<Json> settings;  ///< null when the file gives none
    std::map<std::string, TreeDescription> templates;  ///< each with one root
    TreeDescription objects;
    /// The scene files the file includes, as written ("include"); the files read for them (its
    /// includes' includes too), resolved; and the templates they gave, which are described with
    /// the file's own but not written back with it.
    std::vector<std::string> includes;
    std::vector<std::string> includedFiles;
    std::set<std::string> includedTemplates;

    /// The described object with a scene id, or nullptr.
    ObjectDescription* FindId(const std::string& id);
    /// The described object a reference of the file's objects names (inside an instance too,
    /// where it names a part by the id written there), or nullptr.
    ObjectDescription* Find(const RefTarget& target);
    /// Notes that an edit changed `key` of `target` (an object key such as "active" or "name",
    /// or "Class.field" of its first component of that class), so that the file written back
    /// keeps the change: a part of an instance's template is written as an override of the
    /// instance the file holds, an instance's own root key beside "instance". False when the
    /// change cannot be kept: the name of a template's part (overrides find parts by name).
    bool MarkEdited(ObjectDescription& target, const std::string& key);
};

class Scene;
class SceneInfo;

/// Decodes and checks a scene file's document into its description, or throws LoadError
/// (the file, the JSON path, what was expected). Fills `info`'s layers, layer pairs and
/// settings on the way, which the field codecs consult (materials are the scene's). The files
/// "include" names are read relative to `fileLabel`'s folder, and must lie inside it: their
/// templates join the file's, and their materials and textures those the file does not name.
std::unique_ptr<SceneDescription> DescribeScene(Scene& scene, SceneInfo& info, const Json& doc,
                                                const std::string& fileLabel);

/// The description written back as a scene file's text, through the same field codecs: loading
/// the text gives the same scene. Objects keep their keys in the order name, id, tag, layer,
/// active, position, rotation, scale, components, children; fields in their class's order.
std::string WriteSceneText(const SceneDescription& description);

template <class C, class F>
void ComponentDescription::Set(F C::*member, F value) {
    static_assert(std::is_same_v<typename FieldForm<F>::Stored, F>, "only fields kept as their own value");
    for (auto& v : values)
        if (v.field->Is(member)) {
            static_cast<StoredAs<F>&>(*v.stored).value = std::move(value);
            return;
        }
    for (auto& f : cls->fields)
        if (f.Is(member)) {
            auto stored = std::make_unique<StoredAs<F>>();
            stored->value = std::move(value);
            values.push_back({&f, std::move(stored)});
            return;
        }
}

}  // namespace eng
