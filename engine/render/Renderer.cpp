/*
 * Resolves a renderer's material name through the scene's MaterialLibrary at each call, so a name
 * that is unset or not found yields the library's default instead of failing.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"

namespace eng {

const Material& Renderer::SharedMaterial() const {
    MaterialLibrary& library = scene().Data<MaterialLibrary>();
    const Material* m = material.IsSet() ? library.Find(material.name) : nullptr;
    return m ? *m : library.Default();
}

bool Renderer::SetMaterial(const std::string& name) {
    if (!name.empty() && !scene().Data<MaterialLibrary>().Find(name)) return false;
    material.name = name;
    return true;
}

}  // namespace eng
