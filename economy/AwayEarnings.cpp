/*
 * Turns the calendar time between two runs into an offer of money. Start reads the last saved
 * second, pays the capped time at the staff's rate, adds any offer left from before and saves the
 * sum. It then stamps the current second and keeps stamping during play, so the old stamp has to
 * be read before the first new one. Collect pays the offer into the money total and deletes the
 * saved offer.
 */
#include "economy/AwayEarnings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "economy/GameManager.h"
#include "economy/Money.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/WallClock.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "presentation/AudioManager.h"

namespace game {

namespace {

// The saved calendar second, or nothing for a missing or malformed one (a save edited by
// hand gives no offer rather than a wrong one).
bool ReadSecond(const std::string& text, std::int64_t& out) {
    // The largest signed 64-bit number has 19 digits; a 19-digit value above it still fails in
    // from_chars. The digit check below also refuses a sign or a space.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

int Saturated(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

}  // namespace

std::string GroupedDigits(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1240 the 2 has three left, which gives 1,240.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

void AwayEarnings::Reflect(eng::Reflector<AwayEarnings>& r) {
    r.Ref("panel", &AwayEarnings::panel)
        .Ref("amountText", &AwayEarnings::amountText)
        .Ref("collectButton", &AwayEarnings::collectButton)
        .Field("textPrefix", &AwayEarnings::textPrefix)
        .Field("maxAwaySeconds", &AwayEarnings::maxAwaySeconds)
        .Min(0)
        .Unit("s")
        .Doc("The most time away that earns.")
        .Field("minAwaySeconds", &AwayEarnings::minAwaySeconds)
        .Min(0)
        .Unit("s")
        .Doc("Less time away than this earns nothing.")
        .Field("stampSeconds", &AwayEarnings::stampSeconds)
        .Positive()
        .Unit("s")
        .Doc("How often the calendar time of play is saved.")
        .State("offer", &AwayEarnings::offer)
        .State("awaySeconds", &AwayEarnings::awaySeconds)
        .Method("Collect", &AwayEarnings::Collect);
}

int AwayEarnings::RatePerMinute() {
    auto& store = scene().Service<eng::KeyValueStore>();
    std::int64_t rate = 0;
    // Spots still locked count too: their hires are saved whether or not the spot is shown yet.
    for (WaiterSpawner* spot : scene().FindAll<WaiterSpawner>(true)) {
        if (spot->awayIncomePerMinute <= 0) continue;
        // A maxWaiters of 0 or less means no limit for the spot, so the int maximum stands in as
        // the upper bound.
        const int cap = spot->maxWaiters > 0 ? spot->maxWaiters : std::numeric_limits<int>::max();
        const int hired = store.GetIntInRange(keys::PerSpot(spot->srNo, keys::WaitersHiredSuffix), 0, 0, cap);
        // Widened before multiplying, so a large hire count times a large income does not overflow
        // an int; the sum is cut to int range on return.
        rate += static_cast<std::int64_t>(hired) * spot->awayIncomePerMinute;
    }
    return Saturated(rate);
}

void AwayEarnings::Start() {
    ledger = scene().FindFirst<GameManager>();
    auto& store = scene().Service<eng::KeyValueStore>();
    const std::int64_t now = scene().Service<eng::WallClock>().Now();
    std::int64_t last = 0;
    std::int64_t earned = 0;
    if (ReadSecond(store.GetString(keys::LastPlayedKey), last)) {
        const std::int64_t away = now - last;
        const int rate = RatePerMinute();
        // A clock set back gives nothing, and so does a short break.
        if (away >= minAwaySeconds && away > 0 && rate > 0) {
            // At 120 a minute and a cap of 7200 s, three hours away (10800 s) count as 7200 s and
            // earn 7200 * 120 / 60 = 14400. Dividing last means only the final amount is rounded
            // down, not the rate per second.
            awaySeconds = static_cast<int>(std::min<std::int64_t>(away, maxAwaySeconds));
            earned = static_cast<std::int64_t>(awaySeconds) * rate / 60;
        }
        eng::Log::Debug("away ", away, " s at ", rate, " a minute: ", earned);
    }
    offer = Saturated(static_cast<std::int64_t>(store.GetIntInRange(keys::AwayOfferKey, 0, 0, std::numeric_limits<int>::max())) + earned);
    // The new offer is stored before Stamp moves the last-played second forward. After that, the
    // next start counts only from the new stamp and finds this amount under its own key.
    if (earned > 0) store.SetInt(keys::AwayOfferKey, offer);
    Stamp();
    // The first repeat waits a full stampSeconds because Stamp has just run.
    InvokeRepeating(&AwayEarnings::Stamp, stampSeconds, stampSeconds);
    Show();
}

void AwayEarnings::Stamp() {
    const std::int64_t now = scene().Service<eng::WallClock>().Now();
    // Skips the write while the calendar second is unchanged, as happens with intervals under one
    // second. A stamped_ of 0 means nothing has been written yet.
    if (now == stamped_ && stamped_ != 0) return;
    stamped_ = now;
    scene().Service<eng::KeyValueStore>().SetString(keys::LastPlayedKey, std::to_string(now));
}

void AwayEarnings::Show() {
    if (auto* t = amountText.Get()) t->SetText(textPrefix + GroupedDigits(offer));
    if (eng::GameObject* p = panel.Get())
        if (p->ActiveSelf() != (offer > 0)) p->SetActive(offer > 0);
}

void AwayEarnings::Collect() {
    // Collecting sets offer to 0, so a second press pays nothing.
    if (offer <= 0) return;
    if (GameManager* g = ledger.Get()) {
        g->collectedMoney = SaturatingAdd(g->collectedMoney, offer);
        g->ShowAndSave();
    }
    scene().Service<eng::KeyValueStore>().DeleteKey(keys::AwayOfferKey);
    if (auto* audio = scene().FindFirst<AudioManager>()) audio->Play(names::CashSound);
    offer = 0;
    Show();
}

}  // namespace game
