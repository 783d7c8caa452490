/*
 * Drives the mixer by hand with tiny clips and compares single output samples. Ramp builds a clip
 * whose sample values tell which frame was read, Start gives it to a numbered voice, and MixFrames
 * pulls the next stretch of output. Each call to Mix moves the voices on, so successive calls in a
 * test continue where the last one ended. The last test measures generated tones instead, by
 * counting sign changes.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace eng {
namespace {

// Sample i is (i + 1) / 1000, so the first is 0.001 and no played sample can be mistaken for
// silence. With two channels the values alternate left and right: frame 0 holds 0.001 and 0.002.
std::shared_ptr<const AudioClip> Ramp(int frames, int rate = 48000, int channels = 1) {
    std::vector<float> s(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i + 1) / 1000.0f;
    return std::make_shared<const AudioClip>("ramp", rate, channels, std::move(s));
}

// Output is interleaved stereo whatever the clip has, so frame i lies at 2 * i and 2 * i + 1.
std::vector<float> MixFrames(Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);  // Mix must overwrite
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, MonoClipAtTheOutputRatePlaysOnBothChannelsThenEnds) {
    Mixer m(48000);
    // The braces give volume, loop and muted in that order, and pitch keeps its default. Half
    // volume turns the first sample, 0.001, into 0.0005.
    m.Start(1, Ramp(4), 0, {0.5f, false, false});
    std::vector<float> out = MixFrames(m, 6);
    const float expected[] = {0.0005f, 0.001f, 0.0015f, 0.002f, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], expected[i]) << i;
    }
    EXPECT_FALSE(m.IsActive(1));
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(Mixer, StereoKeepsChannelsAndVoicesAdd) {
    Mixer m(48000);
    m.Start(1, Ramp(2, 48000, 2), 0, {});
    m.Start(2, Ramp(2), 0, {});
    std::vector<float> out = MixFrames(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.001f + 0.001f);
    EXPECT_FLOAT_EQ(out[1], 0.002f + 0.001f);
    EXPECT_FLOAT_EQ(out[2], 0.003f + 0.002f);
    EXPECT_FLOAT_EQ(out[3], 0.004f + 0.002f);
}

TEST(Mixer, ResamplesLinearly) {
    Mixer m(48000);
    m.Start(1, Ramp(3, 24000), 0, {});  // every clip frame lasts two output frames
    std::vector<float> out = MixFrames(m, 7);
    // The read position moves half a clip frame at a time: 0.5 lies midway between 0.001 and 0.002
    // and gives 0.0015. Position 2.5 has no following frame to blend with, so the last value is
    // held; position 3 is the end.
    const float expected[] = {0.001f, 0.0015f, 0.002f, 0.0025f, 0.003f, 0.003f, 0};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(out[2 * i], expected[i], 1e-7) << i;
}

TEST(Mixer, PitchChangesTheSpeedAndStaysAsTheVoiceStarted) {
    Mixer m(48000);
    VoiceParams twice;
    twice.pitch = 2;
    m.Start(1, Ramp(6), 0, twice);  // every other clip frame, done in half the time
    VoiceParams louder = twice;
    // Only the pitch differs from the starting parameters. Had it been taken over, the second
    // output frame would be 0.002 instead of 0.003.
    louder.pitch = 1;
    m.SetParams(1, louder);
    std::vector<float> out = MixFrames(m, 4);
    const float expected[] = {0.001f, 0.003f, 0.005f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[2 * i], expected[i], 1e-7) << i;
    EXPECT_FALSE(m.IsActive(1));
}

TEST(Mixer, AMutedVoiceRunsOnAndUnmutingPlaysTheRest) {
    Mixer m(48000);
    m.Start(7, Ramp(10), 0, {1, false, true});
    std::vector<float> out = MixFrames(m, 4);
    for (float s : out) EXPECT_EQ(s, 0.0f);
    EXPECT_NEAR(m.Position(7), 4.0 / 48000, 1e-12);
    m.SetParams(7, {1, false, false});
    out = MixFrames(m, 3);
    // Four frames passed while muted, so the fifth clip frame, 0.005, is heard next. Three heard
    // frames and three more muted ones then make up the ten.
    EXPECT_FLOAT_EQ(out[0], 0.005f);
    EXPECT_FLOAT_EQ(out[2], 0.006f);
    EXPECT_FLOAT_EQ(out[4], 0.007f);
    m.SetParams(7, {1, false, true});
    MixFrames(m, 3);
    EXPECT_FALSE(m.IsActive(7)) << "a muted voice ends at the clip's end like a heard one";
}

TEST(Mixer, LoopsWrapAndRestartReplacesTheVoice) {
    Mixer m(48000);
    m.Start(1, Ramp(3), 0, {1, true, false});
    std::vector<float> out = MixFrames(m, 7);
    const float expected[] = {0.001f, 0.002f, 0.003f, 0.001f, 0.002f, 0.003f, 0.001f};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
    // Offsets are in seconds, so 2.0 / 48000 is clip frame 2, whose value is 0.003. Starting voice
    // 1 again replaces it, and the count stays at one.
    m.Start(1, Ramp(3), 2.0 / 48000, {1, true, false});
    EXPECT_EQ(m.ActiveCount(), 1u);
    EXPECT_FLOAT_EQ(MixFrames(m, 1)[0], 0.003f);
    m.Seek(1, 1.0 / 48000);
    EXPECT_FLOAT_EQ(MixFrames(m, 1)[0], 0.002f);
    m.Stop(1);
    EXPECT_EQ(MixFrames(m, 1)[0], 0.0f);
}

TEST(Mixer, SixteenBitOutputClips) {
    Mixer m(48000);
    auto loud = std::make_shared<const AudioClip>("loud", 48000, 1, std::vector<float>{0.8f, -0.8f, 0.25f});
    m.Start(1, loud, 0, {});
    m.Start(2, loud, 0, {});
    std::vector<int16_t> out(6);
    m.MixS16(out.data(), 3);
    // Two voices at 0.8 add up to 1.6, which is limited to full scale instead of wrapping to a
    // negative number. The scale is 32767 both ways, so the lowest output is -32767.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32767);
    EXPECT_EQ(out[4], static_cast<int16_t>(std::lround(0.5 * 32767)));
    EXPECT_EQ(out[5], out[4]);
}

TEST(Mixer, ALengthOnlyClipIsSilentForItsLength) {
    Mixer m(48000);
    // 0.001 s at 48000 Hz is 48 frames: 40 leave the voice running and 8 more end it.
    m.Start(1, std::make_shared<const AudioClip>(AudioClip::Silent("quiet", 0.001, 48000)), 0, {});
    std::vector<float> out = MixFrames(m, 40);
    for (float s : out) EXPECT_EQ(s, 0.0f);
    EXPECT_TRUE(m.IsActive(1));
    MixFrames(m, 8);
    EXPECT_FALSE(m.IsActive(1));
}

TEST(AudioClip, ToneHasItsLengthPitchAndSoftEdges) {
    AudioClip tone = AudioClip::Tone("a", 1.0, 440, 440, Waveform::Sine, 0.5f, 44100);
    ASSERT_EQ(tone.Frames(), 44100u);
    int crossings = 0;
    float peak = 0;
    for (size_t i = 1; i < tone.Frames(); ++i) {
        // A wave changes sign twice in each cycle, so 440 Hz over one second gives about 880
        // changes. Zero counts as positive here, which keeps a sample of exactly zero from being
        // counted twice.
        if ((tone.Sample(i - 1, 0) < 0) != (tone.Sample(i, 0) < 0)) ++crossings;
        peak = std::max(peak, std::fabs(tone.Sample(i, 0)));
    }
    EXPECT_NEAR(crossings, 880, 2);
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_LT(std::fabs(tone.Sample(0, 0)), 0.01f);
    EXPECT_LT(std::fabs(tone.Sample(tone.Frames() - 1, 0)), 0.01f);

    // A glide from 200 to 600 Hz averages 400 Hz.
    AudioClip glide = AudioClip::Tone("g", 1.0, 200, 600, Waveform::Square, 0.3f, 44100);
    crossings = 0;
    for (size_t i = 1; i < glide.Frames(); ++i)
        if ((glide.Sample(i - 1, 0) < 0) != (glide.Sample(i, 0) < 0)) ++crossings;
    EXPECT_NEAR(crossings, 800, 4);

    // A length of zero and a negative frequency are both refused by throwing.
    EXPECT_THROW(AudioClip::Tone("bad", 0, 440, 440), std::runtime_error);
    EXPECT_THROW(AudioClip::Tone("bad", 1, -5, 440), std::runtime_error);
}

}  // namespace
}  // namespace eng
