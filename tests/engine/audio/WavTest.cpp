/*
 * Builds WAV files in memory, byte by byte, and checks what the reader makes of them. The Put
 * helpers write fields in the order the format lays down, and MakeWav joins them into a file from
 * a WavLayout, whose defaults describe a good one. A test changes one or two fields of that layout
 * to get a variant or a specific fault. The first tests hand the bytes straight to the reader; the
 * WavFiles fixture writes them to a temporary folder to check loading by path and by folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioError.h"
#include "engine/scene/LoadError.h"

namespace eng {
namespace {

using Bytes = std::vector<uint8_t>;

// WAV fields are little-endian, so the low byte goes first: 0x1234 is written as 0x34, 0x12. Bits
// above the lowest 16 are dropped by the casts.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// The claimed size is separate from the body so that a test can make a chunk lie about its length.
// A body of odd length gets a padding byte, which the claimed size does not count: "abc" claims 3
// and takes up 4.
void PutChunk(Bytes& b, const char* tag, const Bytes& body, uint32_t claimedSize) {
    PutTag(b, tag);
    Put32(b, claimedSize);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
}

// Left alone, this describes a file the reader accepts: mono, 16-bit PCM at 22050 Hz.
struct WavLayout {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: the right one
    bool extensible = false;
    bool dataFirst = false;
    bool withData = true;
    bool withFormat = true;
    int dataSizeDelta = 0;  // claimed minus actual
    bool oddChunkBefore = false;
};

Bytes MakeWav(const WavLayout& s, const std::vector<int16_t>& samples) {
    Bytes fmt;
    // In the extensible form this field holds only a marker, and the real format moves into the
    // sub-format further on.
    Put16(fmt, s.extensible ? 0xFFFE : s.format);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // One frame takes channels * bits / 8 bytes, so 16-bit stereo gives 4. An overridden value
    // also goes into the bytes per second, so those two fields still agree and only the frame size
    // is wrong.
    int align = s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8;
    Put32(fmt, s.rate * static_cast<uint32_t>(align));
    Put16(fmt, static_cast<uint32_t>(align));
    Put16(fmt, s.bits);
    if (s.extensible) {
        // The number of extension bytes that follow: 2 + 4 + 2 + 14 = 22.
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, s.channels == 2 ? 3 : 4);
        Put16(fmt, s.format);  // sub-format GUID, first two bytes
        const uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    Bytes data;
    for (int16_t v : samples) Put16(data, static_cast<uint16_t>(v));
    Bytes body;
    PutTag(body, "WAVE");
    if (s.oddChunkBefore) PutChunk(body, "LIST", {'a', 'b', 'c'}, 3);
    // Shared by the two places where the data chunk may go, so dataFirst changes only the order.
    // The sum is done in int so that a negative delta would work as well.
    auto putData = [&] {
        if (s.withData)
            PutChunk(body, "data", data, static_cast<uint32_t>(static_cast<int>(data.size()) + s.dataSizeDelta));
    };
    if (s.dataFirst) putData();
    if (s.withFormat) PutChunk(body, "fmt ", fmt, static_cast<uint32_t>(fmt.size()));
    if (!s.dataFirst) putData();
    Bytes file;
    PutTag(file, "RIFF");
    // The RIFF size counts what comes after this field, including the "WAVE" tag, but not the
    // eight bytes of "RIFF" and the size itself.
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(Wav, ReadsMonoAndStereoPcm16) {
    const std::vector<int16_t> pcm = {0, 16384, -32768, 32767, -1, 8192};
    WavLayout mono;
    mono.oddChunkBefore = true;  // an unknown, padded chunk is skipped
    AudioClip a = AudioClip::FromWavBytes(MakeWav(mono, pcm), "mono.wav", "m");
    EXPECT_EQ(a.Name(), "m");
    EXPECT_EQ(a.SampleRate(), 22050);
    EXPECT_EQ(a.Channels(), 1);
    ASSERT_EQ(a.Frames(), 6u);
    // Samples are divided by 32768, so -32768 becomes exactly -1 while 32767 stays just below 1.
    const float expected[] = {0.0f, 0.5f, -1.0f, 32767.0f / 32768, -1.0f / 32768, 0.25f};
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a.Sample(i, 0), expected[i]) << i;
    EXPECT_DOUBLE_EQ(a.Seconds(), 6.0 / 22050);

    WavLayout stereo;
    stereo.channels = 2;
    stereo.rate = 48000;
    stereo.extensible = true;
    AudioClip b = AudioClip::FromWavBytes(MakeWav(stereo, pcm), "stereo.wav", "s");
    EXPECT_EQ(b.Channels(), 2);
    // The same six samples make three stereo frames. Frame 1 holds the third and fourth, -32768 on
    // the left and 32767 on the right.
    ASSERT_EQ(b.Frames(), 3u);
    EXPECT_FLOAT_EQ(b.Sample(1, 0), -1.0f);
    EXPECT_FLOAT_EQ(b.Sample(1, 1), 32767.0f / 32768);
}

TEST(Wav, RefusesFilesItCannotUseWithAMessage) {
    const std::vector<int16_t> pcm = {1, 2, 3, 4};
    // Makes a layout from the defaults with one change applied, so each case below spells out only
    // its fault.
    auto layout = [](auto change) {
        WavLayout s;
        change(s);
        return s;
    };
    struct Bad {
        const char* name;
        Bytes bytes;
        const char* says;
    };
    Bytes good = MakeWav({}, pcm);
    // Four samples are 8 bytes of data at the very end of the file. Cutting 3 leaves the 5 that
    // the message must report.
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes notRiff = good;
    notRiff[0] = 'X';
    // A case should break just one rule, or an earlier check may answer for it. Three channels get
    // three samples, one whole frame; "no format" drops the data as well, since data without a
    // format is reported as being out of order. In "half frame" three samples are 6 bytes, one and
    // a half stereo frames. The last case uses a low rate to keep 301 s down to 2,408,000 samples.
    const std::vector<Bad> cases = {
        {"empty", {}, "not a WAV file"},
        {"not RIFF", notRiff, "not a WAV file"},
        {"truncated", truncated, "the \"data\" chunk claims 8 bytes but only 5 remain (truncated file?)"},
        {"claims more", MakeWav(layout([](WavLayout& s) { s.dataSizeDelta = 100; }), pcm), "truncated file?"},
        {"8 bit", MakeWav(layout([](WavLayout& s) { s.bits = 8; }), pcm), "8-bit samples; only 16-bit PCM is read"},
        {"float", MakeWav(layout([](WavLayout& s) { s.format = 3; }), pcm), "not PCM (format 3)"},
        {"extensible float", MakeWav(layout([](WavLayout& s) { s.format = 3; s.extensible = true; }), pcm), "not PCM (format 3)"},
        {"3 channels", MakeWav(layout([](WavLayout& s) { s.channels = 3; }), {1, 2, 3}), "3 channels"},
        {"bad block", MakeWav(layout([](WavLayout& s) { s.blockAlign = 3; }), pcm), "block size 3"},
        {"rate", MakeWav(layout([](WavLayout& s) { s.rate = 100; }), pcm), "sample rate 100 Hz"},
        {"data first", MakeWav(layout([](WavLayout& s) { s.dataFirst = true; }), pcm), "the data chunk comes before the format chunk"},
        {"no data", MakeWav(layout([](WavLayout& s) { s.withData = false; }), pcm), "no data chunk"},
        {"no format", MakeWav(layout([](WavLayout& s) { s.withFormat = false; s.withData = false; }), pcm), "no format chunk"},
        {"data without format", MakeWav(layout([](WavLayout& s) { s.withFormat = false; }), pcm), "the data chunk comes before the format chunk"},
        {"half frame", MakeWav(layout([](WavLayout& s) { s.channels = 2; }), {1, 2, 3}), "not a whole number of frames"},
        {"no samples", MakeWav({}, {}), "no samples"},
        {"longer than the bound", MakeWav(layout([](WavLayout& s) { s.rate = 8000; }), std::vector<int16_t>(8000 * 301)),
         "the sound lasts 301 s; at most 300 s of sound is read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            AudioClip::FromWavBytes(c.bytes, "cue.wav", "cue");
            ADD_FAILURE() << "accepted";
        } catch (const AudioError& e) {
            const std::string message = e.what();
            // rfind from position 0 can match only at the start, so this requires the message to
            // begin with the file name.
            EXPECT_EQ(message.rfind("cue.wav: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

class WavFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Within one process the tests share the path, so TearDown has to empty it for the next.
        dir = ::testing::TempDir() + "/wav_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream closes when this returns, so the file is complete on disk before a test reads it.
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string dir;
};

TEST_F(WavFiles, LoadsFromDiskNamedAfterTheFile) {
    Write("coin.wav", MakeWav({}, {100, 200}));
    AudioClip clip = AudioClip::FromWav(dir + "/coin.wav");
    EXPECT_EQ(clip.Name(), "coin");
    EXPECT_EQ(clip.Frames(), 2u);
    try {
        AudioClip::FromWav(dir + "/missing.wav");
        ADD_FAILURE() << "loaded";
    } catch (const AudioError& e) {
        EXPECT_EQ(std::string(e.what()), dir + "/missing.wav: cannot be read (no such file, or no permission)");
    }
}

TEST_F(WavFiles, AFolderOfWavFilesFillsTheLibrary) {
    Write("coin.wav", MakeWav({}, {100, 200}));
    Write("Door.WAV", MakeWav({}, {1, 2, 3}));
    Write("notes.txt", {'h', 'i'});
    AudioClips clips;
    clips.AddWavFolder(dir);
    // The suffix is matched without regard to case and dropped from the name, and notes.txt is
    // passed over. Capitals sort before small letters, hence "Door" first.
    EXPECT_EQ(clips.Names(), (std::vector<std::string>{"Door", "coin"}));
    EXPECT_EQ(clips.Find("Door")->Frames(), 3u);

    Write("broken.wav", {'R', 'I', 'F', 'F'});
    // A fresh library is needed, since clips already holds "coin" and "Door" and would refuse them
    // as duplicates. A bad file gives LoadError, while a missing folder gives AudioError.
    AudioClips again;
    EXPECT_THROW(again.AddWavFolder(dir), LoadError);
    EXPECT_THROW(again.AddWavFolder(dir + "/nope"), AudioError);
}

// A file of the sound folder that cannot be used is a fault of the game's data: the message
// names the file, and the run exits as for a bad scene.
TEST_F(WavFiles, AFolderRefusesWhatItCannotUseNamingTheFile) {
    const struct {
        const char* name;
        // Returns void because ASSERT_EQ needs that. A failed assertion inside leaves only the
        // lambda, not the test.
        std::function<void(const std::string& file)> make;
        const char* says;
    } cases[] = {
        {"not a WAV", [](const std::string& f) { std::ofstream(f) << "ID3 an mp3 with a wav name"; }, "not a WAV file"},
        {"a link out of the folder", [](const std::string& f) { ASSERT_EQ(symlink("/etc/passwd", f.c_str()), 0); },
         "leads out of the sound folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, as symlink fails if odd.wav is still there from the
        // one before.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Write("coin.wav", MakeWav({}, {100, 200}));
        c.make(dir + "/odd.wav");
        AudioClips clips;
        try {
            clips.AddWavFolder(dir);
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(dir + "/odd.wav: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace eng
