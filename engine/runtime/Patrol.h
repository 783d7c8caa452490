#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Walks its object's navigation agent from waypoint to waypoint, round and round.
class Patrol : public Component {
public:
    std::vector<Ref<GameObject>> waypoints;
    int next = 0;  // index of the waypoint walked to
    int laps = 0;  // waypoints reached so far

    static void Reflect(Reflector<Patrol>& r) {
        r.Field("waypoints", &Patrol::waypoints).Field("next", &Patrol::next).Field("laps", &Patrol::laps);
    }
    void Start() override;
    void Update() override;

private:
    void Head();
};

}  // namespace eng
