#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// A money pile: spreads its four notes into a square, makes them collectable, and removes
/// itself once every note is gone.
class CashBatch : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> money;  // the notes, children of the pile
    float val = 0.3f;                               // scene units, spread along local x and z

    static void Reflect(eng::Reflector<CashBatch>& r);
    void Start() override;
    void Update() override;
};

}  // namespace game
