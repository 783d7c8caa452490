#include "engine/nav/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Detour eases in towards the goal without quite reaching it; this close counts as there.
constexpr float kArriveDistance = 0.05f;
// An arrived agent pushed further than this past its stopping distance walks back.
constexpr float kResumeSlack = 0.25f;
// Below this share of its top speed (braking, nudges, avoidance jitter) an agent keeps its facing.
constexpr float kTurnMinSpeedShare = 0.25f;
// Game code moved the object by more than this: take it as a teleport.
constexpr float kMovedSqr = 1e-6f;
constexpr float kDestinationExtents[3] = {4.0f, 2.5f, 4.0f};
constexpr float kPathExtents[3] = {2.0f, 2.0f, 2.0f};
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr unsigned char kWalkFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;

struct QueryFree {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

void ToDt(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vec3 FromDt(const float* p) { return {p[0], p[1], p[2]}; }

bool Planning(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.collisionQueryRange == b.collisionQueryRange &&
           a.pathOptimizationRange == b.pathOptimizationRange && a.separationWeight == b.separationWeight &&
           a.updateFlags == b.updateFlags && a.obstacleAvoidanceType == b.obstacleAvoidanceType &&
           a.queryFilterType == b.queryFilterType;
}

}  // namespace

struct NavWorld::Impl {
    explicit Impl(Scene& s) : scene(s) {}

    struct Slot {
        NavMeshAgent* agent = nullptr;
        dtCrowdAgentParams applied{};
        float from[3] = {};  // feet before the last crowd update, to place objects in between
    };

    Scene& scene;
    NavBakeSettings settings;
    bool overridden = false;
    bool baked = false;
    NavMeshStats stats;
    // Declared in this order so the crowd and query go before the mesh they point into.
    NavMeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    dtQueryFilter filter;
    int capacity = 0;
    int inCrowd = 0;
    float maxRadius = 1.0f;  // largest agent radius the crowd was set up for
    std::vector<NavMeshAgent*> agents;  // every registered agent, in the crowd or not
    std::vector<NavMeshAgent*> live;    // registered and not parked: the ones the late step visits
    std::vector<Slot> slots;            // by crowd index
    double crowdClock = 0;              // game time not yet given to the crowd, with a crowdRate
    // Counts changes of the crowd's paths and places: a remaining distance computed at the same
    // count still holds.
    uint64_t revision = 1;

    void AddLive(NavMeshAgent& a) {
        if (a.liveIndex_ >= 0) return;
        a.liveIndex_ = static_cast<int>(live.size());
        live.push_back(&a);
    }

    void RemoveLive(NavMeshAgent& a) {
        const int i = a.liveIndex_;
        if (i < 0 || i >= static_cast<int>(live.size()) || live[static_cast<size_t>(i)] != &a) return;
        live[static_cast<size_t>(i)] = live.back();
        live[static_cast<size_t>(i)]->liveIndex_ = i;
        live.pop_back();
        a.liveIndex_ = -1;
    }

    // Crowd updates due this frame; the rest of the time waits for the next frame.
    int StepsDue(float dt, float* step) {
        *step = dt;
        // Every frame: the states are read even when no time passes.
        if (settings.crowdRate <= 0) return 1;
        *step = 1.0f / settings.crowdRate;
        crowdClock += dt;
        // A long frame (a hitch in a window) catches up a few updates and drops the rest.
        constexpr int kMostSteps = 4;
        constexpr double kSlack = 1e-6;  // sums of frame times round; a full step is due at that
        int steps = 0;
        while (crowdClock + kSlack >= *step && steps < kMostSteps) {
            crowdClock -= *step;
            ++steps;
        }
        if (steps == kMostSteps) crowdClock = std::min(crowdClock, static_cast<double>(*step));
        crowdClock = std::max(crowdClock, 0.0);
        return steps;
    }

