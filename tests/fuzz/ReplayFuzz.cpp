// Replay text -> the parser; what it accepts is recorded, and the recording parsed again must
// give the same events and frames bit for bit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/input/ReplayError.h"
#include "engine/input/ReplayFormat.h"
#include "engine/input/ReplayRecorder.h"

namespace {

bool SameBits(const eng::InputEvent& a, const eng::InputEvent& b) {
    return std::memcmp(&a.time, &b.time, sizeof a.time) == 0 && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof a.y) == 0 && a.kind == b.kind && a.hasPosition == b.hasPosition &&
           a.key == b.key;
}

bool SameBits(const eng::ReplayFrame& a, const eng::ReplayFrame& b) {
    return std::memcmp(&a.time, &b.time, sizeof a.time) == 0 && std::memcmp(&a.seconds, &b.seconds, sizeof a.seconds) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Replay replay;
    try {
        replay = eng::ParseReplayText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.replay");
    } catch (const eng::ReplayError&) {
        return 0;
    }
    // Recorded in time order, as a run writes them: a frame's events, then the frame.
    eng::ReplayRecorder recorder;
    size_t e = 0;
    for (const eng::ReplayFrame& frame : replay.frames) {
        std::vector<eng::InputEvent> due;
        while (e < replay.events.size() && replay.events[e].time <= frame.time) due.push_back(replay.events[e++]);
        recorder.Record(due);
        recorder.RecordFrame(frame);
    }
    recorder.Record({replay.events.begin() + static_cast<long>(e), replay.events.end()});

    eng::Replay back = eng::ParseReplayText(recorder.Text(), "recorded");  // a throw here is a fault
    if (back.events.size() != replay.events.size() || back.frames.size() != replay.frames.size()) std::abort();
    for (size_t i = 0; i < back.events.size(); ++i)
        if (!SameBits(back.events[i], replay.events[i])) std::abort();
    for (size_t i = 0; i < back.frames.size(); ++i)
        if (!SameBits(back.frames[i], replay.frames[i])) std::abort();
    return 0;
}
