#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace eng {

/// The parts of a frame that --bench and the benchmarks time, in frame order.
enum class TimedStage {
    Input,       ///< the frame's events applied to the input state
    FixedSteps,  ///< each fixed step's starts and FixedUpdate
    Physics,     ///< each fixed step's colliders, contacts and their calls
    Update,      ///< starts and Update
    Scheduled,   ///< scheduled calls and routines
    Hud,
    Navigation,
    Tweens,
    LateUpdate,
    RenderList,  ///< the draw list of the frame (window and page)
    EndOfFrame,  ///< destroys and removals
    Store,       ///< the store's write-behind
};
inline constexpr size_t kTimedStageCount = 12;

inline const char* TimedStageName(TimedStage stage) {
    static constexpr const char* kNames[kTimedStageCount] = {
        "input", "fixed steps", "physics", "update", "scheduled calls", "hud",
        "navigation", "tweens", "late update", "render list", "end of frame", "store"};
    return kNames[static_cast<size_t>(stage)];
}

/// Real seconds spent in each stage, and how often it ran, summed until cleared.
struct StageTimes {
    std::array<double, kTimedStageCount> seconds{};
    std::array<uint64_t, kTimedStageCount> runs{};

    double Seconds(TimedStage s) const { return seconds[static_cast<size_t>(s)]; }
    uint64_t Runs(TimedStage s) const { return runs[static_cast<size_t>(s)]; }
    void Clear() { *this = StageTimes{}; }
};

#if defined(ENG_NO_STAGE_TIMERS)
// Built only to measure what the timers cost while off (tools/measure-performance compares a
// build with this against one without): the same scopes with nothing in them.
class StageTimer {
public:
    StageTimer(StageTimes*, TimedStage) {}
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;
};
#else
/// Adds the time from its making to its end to one stage of `times`. Timing is off when
/// `times` is null: then it reads no clock, and costs one test of a pointer.
class StageTimer {
public:
    StageTimer(StageTimes* times, TimedStage stage) : times_(times), stage_(stage) {
        if (times_) start_ = std::chrono::steady_clock::now();
    }
    ~StageTimer() {
        if (!times_) return;
        const size_t i = static_cast<size_t>(stage_);
        times_->seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        ++times_->runs[i];
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    StageTimes* times_;
    TimedStage stage_;
    std::chrono::steady_clock::time_point start_{};
};
#endif

}  // namespace eng
