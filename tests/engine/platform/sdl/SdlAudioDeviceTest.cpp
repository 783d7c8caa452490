#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempPath.h"

namespace eng {
namespace {

// Sets environment variables for one test and puts them back after.
class Env {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old ? old : ""});
        setenv(name, value.c_str(), 1);
    }
    ~Env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) setenv(it->name, it->value.c_str(), 1);
            else unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

bool SdlHasDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::strcmp(SDL_GetAudioDriver(i), name) == 0) return true;
    return false;
}

std::string TempFile(const char* name) { return testing_support::TempPath(std::string(name) + ".raw"); }

PlayRequest ToneRequest(uint64_t source, double seconds) {
    PlayRequest r;
    r.time = 1.5;
    r.source = source;
    r.sourceName = "Speaker";
    r.clip = std::make_shared<const AudioClip>(AudioClip::Tone("tone", seconds, 440, 440, Waveform::Sine, 0.5f));
    return r;
}

// Waits (bounded) until SDL's disk driver has written `bytes` to `path`.
void WaitForBytes(const std::string& path, uintmax_t bytes) {
    for (int i = 0; i < 1000; ++i) {  // ten seconds at most, for a loaded machine
        std::error_code ec;
        if (std::filesystem::file_size(path, ec) >= bytes && !ec) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(SdlAudioDevice, MixesIntoSdlsDiskDriver) {
    if (!SdlHasDriver("disk")) GTEST_SKIP() << "this SDL has no disk audio driver";
    const std::string out = TempFile("disk_audio");
    Env env;
    env.Set("SDL_AUDIODRIVER", "disk");
    env.Set("SDL_DISKAUDIOFILE", out);
    std::string error;
    auto device = SdlAudioDevice::Open(&error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->DriverName(), "disk");
    EXPECT_FALSE(device->UsedFallback());
    EXPECT_TRUE(device->SampleRate() == 44100 || device->SampleRate() == 48000) << device->SampleRate();

    device->SetKeepRecords(true);  // a live device keeps none unless a test asks
    device->Play(ToneRequest(7, 0.25));
    ASSERT_EQ(device->Records().size(), 1u);
    EXPECT_EQ(device->Records()[0].clip, "tone");
    EXPECT_EQ(device->Records()[0].source, 7u);
    const size_t bytesPerFrame = device->IsFloat() ? 8 : 4;
    const uintmax_t want = static_cast<uintmax_t>(device->SampleRate()) * bytesPerFrame / 2;  // half a second
    WaitForBytes(out, want);
    EXPECT_EQ(device->ActiveVoices(), 0u) << "a quarter-second tone has ended";
    const bool isFloat = device->IsFloat();
    const double rate = device->SampleRate();
    device.reset();  // closes the device: the file is complete

    std::ifstream file(out, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    ASSERT_GE(raw.size(), want);
    size_t nonZero = 0;
    double peak = 0;
    const size_t count = raw.size() / (isFloat ? 4 : 2);
    for (size_t i = 0; i < count; ++i) {
        double v;
        if (isFloat) {
            float f;
            std::memcpy(&f, raw.data() + 4 * i, 4);
            v = f;
        } else {
            int16_t s;
            std::memcpy(&s, raw.data() + 2 * i, 2);
            v = s / 32768.0;
        }
        if (v != 0) ++nonZero;
        peak = std::max(peak, std::fabs(v));
    }
    // About a quarter second of tone on two channels (less the odd sample at a zero
    // crossing), and silence after it.
    const double toneSamples = 0.25 * rate * 2;
    EXPECT_GT(nonZero, static_cast<size_t>(toneSamples * 0.95)) << nonZero;
    EXPECT_LE(nonZero, static_cast<size_t>(toneSamples * 1.01)) << nonZero;
    EXPECT_NEAR(peak, 0.5, 0.02);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the device lets go of SDL's audio";
}

TEST(SdlAudioDevice, FallsBackToTheDummyDriverWhenOpeningFails) {
    if (!SdlHasDriver("disk") || !SdlHasDriver("dummy")) GTEST_SKIP() << "this SDL lacks the disk or dummy driver";
    Env env;
    // The disk driver starts, but cannot open its file: the same shape as a machine without
    // a sound card, where SDL's audio starts and opening the device fails.
    env.Set("SDL_AUDIODRIVER", "disk");
    // A path under a plain file can never be opened, not even by root.
    const std::string blocker = TempFile("not_a_folder");
    std::ofstream(blocker) << "x";
    env.Set("SDL_DISKAUDIOFILE", blocker + "/out.raw");
    std::string error;
    auto device = SdlAudioDevice::Open(&error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_TRUE(device->UsedFallback());
    EXPECT_EQ(device->DriverName(), "dummy");
    device->Play(ToneRequest(3, 0.1));
    EXPECT_TRUE(device->Records().empty()) << "a live device keeps no records";
    device->SetKeepRecords(true);
    device->Play(ToneRequest(3, 0.1));
    EXPECT_EQ(device->Records().size(), 1u);
    device.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // The fallback does not stick: the environment's driver is used again next time.
    const std::string out = TempFile("after_fallback");
    env.Set("SDL_DISKAUDIOFILE", out);
    device = SdlAudioDevice::Open(&error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->DriverName(), "disk");
    EXPECT_FALSE(device->UsedFallback());
    device.reset();
    std::remove(out.c_str());
}

TEST(SdlAudioDevice, FallsBackWhenTheDriverDoesNotEvenStart) {
    if (!SdlHasDriver("dummy")) GTEST_SKIP() << "this SDL has no dummy driver";
    Env env;
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    auto device = SdlAudioDevice::Open(&error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_TRUE(device->UsedFallback());
    EXPECT_EQ(device->DriverName(), "dummy");
}

}  // namespace
}  // namespace eng