    // How far objects are from the crowd's previous positions to its latest, 0..1.
    float Blend() const {
        if (settings.crowdRate <= 0) return 1.0f;
        return static_cast<float>(std::clamp(crowdClock * settings.crowdRate, 0.0, 1.0));
    }

    // Sets the object over the crowd point `feet`, noting it to notice moves by game code.
    static void Place(NavMeshAgent& a, Vec3 feet) {
        const Vec3 p = feet + Vec3{0, a.baseOffset, 0};
        a.transform().SetPosition(p);
        a.placed_ = p;
        a.written_ = a.transform().Position();
    }

    void ReadSettings() {
        if (overridden) return;
        settings = NavBakeSettings{};
        SceneInfo* info = scene.FindData<SceneInfo>();
        if (!info || !info->Settings().is_object() || !info->Settings().contains("navigation")) return;
        // Files are checked at load (RegisterNavComponents); settings set from code fall back here.
        settings = NavBakeSettings::FromJson(info->Settings()["navigation"], [](const std::string& key,
                                                                              const std::string& what) {
            Log::Debug("navigation settings: ", key, ": ", what, "; default kept");
        });
    }

    void Bake() {
        ReadSettings();
        NavMeshBuilder builder(settings);
        builder.AddScene(scene);
        crowd.reset();
        query.reset();
        ++revision;
        mesh = builder.LoadOrBuild(NavBakedMeshPath(scene, settings), &stats);
        baked = true;
        if (!mesh) {
            if (stats.failure.empty()) Log::Debug("navigation: nothing walkable baked");
            else Log::Debug("navigation: the bake failed at ", stats.failure, "; no mesh");
            return;
        }
        Log::Debug("navigation: ", stats.fromFile ? "read " : "baked ", stats.tiles, " tiles, ", stats.polygons, " polygons in ", stats.bakeMilliseconds,
                   " ms (", stats.bakeCpuMilliseconds, " ms of CPU)");
        query.reset(dtAllocNavMeshQuery());
        if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
            query.reset();
            mesh.reset();
            return;
        }
        MakeCrowd(std::max(capacity, settings.maxAgents));
    }

