/*
 * Checks the replay text format and the sources and recorder built around it. Text is parsed into
 * timed events, a source hands them out as frames come due, Input turns them into flags, and a
 * probe component writes those flags down as a trace. Recording goes the other way, from polled
 * events to text, and the tests require that text to read back to the same events, down to the
 * bits of each number. The remaining tests cover refused input: malformed lines, numbers out of
 * range, and files that are not regular or are too large.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"
#include "engine/input/ReplayError.h"
#include "engine/input/ReplayFormat.h"
#include "engine/input/ReplayRecorder.h"
#include "engine/input/ReplaySource.h"
#include "engine/input/ScriptedSource.h"

namespace eng {
namespace {

using E = InputEvent;
constexpr float kFrame = 1.0f / 60.0f;

// What a component sees of the pointer and one key in each frame, one line a frame with any flag.
class InputProbe : public Component {
public:
    void Update() override {
        // Input is looked up through the scene's services, so RunFrames must have provided it
        // before the first step.
        const Input* in = &scene().Service<Input>();
        std::string flags;
        if (in->GetPointerDown()) flags += " down";
        if (in->GetPointer()) flags += " held";
        if (in->GetPointerUp()) flags += " up";
        if (in->GetKeyDown('m')) flags += " key-m";
        // Frames without a flag leave no line, so gaps in the frame numbers of a trace mean the
        // pointer was up and the key was not pressed.
        if (flags.empty()) return;
        Vec2 p = in->PointerPosition();
        std::ostringstream line;
        line << scene().time.frameCount << ":" << flags << " @" << p.x << "," << p.y;
        trace.push_back(line.str());
    }
    std::vector<std::string> trace;
};

// The runtime's loop: each frame takes the events due by the time it will have reached.
std::vector<std::string> RunFrames(InputSource& source, int frames, ReplayRecorder* recorder = nullptr) {
    // Declared before the services and the scene, so it is destroyed after them and the probe's
    // lookups stay valid for the scene's whole life.
    Input input;
    Services services;
    services.Provide(&input);
    Scene scene(&services);
    auto* probe = scene.CreateObject("Probe")->AddComponent<InputProbe>();
    for (int i = 0; i < frames; ++i) {
        // Asks for the time at the end of the coming step, since the scene's clock has not
        // advanced yet. On the first pass that is 1/60 s, and the probe reports that frame as 1.
        std::vector<InputEvent> events = source.Poll(scene.time.time + kFrame);
        // Must come before BeginFrame, which takes the events by move. It also means the recorder
        // sees them as polled, before Input holds any release back.
        if (recorder) recorder->Record(events);
        input.BeginFrame(std::move(events));
        scene.Step(kFrame);
    }
    // Returns a copy of the trace, as the probe goes away with the scene at the end of this
    // function.
    return probe->trace;
}

std::string TempPath(const char* name) {
    // The process id keeps test processes that run at the same time from using each other's files.
    return ::testing::TempDir() + "/" + name + "_" + std::to_string(::getpid()) + ".txt";
}

// Frames are at k/60 s: frame 6 ends at 0.100, frame 7 at 0.117, frame 13 at 0.217, ...
const char* kSession = R"(# a tap, a quick tap, a release and press in one frame, a key
0.105 down 100 200
0.110 move 110 210   # drags before the frame it lands in
0.160 up
0.202 down 300 300
0.210 up 320 300
0.250 down 50 60
0.310 up
0.315 down 70 80

0.400 up 75 85
0.500 key m
)";

TEST(Replay, DrivesThePointerFrameByFrameAsAPersonWould) {
    ReplaySource source(ParseReplay(kSession, "session.txt"));
    std::vector<std::string> expected = {
        "7: down held @110,210",          // down and move both fell before frame 7
        "8: held @110,210",
        "9: held @110,210",
        "10: up @110,210",                // an up without position leaves it
        "13: down held @300,300",         // press and release within one frame: the press,
        "14: up @320,300",                //   then the release in the next frame
        "15: down held @50,60",           // due exactly at the frame's time
        "16: held @50,60",
        "17: held @50,60",
        "18: held @50,60",
        "19: down held up @70,80",        // release and a new press: still held after
        "20: held @70,80",
        "21: held @70,80",
        "22: held @70,80",
        "23: held @70,80",
        "24: up @75,85",
        "30: key-m @75,85",
    };
    EXPECT_EQ(RunFrames(source, 40), expected);
    // Forty frames reach about 0.67 s, past the last event at 0.5 s, so nothing is left to hand
    // out.
    EXPECT_TRUE(source.Finished());
    EXPECT_DOUBLE_EQ(source.EndTime(), 0.5);
}

TEST(Replay, ParsesCommentsBlankLinesAndEveryEventForm) {
    // Mixes CRLF and LF line ends, tabs and spaces, indented and trailing comments, and a last
    // line without a line end; each must parse alike.
    const std::string text =
        "  # header\r\n"
        "\r\n"
        "0 down 360 400\r\n"
        "0.5\tmove\t-20 1300.25  # off screen is kept\n"
        "0.5 up\n"
        "1 up 1 2\n"
        "2.25 key M\n"
        "2.25 key space\n"
        "3 key escape # quit\n"
        "3 key 7";
    // The release at 0.5 carries no position while the one at 1 does, and the two forms must stay
    // distinct. The key written as M comes back as 'm'.
    std::vector<InputEvent> expected = {
        E::Down(0, 360, 400), E::Move(0.5, -20, 1300.25f), E::Up(0.5),
        E::Up(1, 1, 2),       E::KeyPress(2.25, 'm'),      E::KeyPress(2.25, Key::Space),
        E::KeyPress(3, Key::Escape), E::KeyPress(3, '7'),
    };
    EXPECT_EQ(ParseReplay(text, "r.txt"), expected);
    EXPECT_TRUE(ParseReplay("# only a comment\n\n", "r.txt").empty());
}

TEST(Replay, RefusesABadLineNamingFileAndLine) {
    struct Bad {
        const char* line;
        const char* says;
    };
    // The texts are matched as prefixes of the message after "expected ", so some entries give
    // only its beginning. Numbers must be plain decimals: exponents, nan and negative times are
    // refused, though negative positions are allowed elsewhere.
    const std::vector<Bad> cases = {
        {"abc down 1 2", "a time in seconds (like 0.50) at the start of the line, got \"abc\""},
        {"-1 down 1 2", "a time in seconds"},
        {"1e1 down 1 2", "a time in seconds"},
        {".", "a time in seconds"},
        {"0.5", "an event (down, move, up or key) after the time"},
        {"0.5 jump 1 2", "an event (down, move, up or key), got \"jump\""},
        {"0.5 DOWN 1 2", "an event (down, move, up or key), got \"DOWN\""},
        {"0.5 down", "a position x y after \"down\""},
        {"0.5 move", "a position x y after \"move\""},
        {"0.5 down 1", "a y position after the x position"},
        {"0.5 up 1", "a y position after the x position"},
        {"0.5 down x 2", "an x position in pixels after \"down\", got \"x\""},
        {"0.5 down 1 nan", "a y position in pixels, got \"nan\""},
        {"0.5 down 1e2 2", "an x position"},
        {"0.5 move 1 2 3", "the end of the line, got \"3\""},
        {"0.5 up 1 2 3", "the end of the line, got \"3\""},
        {"0.5 key", "a key name after \"key\""},
        {"0.5 key ctrl", "a key name (a letter, a digit, space, escape, enter, tab or backspace), got \"ctrl\""},
        {"0.5 key m n", "the end of the line, got \"n\""},
        {"0.2 up", "a time of at least 0.25 (times never go back), got 0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is always the third, after a comment and a valid event, so the reported
        // number also shows that comment lines are counted. The event at 0.25 sets the lower bound
        // that makes "0.2 up" go back in time.
        const std::string text = std::string("# first\n0.25 down 1 1\n") + c.line + "\n1 up\n";
        try {
            ParseReplay(text, "bad.txt");
            // Reached only if nothing was thrown; the failure is noted and the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const ReplayError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(message.rfind(std::string("bad.txt:3: expected ") + c.says, 0), 0u) << message;
        }
    }
}

TEST(Replay, LoadingAMissingFileIsAReplayError) {
    EXPECT_THROW(ReplaySource::FromFile("/nonexistent/replay.txt"), ReplayError);
    const std::string path = TempPath("bad_replay");
    std::ofstream(path) << "0.1 down 1 1\n0.2 tap\n";
    try {
        ReplaySource::FromFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const ReplayError& e) {
        // A file's path takes the place of the source name, and its second line is the bad one.
        EXPECT_EQ(std::string(e.what()).rfind(path + ":2: expected ", 0), 0u) << e.what();
    }
    std::remove(path.c_str());
}

// Only a regular file of a bounded size is read: a device would be read without end, a pipe
// would wait for a writer.
TEST(Replay, OnlyRegularFilesOfBoundedSizeAreRead) {
    const std::string fifo = TempPath("replay_fifo");
    // mkfifo fails if the path already exists, so a leftover from an earlier run is cleared first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = TempPath("big_replay");
    std::ofstream(big, std::ios::binary | std::ios::trunc) << "#";
    // One byte over the limit, the smallest size that must be refused. Growing the file with
    // truncate avoids writing all that data.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kMaxReplayFileBytes) + 1), 0);  // sparse
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {"/dev/zero", "/dev/zero: is not a regular file (a device, a pipe or a socket)"},
        {fifo, fifo + ": is not a regular file"},
        {big, big + ": is larger than 64 MB"},
    };
    for (const auto& c : cases) {
        try {
            LoadReplay(c.path);
            ADD_FAILURE() << c.path << ": was accepted";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    std::remove(fifo.c_str());
    std::remove(big.c_str());
}

TEST(Replay, RecordedEventsReadBackUnchanged) {
    std::vector<InputEvent> events = {
        E::Down(0.016667, 360.5f, 400), E::Move(0.5, -20, 1300.25f), E::Up(0.75),
        E::Down(1.25, 0, 0),            E::Up(1.25, 719.125f, 1279),  E::KeyPress(2, 'p'),
        E::KeyPress(2, Key::Space),     E::KeyPress(3.000001, '5'),
    };
    const std::string path = TempPath("recorded");
    ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, &error)) << error;
    // The events go in as several frames, one of them empty, and must come back as a single list
    // in the same order.
    recorder.Record({events.begin(), events.begin() + 3});
    recorder.Record({});
    recorder.Record({events.begin() + 3, events.end()});
    // Key 200 could not be parsed back as an event, so it must not become an event line. As a
    // comment it stays visible in the text, while the parsed list still equals the events above.
    recorder.Record({E::KeyPress(4, 200)});  // no name: kept as a comment only
    EXPECT_TRUE(recorder.Good());

    // Read while the recorder is still open: lines are on disk as soon as a frame is recorded.
    EXPECT_EQ(LoadReplayFile(path), events);
    // The text kept in memory must hold the same events as the file.
    EXPECT_EQ(ParseReplay(recorder.Text(), "text"), events);
    EXPECT_NE(recorder.Text().find("# 4.00: key code 200 has no name"), std::string::npos);
    std::remove(path.c_str());

    ReplayRecorder unwritable;
    // A failed open is reported through the return value and the error text, which names the path;
    // nothing is thrown.
    EXPECT_FALSE(unwritable.Open("/nonexistent/dir/replay.txt", &error));
    EXPECT_NE(error.find("/nonexistent/dir/replay.txt"), std::string::npos);
}

TEST(Replay, ARecordedSessionReplaysToTheSameFrames) {
    // A scripted "person": events pushed between frames, some several to a frame.
    struct Scripted : InputSource {
        ScriptedSource queue;
        // Counts polls from zero, so what is queued in case 3 reaches the probe in the frame it
        // reports as 4.
        int frame = 0;
        std::vector<InputEvent> Poll(double now) override {
            switch (frame++) {
                case 3: queue.Down(10, 20); break;
                case 4: queue.Move(15, 25); queue.Move(16, 26); break;
                case 7: queue.Up(); break;
                // The probe looks only for 'm', so this 'q' is recorded but leaves no flag in
                // either trace.
                case 9: queue.Tap(400, 500); queue.Key('q'); break;
                case 12: queue.Down(1, 1); break;
                case 14: queue.Up(2, 2); queue.Down(3, 3); break;
                case 17: queue.Up(); queue.Key('m'); break;
                default: break;
            }
            return queue.Poll(now);
        }
    } person;
    ReplayRecorder recorder;
    std::vector<std::string> live = RunFrames(person, 25, &recorder);
    // Two empty traces would also be equal, so the comparison below means something only if the
    // live run produced lines.
    ASSERT_FALSE(live.empty());

    // The queue stamps events with the time of the poll that delivered them. The replay is polled
    // at the same times, so each event falls due in the same frame, provided its time was written
    // exactly: one rounded up would arrive a frame late.
    ReplaySource replay(ParseReplay(recorder.Text(), "recorded"));
    EXPECT_EQ(RunFrames(replay, 25), live);
    EXPECT_TRUE(replay.Finished());
}

bool SameBits(const InputEvent& a, const InputEvent& b) {
    // Bytes are compared because == treats 0 and -0 as equal. Going field by field keeps any
    // padding between the fields out of the result.
    return std::memcmp(&a.time, &b.time, sizeof a.time) == 0 && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof a.y) == 0 && a.kind == b.kind && a.hasPosition == b.hasPosition &&
           a.key == b.key;
}

// What a run recorded reads back bit for bit: times as sums of float frame steps, positions
// scaled from window pixels, and the extremes a float can hold.
TEST(Replay, RecordedNumbersReadBackBitForBit) {
    std::vector<InputEvent> events;
    double t = 0;
    for (int i = 0; i < 500; ++i) {
        // Summing float steps into a double gives times with long decimal tails, and the odd step
        // every seventh time keeps them from being even multiples.
        t += i % 7 == 0 ? 0.0123456789f : 1.0f / 60.0f;
        float x = 405.0f / 720.0f * static_cast<float>(i) + 1.0f / 3.0f, y = 1280.0f - 0.1f * static_cast<float>(i);
        // Rotates through the three pointer kinds; the moves add negative x values and very small
        // y values.
        events.push_back(i % 3 == 0 ? E::Down(t, x, y) : (i % 3 == 1 ? E::Move(t, -x, y * 1e-7f) : E::Up(t, x, y)));
    }
    // Among these are the largest finite float, the smallest normal and the smallest subnormal
    // one, and negative zero, whose sign only the bit comparison can see.
    const float extremes[] = {3.4028235e38f, -3.4028235e38f, 1.17549435e-38f, 1.4e-45f, -0.0f, 0.1f, 16777217.0f};
    // Time still has to go forward, because the parser refuses a step back. A nanosecond between
    // neighbours is lost unless enough digits are written.
    for (float v : extremes) events.push_back(E::Move(t += 1e-9, v, -v));
    events.push_back(E::Up(t += 12345.678901234567));

    std::vector<InputEvent> back = ParseReplay(FormatReplay(events), "exact");
    ASSERT_EQ(back.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_TRUE(SameBits(back[i], events[i])) << FormatReplayLine(events[i]) << " read back as " << FormatReplayLine(back[i]);
    // Times keep at least two decimals, while whole positions are written without any.
    EXPECT_EQ(FormatReplayLine(E::Down(0.5, 360, 400)), "0.50 down 360 400") << "short numbers stay short";
    // 0.1f is not exactly 0.1, but these digits are enough to read back the same float.
    EXPECT_EQ(FormatReplayLine(E::Move(1.25, 0.1f, -2.5f)), "1.25 move 0.1 -2.5");
}

// Numbers no run can have: refused when read, not played as infinity.
TEST(Replay, RefusesPositionsBeyondFloatRange) {
    // Spelled out in digits because the parser refuses exponents, which would hide the range check
    // this is meant to reach.
    const std::string huge = "1" + std::string(39, '0');  // 1e39 in plain decimals
    // The value 3.40282357e38 lies just above the largest float, about 3.40282347e38, far enough
    // that it would round to infinity. The time with 401 digits is beyond even a double. The
    // control character must appear escaped in the message, and a frame length must be above 0 and
    // at most 1.
    const std::pair<std::string, std::string> cases[] = {
        {"0.5 down " + huge + " 2", "an x position within float range, got \"" + huge + "\""},
        {"0.5 move 1 -" + huge, "a y position within float range"},
        {"0.5 up 340282357000000000000000000000000000000 1", "an x position within float range"},
        {"1" + std::string(400, '0') + " up", "a time in seconds"},
        {"0.5 key \x01", "a key name (a letter, a digit, space, escape, enter, tab or backspace), got \"\\x01\""},
        {"0.5 frame 0", "a frame time in seconds above 0 and at most 1 after \"frame\", got \"0\""},
        {"0.5 frame", "a frame time in seconds"},
        {"0.5 frame 2", "a frame time in seconds"},
        {"0.5 frame 0.1 0.2", "the end of the line, got \"0.2\""},
    };
    for (const auto& [line, says] : cases) {
        SCOPED_TRACE(line);
        try {
            ParseReplay("0.25 down 1 1\n" + line + "\n", "r.txt");
            ADD_FAILURE() << "accepted";
        } catch (const ReplayError& e) {
            // The valid event in front makes the bad line the second one.
            EXPECT_EQ(std::string(e.what()).rfind("r.txt:2: expected " + says, 0), 0u) << e.what();
        }
    }
    // Just inside float range is a position like any other.
    EXPECT_EQ(ParseReplay("0 move 340282346638528859811704183484516925440 0", "r").at(0).x, 3.4028235e38f);
}

// A window run's frames are lines of their own, kept apart from the events and exact too.
TEST(Replay, FramesOfAWindowRunAreRecordedAndReadBack) {
    ReplayRecorder recorder;
    double t = 0;
    std::vector<ReplayFrame> frames;
    for (float dt : {0.016f, 0.0333333f, 0.1f, 0.0001f, 1.0f / 60.0f}) {
        // The sum is kept in a double, and both it and the float step must come back exactly,
        // since the frames are compared with ==.
        t += dt;
        recorder.Record({E::Move(t, 1, 2)});
        // The frame line has the same time as the event before it, which is allowed because times
        // may repeat but not go back.
        recorder.RecordFrame({t, dt});
        frames.push_back({t, dt});
    }
    Replay back = ParseReplayText(recorder.Text(), "window");
    EXPECT_EQ(back.frames, frames);
    EXPECT_EQ(back.events.size(), 5u);
    // ParseReplay gives only the events, so the five frame lines must neither be counted nor cause
    // an error.
    EXPECT_EQ(ParseReplay(recorder.Text(), "window").size(), 5u) << "events alone, as before";
    EXPECT_NE(recorder.Text().find(" frame 0.016\n"), std::string::npos) << recorder.Text();
}

TEST(ScriptedSource, DeliversEverythingQueuedAtTheNextPollOnly) {
    ScriptedSource source;
    EXPECT_TRUE(source.Poll(0.1).empty());
    source.Down(1, 2);
    source.Key('k');
    EXPECT_FALSE(source.Empty());
    // Queued events have no time of their own until a poll: both get 0.5, the time passed to the
    // poll that delivers them, in the order they were queued.
    std::vector<InputEvent> expected = {E::Down(0.5, 1, 2), E::KeyPress(0.5, 'k')};
    EXPECT_EQ(source.Poll(0.5), expected);
    // A poll empties the queue, so nothing is delivered twice.
    EXPECT_TRUE(source.Poll(0.6).empty());
}

}  // namespace
}  // namespace eng
