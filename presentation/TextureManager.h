#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// Makes a stretched box repeat its texture once per unit of scale on every face, by rewriting
/// the UVs of the box's own copy of the cube mesh.
class TextureManager : public eng::Component {
public:
    static void Reflect(eng::Reflector<TextureManager>& r);
    void Start() override { Calculate(); }
    void Update() override { Calculate(); }
    void Calculate();

private:
    eng::Vec3 lastScale{0, 0, 0};
};

}  // namespace game