    bool MakeCrowd(int places) {
        crowd.reset();
        slots.clear();
        capacity = 0;
        inCrowd = 0;
        if (!mesh) return false;
        // The neighbour grid is sized from the largest agent; smaller ones only cost a little more.
        maxRadius = std::max(1.0f, settings.agentRadius * 2.0f);
        for (NavMeshAgent* a : agents) maxRadius = std::max(maxRadius, a->radius);
        crowd.reset(dtAllocCrowd());
        if (!crowd || !crowd->init(places, maxRadius, mesh.get())) {
            Log::Debug("navigation: crowd of ", places, " cannot be set up");
            crowd.reset();
            return false;
        }
        // Avoidance quality levels 0..3: adaptive sampling divisions, rings and depth.
        const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i) {
            dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
            p.velBias = 0.5f;
            p.adaptiveDivs = levels[i][0];
            p.adaptiveRings = levels[i][1];
            p.adaptiveDepth = levels[i][2];
            crowd->setObstacleAvoidanceParams(i, &p);
        }
        capacity = places;
        slots.assign(static_cast<size_t>(places), {});
        return true;
    }

    // `finalApproach`: the goal is close. Detour's separation would then hold the agent off its
    // goal wherever neighbours stand near it, so only avoidance and collisions act.
    dtCrowdAgentParams ParamsFor(const NavMeshAgent& a, bool walking, bool finalApproach = false) const {
        dtCrowdAgentParams p{};
        p.radius = a.radius;
        p.height = a.height;
        p.maxAcceleration = a.acceleration;
        p.maxSpeed = walking ? a.speed : 0.0f;
        // Standing agents only look out for agents that run into them.
        p.collisionQueryRange = a.radius * (walking ? 8.0f : 4.0f);
        p.pathOptimizationRange = a.radius * 30.0f;
        p.separationWeight = walking ? 2.0f : 0.0f;
        p.updateFlags = walking ? (finalApproach ? kWalkFlags & ~DT_CROWD_SEPARATION : kWalkFlags) : 0;
        p.obstacleAvoidanceType = static_cast<unsigned char>(settings.avoidanceQuality);
        p.queryFilterType = 0;
        return p;
    }

    // Puts the agent in the crowd at `feet` (a mesh point), standing, and asks again for its
    // destination if it has one. -1 when the crowd is full.
    int Add(NavMeshAgent& a, const float* feet) {
        dtCrowdAgentParams params = ParamsFor(a, false);
        const int idx = crowd->addAgent(feet, &params);
        if (idx < 0) return -1;
        Slot& slot = slots[static_cast<size_t>(idx)];
        slot = {&a, params, {}};
        dtVcopy(slot.from, feet);
        a.crowdIndex_ = idx;
        ++inCrowd;
        a.velocity_ = {};
        a.moving_ = false;
        if (a.hasDestination_) {
            dtPolyRef ref = 0;
            float goal[3];
            if (Snap(a.destination_, kDestinationExtents, &ref, goal) && crowd->requestMoveTarget(idx, ref, goal))
                a.pending_ = true;
            else
                a.failed_ = true;
        }
        return idx;
    }

    // A crowd twice the size takes every agent over where it stands, keeping its momentum.
    // Walking agents plan their paths again.
    bool Grow() {
        struct Moved {
            NavMeshAgent* agent;
            float feet[3];
            float vel[3];
        };
        std::vector<Moved> moved;
        for (auto& s : slots) {
            if (!s.agent) continue;
            const dtCrowdAgent* ag = crowd->getAgent(s.agent->crowdIndex_);
            Moved m{s.agent, {}, {}};
            dtVcopy(m.feet, ag->npos);
            dtVcopy(m.vel, ag->vel);
            moved.push_back(m);
            s.agent->crowdIndex_ = -1;
        }
        if (!MakeCrowd(capacity * 2)) {
            for (auto& m : moved) m.agent->velocity_ = {};
            return false;
        }
        for (auto& m : moved) {
            const int idx = Add(*m.agent, m.feet);
            if (idx >= 0) dtVcopy(crowd->getEditableAgent(idx)->vel, m.vel);
        }
        return true;
    }

    bool Snap(Vec3 p, const float* extents, dtPolyRef* ref, float* out) const {
        if (!query) return false;
        float c[3];
        ToDt(p, c);
        *ref = 0;
        if (dtStatusFailed(query->findNearestPoly(c, extents, &filter, ref, out))) return false;
        return *ref != 0;
    }

    // The mesh point under an agent standing (object position) at `p`, searched within its size.
    bool SnapFeet(const NavMeshAgent& agent, Vec3 p, dtPolyRef* ref, float* out) const {
        const float across = std::max(1.0f, agent.radius * 2.0f);
        const float extents[3] = {across, std::max(2.0f, agent.height), across};
        return Snap(p - Vec3{0, agent.baseOffset, 0}, extents, ref, out);
    }

    // Path left along the crowd's next few corners (from its last update). `complete` tells
    // whether the goal is among them; if not, the sum is only a lower bound.
    float CornerDistance(const dtCrowdAgent& ag, bool* complete = nullptr) const {
        if (complete) *complete = true;
        if (ag.ncorners == 0) return 0.0f;  // Detour drops corners closer than a centimetre
        float sum = dtVdist(ag.npos, &ag.cornerVerts[0]);
        for (int i = 1; i < ag.ncorners; ++i) sum += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
        if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) return sum;
        if (complete) *complete = false;
        return sum;
    }

    float PathDistance(const dtCrowdAgent& ag) const {
        const int n = ag.corridor.getPathCount();
        if (!query || n == 0) return kInf;
        float corners[kMaxCorners * 3];
        int count = 0;
        if (dtStatusFailed(query->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), n, corners,
                                                   nullptr, nullptr, &count, kMaxCorners, 0)) ||
            count == 0)
            return kInf;
        float sum = dtVdist(ag.npos, corners);
        for (int i = 1; i < count; ++i) sum += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
        // A path with more corners than the buffer: the rest counted as a straight line.
        if (count == kMaxCorners) sum += dtVdist(&corners[(count - 1) * 3], ag.corridor.getTarget());
        return sum;
    }

    // A standing agent occupies the goal and this one is up against it: as near as it gets.
    // Without this Detour's avoidance would circle it round the goal for ever.
    bool GoalTaken(const dtCrowdAgent& ag, float remaining) const {
        const float* goal = ag.corridor.getTarget();
        for (int n = 0; n < ag.nneis; ++n) {
            const dtCrowdAgent* other = crowd->getAgent(ag.neis[n].idx);
            const NavMeshAgent* standing = slots[static_cast<size_t>(ag.neis[n].idx)].agent;
            if (!standing || (standing->moving_ && !standing->arrived_)) continue;
            const float touch = ag.params.radius + other->params.radius;
            if (dtVdist2D(other->npos, goal) < touch && remaining <= touch + kResumeSlack) return true;
        }
        return false;
    }

    // Remaining path, exact up to `within`; beyond it any value above `within` may come back.
    // Cheap for agents far from their goal, which is nearly all of them on any frame.
    float Remaining(const dtCrowdAgent& ag, float within) const {
        bool complete = false;
        float d = CornerDistance(ag, &complete);
        if (complete || d > within) return d;
        return PathDistance(ag);
    }
};

