#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "names/SceneNames.h"
#include "presentation/AudioManager.h"
#include "presentation/GameSounds.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::Source;
using testing_support::TestWorld;
namespace names = game::names;

const std::string kShipped = Source("scenes/default.json");
const char* const kCues[] = {names::SpendSound, names::UnlockSound, names::PickupSound,
                             names::ServeSound, names::CashSound,   names::HireSound};

// A device that is heard (as a sound card is) but keeps nothing but the records.
class HeardDevice : public eng::AudioDevice {
public:
    void Stop(uint64_t) override {}
    void SetParams(uint64_t, const eng::VoiceParams&) override {}
    void Seek(uint64_t, double) override {}
    std::string DriverName() const override { return "heard"; }

protected:
    void StartVoice(const eng::PlayRequest&) override {}
};

float Peak(const eng::AudioClip& clip) {
    float m = 0;
    for (float v : clip.Samples()) m = std::max(m, std::fabs(v));
    return m;
}

// Every cue the game plays, the button click and the music have a clip, in the shipped scene's
// list of cues and in the library the game fills at start.
TEST(GameSounds, EveryCueOfTheShippedSceneHasAClip) {
    TestWorld w(kShipped);
    auto* audio = w.scene().FindFirst<game::AudioManager>();
    ASSERT_NE(audio, nullptr);
    for (const char* cue : kCues) {
        SCOPED_TRACE(cue);
        EXPECT_NE(std::find(audio->audioClips.begin(), audio->audioClips.end(), cue), audio->audioClips.end())
            << "the sound service does not list the cue";
        EXPECT_TRUE(w.engine->Clips().Contains(cue));
    }
    for (const std::string& name : audio->audioClips) EXPECT_TRUE(w.engine->Clips().Contains(name)) << name;
    for (eng::AudioSource* source : w.scene().FindAll<eng::AudioSource>(true)) {
        if (!source->Clip().empty()) {
            EXPECT_TRUE(w.engine->Clips().Contains(source->Clip())) << source->Clip();
        }
    }
    EXPECT_TRUE(w.engine->Clips().Contains(game::ClickSound));
    ASSERT_TRUE(w.engine->Clips().Contains(game::MusicClip));
    EXPECT_GE(w.engine->Clips().Find(game::MusicClip)->Seconds(), 60.0) << "a loop of a minute or more";
}

// Headless nothing is heard, so nothing is synthesized; the plays are recorded all the same
// and each clip keeps its full length.
TEST(GameSounds, AHeadlessRunPlaysEveryCueWithoutMakingAnySamples) {
    TestWorld w(kShipped);
    w.StepSeconds(1);
    auto* audio = w.scene().FindFirst<game::AudioManager>();
    for (const char* cue : kCues) audio->Play(cue);
    w.Step();
    size_t plays = 0;
    for (const eng::PlayRecord& r : w.engine->Audio().Records())
        if (std::find(std::begin(kCues), std::end(kCues), r.clip) != std::end(kCues)) ++plays;
    EXPECT_EQ(plays, std::size(kCues));
    for (const std::string& name : game::GameSoundNames()) {
        SCOPED_TRACE(name);
        auto clip = w.engine->Clips().Find(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsDeferred());
        EXPECT_FALSE(clip->HasSamples());
        EXPECT_GT(clip->Frames(), 0u);
    }
    EXPECT_GT(w.ById("music")->GetComponent<eng::AudioSource>()->Time(), 0.9) << "the music runs on its length";
}

// A device that is heard makes a clip's samples at its first play: the length promised, the
// same every time, effects louder than the music at the shipped scene's volumes.
TEST(GameSounds, AHeardDeviceMakesTheSamplesAtTheFirstPlay) {
    eng::AudioClips a, b;
    game::AddGameSounds(a);
    game::AddGameSounds(b);
    HeardDevice device;
    for (const std::string& name : game::GameSoundNames()) {
        SCOPED_TRACE(name);
        auto clip = a.Find(name);
        size_t frames = clip->Frames();
        eng::PlayRequest request;
        request.clip = clip;
        device.Play(request);
        EXPECT_FALSE(clip->IsDeferred());
        ASSERT_EQ(clip->Samples().size(), frames);
        EXPECT_GT(Peak(*clip), 0.1f);
        EXPECT_LE(Peak(*clip), 1.0f);
        b.Find(name)->MakeSamples();
        EXPECT_EQ(clip->Samples(), b.Find(name)->Samples()) << "synthesis is deterministic";
    }
    // At the shipped volumes (effects 0.8, music 0.35) every cue but the tiny spend tick
    // peaks above the music.
    const float music = Peak(*a.Find(game::MusicClip)) * 0.35f;
    for (const char* cue : {names::UnlockSound, names::PickupSound, names::ServeSound, names::CashSound, names::HireSound})
        EXPECT_GT(Peak(*a.Find(cue)) * 0.8f, 2.0f * music) << cue;
}

// A clip already in the library (a .wav of the assets folder) is kept, not synthesized over.
TEST(GameSounds, ClipsAlreadyThereAreKept) {
    eng::AudioClips clips;
    clips.Add(eng::AudioClip::Silent(names::CashSound, 0.25));
    game::AddGameSounds(clips);
    EXPECT_FALSE(clips.Find(names::CashSound)->IsDeferred());
    EXPECT_DOUBLE_EQ(clips.Find(names::CashSound)->Seconds(), 0.25);
    EXPECT_TRUE(clips.Find(names::HireSound)->IsDeferred());
}

}  // namespace
