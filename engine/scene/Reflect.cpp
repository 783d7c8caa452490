#include "engine/scene/Reflect.h"

#include <algorithm>

namespace eng {

const FieldInfo* ClassInfo::FindField(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const Component& ClassInfo::Prototype() const {
    if (!prototype_) prototype_ = create();
    return *prototype_;
}

const MethodInfo* ClassInfo::FindMethod(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

const ClassInfo* Registry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::Of(const Component& c) const {
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> names;
    for (auto& [n, i] : byName_) names.push_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
