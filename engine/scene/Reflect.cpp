/*
 * The run-time side of component reflection: finds classes, fields and methods by name, checks and
 * words number limits, and supplies a default component for a class. The registry's name map owns
 * the class records and its type map points at the same ones. Lookups that miss return null.
 */
#include "engine/scene/Reflect.h"

#include <algorithm>
#include <cstdio>

namespace eng {

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::string FieldLimits::Text() const {
    std::string u = unit.empty() ? "" : " " + unit;
    // The "from ... to" wording implies both ends are allowed, so an exclusive bound takes the
    // longer form: "greater than 0 and less than 180". Without bounds the text is empty, even if a
    // unit is set.
    if (hasMin && hasMax && !minExclusive && !maxExclusive) return "from " + Number(min) + " to " + Number(max) + u;
    std::string low = hasMin ? (minExclusive ? "greater than " : "at least ") + Number(min) : "";
    std::string high = hasMax ? (maxExclusive ? "less than " : "at most ") + Number(max) : "";
    if (low.empty() && high.empty()) return "";
    return low + (low.empty() || high.empty() ? "" : " and ") + high + u;
}

void CheckLimits(double v, const FieldLimits& l, LoadContext& ctx, const std::string& p) {
    // Written so that NaN, which fails every comparison, is refused as soon as one bound exists.
    bool ok = (!l.hasMin || (l.minExclusive ? v > l.min : v >= l.min)) &&
              (!l.hasMax || (l.maxExclusive ? v < l.max : v <= l.max));
    if (!ok) ctx.Fail(p, "expected a number " + l.Text() + ", got " + Number(v));
}

const FieldInfo* ClassInfo::FindField(const std::string& n) const {
    // The result points into the vector, so it holds only until fields is next changed.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

namespace {

// Prototypes hold handles, so they must go before the handle table does at exit: this list is
// first used after the table exists, and statics are destroyed in the reverse order.
std::vector<std::unique_ptr<Component>>& KeptPrototypes() {
    static std::vector<std::unique_ptr<Component>> kept;
    return kept;
}

}  // namespace

const Component& ClassInfo::Prototype() const {
    if (!prototype_) {
        // Made before KeptPrototypes is first called, which gives the destruction order described
        // there. The list owns the component; prototype_ merely caches its address.
        std::unique_ptr<Component> made = create();
        prototype_ = made.get();
        KeptPrototypes().push_back(std::move(made));
    }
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
    // Matches the exact dynamic type: an unregistered subclass is not found through its base.
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> names;
    for (auto& [n, i] : byName_) names.push_back(n);
    // Hash map order is unspecified; sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
