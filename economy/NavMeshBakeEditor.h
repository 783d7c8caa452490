#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
struct SceneDescription;
}

namespace game {

class BuyPoint;

/// The buy-point set-up: numbers and names every listed buy point, hides what each guards and
/// shows the buy points. Runs before any other component's first frame (customer sources count
/// the tables its restores reveal).
class NavMeshBakeEditor : public eng::Component {
public:
    std::vector<eng::Ref<BuyPoint>> buyPoints;  // the serial order

    static void Reflect(eng::Reflector<NavMeshBakeEditor>& r);
    int ExecutionOrder() const override { return -100; }
    void Start() override;

    /// The same set-up applied to a scene's description, so the stored scene carries its result:
    /// every listed buy point stored hidden with its serial and name, every guarded object
    /// hidden, a guarded table's box collider disabled. Returns how many buy points it set, or
    /// -1 with `error` said.
    static int PrepareScene(eng::SceneDescription& scene, std::string& error);

private:
    int nextIndex = 0;
};

}  // namespace game