NavWorld::NavWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

NavWorld::~NavWorld() {
    // Agents outliving the world (freed with the scene after it) must not call back into it.
    for (NavMeshAgent* a : impl_->agents) {
        a->crowdIndex_ = -1;
        a->registryIndex_ = -1;
        a->liveIndex_ = -1;
    }
}

void NavWorld::SetBakeSettings(const NavBakeSettings& settings) {
    impl_->settings = settings;
    impl_->overridden = true;
}

const NavBakeSettings& NavWorld::BakeSettings() {
    if (!impl_->baked) impl_->ReadSettings();
    return impl_->settings;
}

void NavWorld::EnsureBaked() {
    if (!impl_->baked) Rebuild();
}

void NavWorld::Rebuild() {
    Impl& m = *impl_;
    // Objects stand where their agents are, so they join the new crowd from there.
    std::vector<NavMeshAgent*> placed;
    for (auto& s : m.slots)
        if (s.agent) placed.push_back(s.agent);
    for (NavMeshAgent* a : placed) Leave(*a);
    m.Bake();
    for (NavMeshAgent* a : placed)
        if (!Join(*a)) Log::Debug("navigation: ", a->gameObject().Path(), " is off the new mesh");
}

bool NavWorld::HasMesh() {
    EnsureBaked();
    return impl_->mesh != nullptr;
}

const NavMeshStats& NavWorld::Stats() {
    EnsureBaked();
    return impl_->stats;
}

int NavWorld::AgentCount() const { return impl_->inCrowd; }
int NavWorld::CrowdCapacity() const { return impl_->capacity; }

std::vector<Vec3> NavWorld::FindPath(Vec3 from, Vec3 to) {
    EnsureBaked();
    Impl& m = *impl_;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!m.Snap(from, kPathExtents, &startRef, start) || !m.Snap(to, kPathExtents, &endRef, end)) return {};
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(m.query->findPath(startRef, endRef, start, end, &m.filter, polys, &count, kMaxPathPolys)) ||
        count == 0)
        return {};
    float goal[3];
    dtVcopy(goal, end);
    if (polys[count - 1] != endRef) m.query->closestPointOnPoly(polys[count - 1], end, goal, nullptr);
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    if (dtStatusFailed(
            m.query->findStraightPath(start, goal, polys, count, corners, nullptr, nullptr, &cornerCount, kMaxCorners, 0)))
        return {};
    std::vector<Vec3> path;
    path.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.push_back(FromDt(&corners[i * 3]));
    return path;
}

