#include "engine/render/Animator.h"

#include "engine/core/GameObject.h"

namespace eng {

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("parameters", &Animator::parameters)
        .Field("defaultState", &Animator::defaultState)
        .Field("motions", &Animator::motions)
        .Field("carryTag", &Animator::carryTag);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameters.find(name);
    return it != parameters.end() && it->second;
}

MotionSet Animator::ActiveMotions() const {
    MotionSet on = 0;
    for (const auto& [flag, motion] : motions) {
        bool inverted = flag[0] == '!';
        bool set = GetBool(inverted ? flag.substr(1) : flag);
        if (set != inverted) on |= Bit(motion);
    }
    if (!carryTag.empty()) {
        for (const GameObject* child : gameObject().Children()) {
            if (child->ActiveSelf() && !child->IsBeingDestroyed() && child->tag == carryTag) {
                on |= Bit(Motion::Carry);
                break;
            }
        }
    }
    return on;
}

bool Animator::DrivesMotion(const std::string& flag) const {
    return motions.count(flag) != 0 || motions.count("!" + flag) != 0;
}

}  // namespace eng
