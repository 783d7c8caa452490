/*
 * Checks an audio source by stepping a scene against a silent device that records plays and lists
 * the voices now running. The fixture supplies clips and device as services, and a test then
 * drives a source through its setters and Advance. Expectations compare the two sides: what the
 * source says of itself and what the device was told. Playback time follows the scene's steps
 * rather than a wall clock, so the expected times hold to within float rounding. Two later tests
 * reach the source through a scene file, and the last one checks the clip library alone.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <string>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioError.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Scene.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"

namespace eng {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the scene already holds the address of services
    // while it is still being filled. The clip lengths, 0.5 s for "beep" and 2 s for "music", are
    // what the times in the tests are worked out from.
    AudioSourceTest() {
        RegisterAudioComponents();
        clips.Add(AudioClip::Tone("beep", 0.5, 880, 880));
        clips.Add(AudioClip::Silent("music", 2.0));
        services.Provide(&clips);
        // The explicit type provides the device under its interface; deduced from the pointer, the
        // type would be SilentAudioDevice.
        services.Provide<AudioDevice>(&device);
    }
    AudioSource* MakeSource(const char* name = "Speaker") {
        return scene.CreateObject(name)->AddComponent<AudioSource>();
    }
    // Runs whole steps of a tenth of a second, so pass multiples of 0.1. Adding 0.5 before the
    // cast rounds to the nearest count instead of cutting off: 0.3 gives 3.5, hence three steps.
    void Advance(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) scene.Step(0.1f);
    }

    // The order of these members matters: scene is declared last and so destroyed first, while the
    // services, device and clips that its sources may use still exist.
    AudioClips clips;
    SilentAudioDevice device;
    Services services;
    Scene scene{&services};
};

TEST_F(AudioSourceTest, PlayStartsFromTheBeginningAndRestarts) {
    AudioSource* source = MakeSource();
    source->SetClip("beep");
    Advance(0.3);
    EXPECT_FALSE(source->IsPlaying());

    source->Play();
    ASSERT_EQ(device.Records().size(), 1u);
    const PlayRecord& first = device.Records()[0];
    EXPECT_NEAR(first.time, 0.3, 1e-6);
    EXPECT_EQ(first.source, source->Id());
    EXPECT_EQ(first.sourceName, "Speaker");
    EXPECT_EQ(first.clip, "beep");
    EXPECT_FALSE(first.muted);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_DOUBLE_EQ(source->Time(), 0.0);

    Advance(0.3);
    EXPECT_NEAR(source->Time(), 0.3, 1e-6);
    source->Play();  // restart while playing
    EXPECT_EQ(device.Records().size(), 2u);
    EXPECT_DOUBLE_EQ(source->Time(), 0.0);
    // This is 0.7 s after the first Play, past the 0.5 s length, but only 0.4 s after the restart.
    // The next tenth completes the length.
    Advance(0.4);
    EXPECT_TRUE(source->IsPlaying()) << "the restart gave it the whole length again";
    Advance(0.1);
    EXPECT_FALSE(source->IsPlaying()) << "a clip that does not loop ends after its length";
    EXPECT_DOUBLE_EQ(source->Time(), 0.0);
}

TEST_F(AudioSourceTest, PitchSetsTheNextPlayAndItsLength) {
    AudioSource* source = MakeSource();
    source->SetClip("beep");  // 0.5 s
    source->SetPitch(2);
    source->Play();
    ASSERT_EQ(device.Records().size(), 1u);
    EXPECT_FLOAT_EQ(device.Records()[0].pitch, 2);
    Advance(0.1);
    EXPECT_NEAR(source->Time(), 0.2, 1e-6) << "clip seconds run twice as fast";
    // A pitch set during playback waits for the next Play. The clip stands at 0.2 s here; at pitch
    // 1 two more tenths would reach only 0.4 s and it would still play, while at the old pitch
    // they reach 0.6 s, past the end.
    source->SetPitch(1);
    Advance(0.1);
    EXPECT_TRUE(source->IsPlaying());
    Advance(0.1);
    EXPECT_FALSE(source->IsPlaying()) << "played at 2, the clip lasted a quarter of a second";
    source->Play();
    EXPECT_FLOAT_EQ(device.Records()[1].pitch, 1);
    source->SetPitch(9);
    source->Play();
    EXPECT_FLOAT_EQ(device.Records()[2].pitch, 4) << "kept within [0.25, 4]";
}

TEST_F(AudioSourceTest, StopEndsPlaybackAndTheDeviceVoice) {
    AudioSource* source = MakeSource();
    source->SetClip("music");
    source->Play();
    ASSERT_NE(device.Find(source->Id()), nullptr);
    Advance(0.5);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_DOUBLE_EQ(source->Time(), 0.0);
    EXPECT_EQ(device.Find(source->Id()), nullptr);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_DOUBLE_EQ(source->Time(), 0.0);
}

// Mute changes the running voice in place. The single play record after muting and unmuting shows
// that neither one starts the clip again.
TEST_F(AudioSourceTest, MutingKeepsPlaybackRunningSilently) {
    AudioSource* source = MakeSource();
    source->SetClip("music");
    source->SetLoop(true);
    source->Play();
    Advance(0.5);
    source->SetMute(true);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(device.Find(source->Id())->params.muted);
    Advance(1.0);
    EXPECT_NEAR(source->Time(), 1.5, 1e-6) << "time goes on while muted";
    source->SetMute(false);
    EXPECT_FALSE(device.Find(source->Id())->params.muted);
    EXPECT_NEAR(source->Time(), 1.5, 1e-6) << "unmuting does not restart";
    EXPECT_EQ(device.Records().size(), 1u);
    // 1.5 s plus 1.0 s makes 2.5 s, which in a clip of 2 s is 0.5 s into the second pass.
    Advance(1.0);
    EXPECT_NEAR(source->Time(), 0.5, 1e-6) << "a loop wraps";

    // A play while muted is recorded as muted and is running.
    source->SetMute(true);
    source->Play();
    ASSERT_EQ(device.Records().size(), 2u);
    EXPECT_TRUE(device.Records()[1].muted);
    EXPECT_TRUE(device.Records()[1].loop);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, NoClipOrUnknownClipPlaysNothing) {
    AudioSource* source = MakeSource();
    source->Play();
    // SetClip accepts a name the library lacks without throwing, and Play then does nothing. The
    // scene loader is stricter and refuses such a name.
    source->SetClip("no such clip");
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(device.Records().empty());
    EXPECT_EQ(device.VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsButTheSameNameDoesNot) {
    AudioSource* source = MakeSource();
    source->SetClip("music");
    source->Play();
    Advance(0.2);
    // Setting the name already in use must leave the voice and its position alone, so code may
    // assign the clip repeatedly without cutting the sound.
    source->SetClip("music");
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.2, 1e-6);
    source->SetClip("beep");
    EXPECT_EQ(source->Clip(), "beep");
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(device.VoiceCount(), 0u);
    // An empty name takes the clip away, which puts the source back in the state where Play has no
    // effect.
    source->SetClip("");
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, LoopTurnedOffPlaysOnToTheEndOfThePass) {
    AudioSource* source = MakeSource();
    source->SetClip("music");
    source->SetLoop(true);
    source->Play();
    Advance(2.5);
    EXPECT_NEAR(source->Time(), 0.5, 1e-6);
    // Turning the loop off must count from the current pass, not from the start. In total 2.5 s
    // have been played, more than the 2 s length, so a source that compared the total would end at
    // once; instead 1.5 s are left.
    source->SetLoop(false);
    EXPECT_FALSE(device.Find(source->Id())->params.loop);
    EXPECT_NEAR(source->Time(), 0.5, 1e-6);
    Advance(1.4);
    EXPECT_TRUE(source->IsPlaying());
    Advance(0.1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, SeekMovesPlaybackAndPastTheEndStops) {
    AudioSource* source = MakeSource();
    source->SetClip("music");
    source->Play();
    source->SetTime(1.25);
    EXPECT_NEAR(source->Time(), 1.25, 1e-9);
    // The seek has to reach the device too, or the voice heard and the time reported would drift
    // apart.
    EXPECT_NEAR(device.Find(source->Id())->offset, 1.25, 1e-9);
    Advance(0.5);
    EXPECT_NEAR(source->Time(), 1.75, 1e-6);
    // 5 s lies beyond the 2 s clip. With no loop set there is nothing to wrap to, so the source
    // ends and its voice goes with it.
    source->SetTime(5);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(device.Find(source->Id()), nullptr);
}

TEST_F(AudioSourceTest, WorksWithoutADeviceAndStopsItsVoiceWhenDestroyed) {
    // These services hold clips but no device. The source still counts as playing, so its state
    // cannot depend on a device voice being there.
    Services noDevice;
    noDevice.Provide(&clips);
    Scene quiet(&noDevice);
    auto* alone = quiet.CreateObject("Alone")->AddComponent<AudioSource>();
    alone->SetClip("beep");
    alone->Play();
    EXPECT_TRUE(alone->IsPlaying());

    AudioSource* source = MakeSource();
    source->SetClip("music");
    source->Play();
    // Destroy only marks the object; the step carries it out. The source pointer must not be used
    // after that step.
    scene.Destroy(&source->gameObject());
    scene.Step(0.1f);
    EXPECT_EQ(device.VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, SceneFileFieldsAndPlayOnAwake) {
    // In these brace lists, one made only of pairs that begin with a string becomes a JSON object,
    // and other lists become arrays. The extra braces around a component therefore make
    // "components" an array of one object.
    const nlohmann::json doc = {
        {"objects",
         {{{"id", "music"},
           {"name", "Music"},
           {"components",
            {{{"type", "AudioSource"}, {"clip", "music"}, {"loop", true}, {"volume", 0.25}, {"mute", true}}}}},
          {{"id", "sfx"},
           {"name", "Sfx"},
           {"components", {{{"type", "AudioSource"}, {"clip", "beep"}, {"playOnAwake", false}}}}}}}};
    LoadSceneJson(scene, doc, "audio.json");
    auto* music = scene.FindBySceneId("music")->GetComponent<AudioSource>();
    auto* sfx = scene.FindBySceneId("sfx")->GetComponent<AudioSource>();
    // No step has run yet, so loading alone started this source. "music" leaves playOnAwake out
    // and plays, which makes true the default. The record below shows volume and mute were applied
    // before the play.
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());
    EXPECT_TRUE(music->Mute());
    EXPECT_FLOAT_EQ(music->Volume(), 0.25f);
    EXPECT_FALSE(sfx->IsPlaying());
    EXPECT_EQ(sfx->Clip(), "beep");
    ASSERT_EQ(device.Records().size(), 1u);
    EXPECT_EQ(device.Records()[0].sourceName, "Music");
    EXPECT_TRUE(device.Records()[0].muted);
    EXPECT_FLOAT_EQ(device.Records()[0].volume, 0.25f);
}

TEST_F(AudioSourceTest, ASceneNamingAnUnknownClipDoesNotLoad) {
    // With playOnAwake off the clip would not be played at load, so the error has to come from
    // checking the field itself. The message gives the path to that field within the document.
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "Sfx"}, {"components", {{{"type", "AudioSource"}, {"clip", "bepe"}, {"playOnAwake", false}}}}}}}};
    try {
        LoadSceneJson(scene, doc, "audio.json");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), "audio.json: /objects/0/components/0/clip: no audio clip named \"bepe\"");
    }
    // A load that fails leaves no half-built objects in the scene.
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST(AudioClips, FindsByNameAndRefusesTwoOfOneName) {
    AudioClips clips;
    clips.Add(AudioClip::Silent("b", 1));
    clips.Add(AudioClip::Silent("a", 2));
    ASSERT_NE(clips.Find("a"), nullptr);
    EXPECT_DOUBLE_EQ(clips.Find("a")->Seconds(), 2.0);
    EXPECT_EQ(clips.Find(""), nullptr);
    EXPECT_EQ(clips.Find("c"), nullptr);
    // Names come back sorted, not in the order they were added, which was "b" then "a".
    EXPECT_EQ(clips.Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(clips.Add(AudioClip::Silent("a", 3)), AudioError);
    EXPECT_THROW(clips.Add(AudioClip::Silent("", 3)), AudioError);
}

}  // namespace
}  // namespace eng