std::optional<Vec3> NavWorld::SamplePosition(Vec3 position, float maxDistance) {
    EnsureBaked();
    const float d = std::max(maxDistance, 0.0f);
    const float extents[3] = {d, d, d};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!impl_->Snap(position, extents, &ref, nearest)) return std::nullopt;
    Vec3 p = FromDt(nearest);
    if (Distance(p, position) > d) return std::nullopt;
    return p;
}

bool NavWorld::CanStand(const NavMeshAgent& agent) const {
    return agent.registryIndex_ >= 0 && agent.IsActiveAndEnabled() && !agent.gameObject().IsBeingDestroyed();
}

void NavWorld::Register(NavMeshAgent& agent) {
    if (agent.registryIndex_ >= 0) return;
    agent.registryIndex_ = static_cast<int>(impl_->agents.size());
    impl_->agents.push_back(&agent);
    if (!agent.parked_) impl_->AddLive(agent);
}

void NavWorld::Unregister(NavMeshAgent& agent) {
    Leave(agent);
    impl_->RemoveLive(agent);
    auto& list = impl_->agents;
    int i = agent.registryIndex_;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &agent) return;
    list[static_cast<size_t>(i)] = list.back();
    list[static_cast<size_t>(i)]->registryIndex_ = i;
    list.pop_back();
    agent.registryIndex_ = -1;
}

bool NavWorld::Join(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) return true;
    if (agent.parked_ || !CanStand(agent)) return false;
    EnsureBaked();
    Impl& m = *impl_;
    if (!m.crowd) return false;
    dtPolyRef ref = 0;
    float feet[3];
    if (!m.SnapFeet(agent, agent.transform().Position(), &ref, feet)) return false;

    agent.arrived_ = false;
    agent.failed_ = false;
    ++m.revision;
    if (m.Add(agent, feet) < 0 && (!m.Grow() || m.Add(agent, feet) < 0)) return false;
    Impl::Place(agent, FromDt(feet));
    return true;
}

void NavWorld::Leave(NavMeshAgent& agent) {
    Impl& m = *impl_;
    agent.velocity_ = {};
    agent.moving_ = false;
    if (agent.crowdIndex_ < 0) return;
    ++m.revision;
    if (m.crowd) {
        m.crowd->removeAgent(agent.crowdIndex_);
        m.slots[static_cast<size_t>(agent.crowdIndex_)] = {};
        --m.inCrowd;
    }
    agent.crowdIndex_ = -1;
}

void NavWorld::Park(NavMeshAgent& agent) {
    if (agent.parked_) return;
    Impl& m = *impl_;
    agent.parkedRemaining_ = RemainingDistance(agent);
    agent.parked_ = true;
    // Objects trail the crowd between its updates: park where the crowd has it.
    if (agent.crowdIndex_ >= 0 && m.crowd && m.settings.crowdRate > 0)
        Impl::Place(agent, FromDt(m.crowd->getAgent(agent.crowdIndex_)->npos));
    Leave(agent);
    m.RemoveLive(agent);
}

void NavWorld::Unpark(NavMeshAgent& agent) {
    agent.parked_ = false;
    if (agent.registryIndex_ >= 0) impl_->AddLive(agent);
}

bool NavWorld::Request(NavMeshAgent& agent, Vec3 target) {
    Unpark(agent);
    if (!Join(agent)) return false;
    Impl& m = *impl_;
    dtPolyRef ref = 0;
    float goal[3];
    if (!m.Snap(target, kDestinationExtents, &ref, goal)) return false;
    ++m.revision;
    if (!m.crowd->requestMoveTarget(agent.crowdIndex_, ref, goal)) return false;
    agent.destination_ = FromDt(goal);
    agent.hasDestination_ = true;
    agent.pending_ = true;
    agent.arrived_ = false;
    agent.failed_ = false;
    return true;
}

