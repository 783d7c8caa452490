/*
 * Checks how cues, music and the sound switch behave, by reading back the audio engine's play
 * records and the state of the sources. The earlier tests run on a small fixture through one
 * helper; the last two load the shipped scene and work real buttons with the pointer. A cue goes
 * from Play to a source and leaves a record of its clip, source, pitch, mute flag and time, which
 * the checks compare. The switch is remembered in the key-value store, so a test about starting up
 * seeds a save file before it builds the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "economy/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "presentation/AudioManager.h"
#include "presentation/GameSounds.h"
#include "tests/support/SaveFile.h"
#include "tests/support/ShippedScene.h"
#include "tests/support/TestWorld.h"

namespace {

using game::AudioManager;
using testing_support::Fixture;
using testing_support::Plays;
using testing_support::SaveFile;
using testing_support::Source;
using testing_support::TestWorld;
namespace keys = game::keys;

const std::string kScene = Fixture("fixtures/presentation.json");

// Looks its objects up again on each call, so a caller gets the current ones even after the scene
// has been replaced. The lookups dereference without a check: the scene must hold an AudioManager
// and the ids sfx, music and sound-btn.
struct Sound {
    explicit Sound(const std::string& save = ":memory:") : w(kScene, save) {}
    AudioManager& Service() { return *w.scene().FindFirst<AudioManager>(); }
    eng::AudioSource& Effects() { return *w.ById("sfx")->GetComponent<eng::AudioSource>(); }
    eng::AudioSource& Music() { return *w.ById("music")->GetComponent<eng::AudioSource>(); }
    std::string Button() { return w.ById("sound-btn")->GetComponent<eng::UiImage>()->Sprite(); }
    size_t Records() { return w.engine->Audio().Records().size(); }
    // Needs at least one record, since back() on an empty list is undefined. The music that starts
    // as the fixture loads supplies the first.
    const eng::PlayRecord& Last() { return w.engine->Audio().Records().back(); }
    TestWorld w;
};

TEST(Sound, ACuePlaysItsClipFromTheStartOnTheEffectsSource) {
    Sound s;
    s.w.Step();
    s.Service().Play("Serve");
    EXPECT_EQ(s.Effects().Clip(), "Serve");
    ASSERT_EQ(Plays(*s.w.engine, "Serve"), 1);
    EXPECT_EQ(s.Last().source, s.Effects().Id());
    s.w.StepSeconds(0.1);
    ASSERT_GT(s.Effects().Time(), 0.05);

    s.Service().Play("Serve");
    EXPECT_EQ(Plays(*s.w.engine, "Serve"), 2) << "the same cue again restarts it";
    // No frame has run since the second Play, so a restart reads exactly 0, while a cue left
    // running would still read more than 0.05.
    EXPECT_EQ(s.Effects().Time(), 0.0);
    EXPECT_TRUE(s.Effects().IsPlaying());

    // Listed twice: the clip of that name plays, once.
    s.Service().Play("Cash");
    EXPECT_EQ(Plays(*s.w.engine, "Cash"), 1);
    EXPECT_EQ(s.Effects().Clip(), "Cash");
}

TEST(Sound, RisingCuesClimbInQuickSuccessionAndStartAgainAfterAPause) {
    Sound s;
    s.w.Step();
    s.Service().risingCues = {"Cash"};
    auto pitchOf = [&](const char* cue) {
        s.Service().Play(cue);
        return s.Last().pitch;
    };
    EXPECT_FLOAT_EQ(pitchOf("Cash"), 1.0f);
    s.w.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(pitchOf("Cash"), 1.08f);
    s.w.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(pitchOf("Cash"), 1.16f);
    EXPECT_FLOAT_EQ(pitchOf("Serve"), 1.0f) << "other cues keep their pitch";
    // No frame passes between these plays, so they count as quick succession. From 1.16 the top is
    // 5.5 steps away, which twenty plays more than cover.
    for (int i = 0; i < 20; ++i) pitchOf("Cash");
    EXPECT_FLOAT_EQ(pitchOf("Cash"), 1.6f) << "up to the top";
    // A gap of 0.2 s keeps the climb going and 1.0 s ends it, so the limit must stay between the
    // two for this test to hold.
    s.w.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(pitchOf("Cash"), 1.0f) << "a pause starts the climb again";
}

TEST(Sound, ACueNamingNoClipClearsTheEffectsSource) {
    Sound s;
    s.w.Step();
    s.Service().Play("Hire");
    // Counted after the first Hire, so an unchanged count shows that the unknown cue started
    // nothing, and one more shows that the source still works afterwards.
    size_t before = s.Records();
    s.Service().Play("Fanfare");
    EXPECT_EQ(s.Effects().Clip(), "");
    EXPECT_FALSE(s.Effects().IsPlaying()) << "clearing the clip cut the previous effect";
    EXPECT_EQ(s.Records(), before);
    s.Service().Play("Hire");
    EXPECT_EQ(s.Effects().Clip(), "Hire");
    EXPECT_EQ(s.Records(), before + 1);
}

TEST(Sound, TheSwitchMutesEverythingWithoutStoppingItAndRemembersOnlyOff) {
    Sound s;
    s.w.Step();
    eng::KeyValueStore& store = s.w.engine->Store();
    ASSERT_TRUE(s.Music().IsPlaying());
    EXPECT_FALSE(s.Last().muted);

    s.Service().SoundToggle();
    EXPECT_FALSE(s.Service().SoundOn());
    EXPECT_TRUE(s.Effects().Mute());
    EXPECT_TRUE(s.Music().Mute());
    EXPECT_TRUE(s.Music().IsPlaying()) << "muted music keeps running";
    EXPECT_EQ(s.Button(), "@sound_off");
    // The key being there is what means off. The fallback text would come back from GetString if
    // the key were absent, so the next check also tells a stored value from a missing one.
    ASSERT_TRUE(store.HasKey(keys::SoundOffKey));
    EXPECT_EQ(store.GetString(keys::SoundOffKey, "missing"), "");

    s.Service().Play("Serve");
    EXPECT_TRUE(s.Last().muted) << "cues still start, silently";
    s.w.StepSeconds(0.5);
    // Taken before the second toggle with no frame in between, so the later comparison can be
    // exact: any restart or seek on unmuting would change it.
    double musicAt = s.Music().Time();

    s.Service().SoundToggle();
    EXPECT_TRUE(s.Service().SoundOn());
    EXPECT_FALSE(s.Effects().Mute());
    EXPECT_FALSE(s.Music().Mute());
    EXPECT_EQ(Plays(*s.w.engine, "Music"), 1) << "unmuting does not restart the music";
    EXPECT_GE(s.Music().Time(), 0.5);
    EXPECT_EQ(s.Music().Time(), musicAt);
    EXPECT_EQ(s.Button(), "@sound_on");
    EXPECT_FALSE(store.HasKey(keys::SoundOffKey)) << "switching back on deletes the key";
}

TEST(Sound, StartingWithSoundOffMutesBeforeAnythingPlays) {
    SaveFile save("sound-off");
    // Has to be written before the world is built, because the music starts during loading and a
    // later write could not show that it started muted.
    save.Seed([](eng::KeyValueStore& s) { s.SetString(keys::SoundOffKey, ""); });
    Sound s(save.Path());
    ASSERT_EQ(Plays(*s.w.engine, "Music"), 1) << "the music started as the scene loaded";
    EXPECT_TRUE(s.Last().muted);
    EXPECT_FALSE(s.Service().SoundOn());
    EXPECT_EQ(s.Button(), "@sound_off");
    s.w.Step();
    EXPECT_TRUE(s.w.engine->Store().HasKey(keys::SoundOffKey)) << "the key stays while sound is off";

    s.Service().SoundToggle();
    EXPECT_TRUE(s.Service().SoundOn());
    EXPECT_FALSE(s.w.engine->Store().HasKey(keys::SoundOffKey));
}

// The key presses are on separate frames, p first and then r. The checks go through the helper's
// fresh lookups, so they read whatever manager and music source exist after the wipe.
TEST(Sound, AWipeTurnsSoundBackOnAtTheNextStart) {
    Sound s;
    s.w.Step();
    s.Service().SoundToggle();
    s.w.Key('p');
    s.w.Step();
    s.w.Key('r');
    s.w.Step(2);
    EXPECT_TRUE(s.Service().SoundOn());
    EXPECT_FALSE(s.Music().Mute());
}

// In the shipped game every button the pointer clicks makes the soft click; a tap beside the
// buttons, a press held and let go elsewhere, and a press from code make none.
TEST(Sound, ButtonsThePointerClicksPlayTheClickCue) {
    TestWorld w(Source("scenes/default.json"));
    w.StepSeconds(0.5);
    auto clicks = [&] { return Plays(*w.engine, game::ClickSound); };
    eng::GameObject* shopButton = w.ById("shop-button");
    ASSERT_NE(shopButton, nullptr);
    const eng::Vec3 at = shopButton->transform.Position();
    // Press and release fall in different frames, with the move just before the release, so the
    // same helper makes a click when both points match and a drag off the button when they differ.
    auto tap = [&](float x, float y, float upX, float upY) {
        w.Down(x, y);
        w.Step();
        w.Move(upX, upY);
        w.Up();
        w.Step();
    };

    tap(at.x + 300, at.y - 300, at.x + 300, at.y - 300);
    EXPECT_EQ(clicks(), 0) << "a tap on the floor";
    tap(at.x, at.y, at.x + 400, at.y - 400);
    EXPECT_EQ(clicks(), 0) << "let go away from the button";
    tap(at.x, at.y, at.x, at.y);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(w.ById("shop-screen")->ActiveSelf()) << "the button did its work too";
    EXPECT_EQ(w.engine->Audio().Records().back().clip, game::ClickSound);

    // Calls the button directly with no pointer event, so the count must stay at the 1 left by the
    // real click.
    shopButton->GetComponent<eng::UiButton>()->Press();
    w.Step();
    EXPECT_EQ(clicks(), 1) << "a press from code";
}

// Hiring with the button plays the bell in the button's handler; the click that follows in the
// same frame must not cut it, whether clicks have a voice of their own or share the effects one.
TEST(Sound, TheHireBellPlayedByItsButtonIsNotCutByTheClick) {
    struct Case {
        const char* name;
        bool ownClickVoice;
    } cases[] = {{"clicks on their own source", true}, {"clicks sharing the effects source", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile save("hire-bell");
        // Seeded before the scene loads, so the world starts from this saved progress.
        save.Seed([](eng::KeyValueStore& s) { testing_support::MarkEverythingPaid(s); });
        TestWorld w(Source("scenes/default.json"), save.Path());
        auto* audio = w.scene().FindFirst<AudioManager>();
        ASSERT_TRUE(audio->clickSource.Get()) << "the shipped scene gives clicks a voice";
        // Emptying the reference takes the clicks' own voice away, which leads to the second case:
        // the click must then give way to the bell.
        if (!c.ownClickVoice) audio->clickSource = {};
        w.Step();
        auto* ledger = w.scene().FindFirst<game::GameManager>();
        ledger->collectedMoney = 500;
        ledger->ShowAndSave();
        // Standing on the spot is what brings up the hire menu; the wait below ends once its
        // button is active in the hierarchy.
        w.ById("player")->transform.SetPosition(w.ById("room1waiter-spot")->transform.Position());
        eng::GameObject* button = w.ById("room1hire-menu/button");
        ASSERT_TRUE(w.StepUntil([&] { return button->ActiveInHierarchy(); }, 2));
        w.Step();
        const eng::Vec3 at = button->transform.Position();
        w.Down(at.x, at.y);
        w.Step();
        w.Up();
        w.Step();

        const auto& records = w.engine->Audio().Records();
        auto hire = std::find_if(records.begin(), records.end(), [](auto& r) { return r.clip == game::names::HireSound; });
        ASSERT_NE(hire, records.end()) << "the button hired";
        // A later record on the same source at the same time would mean that the bell was replaced
        // in the frame it started. A click at that time on another source is fine.
        for (auto r = hire + 1; r != records.end(); ++r)
            EXPECT_FALSE(r->source == hire->source && r->time == hire->time) << r->clip << " cut the bell";
        eng::AudioSource& effects = *w.ById("sfx")->GetComponent<eng::AudioSource>();
        EXPECT_EQ(effects.Clip(), game::names::HireSound);
        EXPECT_TRUE(effects.IsPlaying());
        // Matching the time as well as the clip leaves out clicks from other frames. The result
        // must equal ownClickVoice: heard beside the bell with its own source, dropped when it
        // would share the bell's.
        bool clicked = std::any_of(records.begin(), records.end(), [&](auto& r) {
            return r.clip == game::ClickSound && r.time == hire->time;
        });
        EXPECT_EQ(clicked, c.ownClickVoice) << "the click is heard when it has a voice of its own";
    }
}

}  // namespace
