#include "engine/render/Animator.h"

namespace eng {

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("parameters", &Animator::parameters).Field("defaultState", &Animator::defaultState);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameters.find(name);
    return it != parameters.end() && it->second;
}

}  // namespace eng