void NavWorld::ResetPath(NavMeshAgent& agent) {
    agent.hasDestination_ = false;
    agent.pending_ = false;
    agent.arrived_ = false;
    agent.failed_ = false;
    agent.velocity_ = {};
    ++impl_->revision;
    if (agent.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->resetMoveTarget(agent.crowdIndex_);
}

bool NavWorld::Warp(NavMeshAgent& agent, Vec3 position) {
    Unpark(agent);
    if (!CanStand(agent)) return false;
    EnsureBaked();
    Impl& m = *impl_;
    if (!m.crowd) return false;
    dtPolyRef ref = 0;
    float feet[3];
    if (!m.SnapFeet(agent, position, &ref, feet)) return false;
    Leave(agent);
    agent.transform().SetPosition(FromDt(feet) + Vec3{0, agent.baseOffset, 0});
    return Join(agent);
}

float NavWorld::RemainingDistance(const NavMeshAgent& agent) const {
    const Impl& m = *impl_;
    if (!agent.hasDestination_ || agent.pending_ || agent.failed_ || agent.crowdIndex_ < 0 || !m.crowd) return kInf;
    const dtCrowdAgent* ag = m.crowd->getAgent(agent.crowdIndex_);
    // While Detour replans it keeps the old corridor; a fresh request has none yet.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && !(Planning(ag->targetState) && ag->targetReplan)) return kInf;
    // Game code asks every frame; the answer only changes with the crowd.
    if (agent.remainingAt_ != m.revision) {
        agent.remaining_ = m.PathDistance(*ag);
        agent.remainingAt_ = m.revision;
    }
    return agent.remaining_;
}

bool NavWorld::RemainingAtMost(const NavMeshAgent& agent, float distance) const {
    const Impl& m = *impl_;
    if (agent.remainingAt_ != m.revision && agent.hasDestination_ && !agent.pending_ && !agent.failed_ &&
        agent.crowdIndex_ >= 0 && m.crowd && distance < kInf) {
        // No path is shorter than the straight line to its end; the slack covers the rounding
        // of a sum of segment lengths.
        const dtCrowdAgent* ag = m.crowd->getAgent(agent.crowdIndex_);
        const float straight = dtVdist(ag->npos, ag->corridor.getTarget());
        if (straight > distance + 1e-3f + 1e-5f * straight) return false;
    }
    return RemainingDistance(agent) <= distance;
}

void NavWorld::LateStep(float dt) {
    Impl& m = *impl_;
    if (m.live.empty()) return;
    EnsureBaked();
    if (!m.crowd) return;
    float step = 0;
    const int steps = m.StepsDue(dt, &step);
    ObjectsToCrowd(steps > 0);
    UpdateCrowd(steps, step);
    CrowdToObjects(dt, m.Blend());
}

void NavWorld::ObjectsToCrowd(bool stepping) {
    Impl& m = *impl_;
    // Join and Warp may grow the crowd, never the list.
    for (size_t i = 0; i < m.live.size(); ++i) {
        NavMeshAgent& a = *m.live[i];
        if (!CanStand(a)) {
            Leave(a);
            continue;
        }
        if (a.crowdIndex_ < 0) {
            if (!Join(a)) continue;
        } else if ((a.transform().Position() - a.written_).SqrLength() > kMovedSqr) {
            if (!Warp(a, a.transform().Position())) continue;
        }
        if (!stepping) continue;
        const bool walking = a.hasDestination_ && !a.stopped_ && !a.arrived_ && !a.failed_;
        Impl::Slot& slot = m.slots[static_cast<size_t>(a.crowdIndex_)];
        bool finalApproach = false;
        if (walking) {
            const dtCrowdAgent* ag = m.crowd->getAgent(a.crowdIndex_);
            bool complete = false;
            const float d = m.CornerDistance(*ag, &complete);
            finalApproach = ag->targetState == DT_CROWDAGENT_TARGET_VALID && complete &&
                            d <= a.stoppingDistance + 2.0f * a.radius;
        }
        dtCrowdAgentParams p = m.ParamsFor(a, walking, finalApproach);
        if (!SameParams(p, slot.applied)) {
            m.crowd->updateAgentParameters(a.crowdIndex_, &p);
            slot.applied = p;
        }
        if (!walking) {
            // Standing agents keep no momentum; only collisions can shift them.
            dtCrowdAgent* ag = m.crowd->getEditableAgent(a.crowdIndex_);
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            a.velocity_ = {};
        }
        a.moving_ = walking;
    }
}

void NavWorld::UpdateCrowd(int steps, float step) {
    Impl& m = *impl_;
    for (int k = 0; k < steps; ++k) {
        if (m.settings.crowdRate > 0)
            for (NavMeshAgent* a : m.live)
                if (a->crowdIndex_ >= 0)
                    dtVcopy(m.slots[static_cast<size_t>(a->crowdIndex_)].from, m.crowd->getAgent(a->crowdIndex_)->npos);
        if (step > 0) m.crowd->update(step, nullptr);
        ReadCrowd();
        ++m.revision;
    }
}

void NavWorld::ReadCrowd() {
    Impl& m = *impl_;
    for (NavMeshAgent* ap : m.live) {
        NavMeshAgent& a = *ap;
        if (a.crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = m.crowd->getEditableAgent(a.crowdIndex_);
        const unsigned char state = ag->targetState;
        if (a.pending_ && !Planning(state)) a.pending_ = false;
        if (a.hasDestination_ && state == DT_CROWDAGENT_TARGET_FAILED) {
            a.failed_ = true;
            a.pending_ = false;
        }
        Vec3 vel = FromDt(ag->vel);
        const float reach = std::max(a.stoppingDistance, kArriveDistance);
        if (a.moving_ && state == DT_CROWDAGENT_TARGET_VALID && !a.pending_) {
            const float remaining = m.Remaining(*ag, reach + kResumeSlack + a.radius + m.maxRadius);
            const bool there = remaining <= reach;
            if (there || m.GoalTaken(*ag, remaining)) {
                a.arrived_ = true;
                a.blocked_ = !there;
                if (remaining <= reach && a.stoppingDistance < kArriveDistance) {
                    // Step onto the goal: Detour would take a long while for the last few centimetres.
                    float goal[3];
                    dtVcopy(goal, ag->corridor.getTarget());
                    ag->corridor.movePosition(goal, m.query.get(), m.crowd->getFilter(ag->params.queryFilterType));
                    dtVcopy(ag->npos, ag->corridor.getPos());
                    if (dtVdist2DSqr(ag->npos, goal) < 1e-6f) dtVcopy(ag->npos, goal);
                }
                dtVset(ag->vel, 0, 0, 0);
                dtVset(ag->dvel, 0, 0, 0);
                dtVset(ag->nvel, 0, 0, 0);
            }
        } else if (a.arrived_ && !a.stopped_ && state == DT_CROWDAGENT_TARGET_VALID) {
            // Walks on when pushed away from its goal, or when the one standing on it left.
            const float remaining = m.Remaining(*ag, reach + kResumeSlack + a.radius + m.maxRadius);
            if (a.blocked_ ? !m.GoalTaken(*ag, remaining) : remaining > reach + kResumeSlack) a.arrived_ = false;
        }
        if (!a.moving_ || a.arrived_ || vel.SqrLength() < kZeroSqr) vel = {};
        a.velocity_ = vel;
    }
}

void NavWorld::CrowdToObjects(float dt, float blend) {
    Impl& m = *impl_;
    for (NavMeshAgent* ap : m.live) {
        NavMeshAgent& a = *ap;
        if (a.crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(a.crowdIndex_);
        Vec3 feet = FromDt(ag->npos);
        if (blend < 1.0f) feet = Lerp(FromDt(m.slots[static_cast<size_t>(a.crowdIndex_)].from), feet, blend);
        // Standing agents cost no transform change.
        if (feet + Vec3{0, a.baseOffset, 0} != a.placed_) Impl::Place(a, feet);
        const Vec3 vel = a.velocity_;
        const float turnSpeed = std::max(0.1f, kTurnMinSpeedShare * a.speed);
        if (a.updateRotation && dt > 0 && vel.x * vel.x + vel.z * vel.z > turnSpeed * turnSpeed) {
            Transform& t = a.transform();
            const float target = std::atan2(vel.x, vel.z) * kRad2Deg;
            const Vec3 f = t.Forward();
            const float current = f.x * f.x + f.z * f.z > 1e-8f ? std::atan2(f.x, f.z) * kRad2Deg : target;
            const float turn = std::max(a.angularSpeed, 0.0f) * dt;
            const float yaw = current + Clamp(DeltaAngle(current, target), -turn, turn);
            t.SetRotation(Quat::AngleAxis(yaw, {0, 1, 0}));
        }
    }
}

std::string NavWorld::Validate() const {
    const Impl& m = *impl_;
    const auto named = [](const NavMeshAgent& a) { return "agent on \"" + a.gameObject().Path() + "\""; };
    for (size_t i = 0; i < m.agents.size(); ++i) {
        const NavMeshAgent* a = m.agents[i];
        if (!a) return "a null agent in the navigation's registry";
        // Agents leave the registry from OnDestroy: one still listed is alive.
        if (HandleTable::Resolve(a->GetHandle()) != a) return "a freed agent is still registered";
        if (a->registryIndex_ != static_cast<int>(i))
            return named(*a) + " keeps registry place " + std::to_string(a->registryIndex_) + " but sits at " + std::to_string(i);
        if (a->parked_ && a->crowdIndex_ >= 0) return named(*a) + " is parked but stands in the crowd";
        if (!a->parked_ && a->liveIndex_ < 0) return named(*a) + " is not parked but missing from the stepped agents";
        if (a->crowdIndex_ >= 0) {
            if (!m.crowd || a->crowdIndex_ >= static_cast<int>(m.slots.size()))
                return named(*a) + " names crowd place " + std::to_string(a->crowdIndex_) + ", which the crowd does not have";
            if (m.slots[static_cast<size_t>(a->crowdIndex_)].agent != a)
                return named(*a) + " names crowd place " + std::to_string(a->crowdIndex_) + ", which holds another agent";
        }
    }
    for (size_t i = 0; i < m.live.size(); ++i) {
        const NavMeshAgent* a = m.live[i];
        if (!a || a->liveIndex_ != static_cast<int>(i)) return "the stepped agents are out of step at place " + std::to_string(i);
        if (a->parked_ || a->registryIndex_ < 0) return named(*a) + " is stepped while parked or unregistered";
    }
    int standing = 0;
    for (size_t k = 0; k < m.slots.size(); ++k) {
        const NavMeshAgent* a = m.slots[k].agent;
        const bool active = m.crowd && m.crowd->getAgent(static_cast<int>(k))->active;
        if (!a) {
            if (active) return "crowd place " + std::to_string(k) + " is taken by no agent";
            continue;
        }
        ++standing;
        if (!active) return "crowd place " + std::to_string(k) + " holds an agent the crowd does not move";
        if (a->crowdIndex_ != static_cast<int>(k) || a->registryIndex_ < 0)
            return "crowd place " + std::to_string(k) + " holds an agent that does not name it";
    }
    if (standing != m.inCrowd)
        return "the crowd counts " + std::to_string(m.inCrowd) + " agents but " + std::to_string(standing) + " stand in it";
    return {};
}

}  // namespace eng
