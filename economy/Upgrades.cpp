/*
 * Sells upgrades for money and puts the bought levels into effect. Start reads the saved levels,
 * applies them, then builds one panel row per upgrade; from then on Update redraws the rows
 * whenever the ledger's money differs from the amount last shown. A click on a row leads to Buy,
 * which pays, saves, applies the new level and redraws. The levels list is the shared state behind
 * it all: it holds how many levels of each upgrade are bought, so the same number is also the
 * index of the next level to buy.
 */
#include "economy/Upgrades.h"

#include <cstdint>

#include "economy/GameManager.h"
#include "economy/Money.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/NumberField.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "names/SceneNames.h"
#include "presentation/AudioManager.h"
#include "presentation/NoticePopUp.h"
#include "presentation/UpgradeRow.h"
#include "staff/Waiter.h"

namespace game {

// MakeRows names NotEnoughMoney by text for the refused click, so that name has to stay the same
// in both places.
void Upgrades::Reflect(eng::Reflector<Upgrades>& r) {
    r.Field("upgrades", &Upgrades::upgrades)
        .Doc("What the money can improve, each with its levels' values and prices, cheapest level first.")
        .Ref("panel", &Upgrades::panel)
        .Ref("button", &Upgrades::button)
        .Ref("closeButton", &Upgrades::closeButton)
        .Doc("Optional: the panel's close button; it closes the panel without a binding of its own.")
        .Field("rowTemplate", &Upgrades::rowTemplate)
        .Doc("One row of the panel (an UpgradeRow), laid out where the first row goes.")
        .Field("rowSpacing", &Upgrades::rowSpacing)
        .Positive()
        .Unit("px")
        .Field("pricePrefix", &Upgrades::pricePrefix)
        .Field("levelPrefix", &Upgrades::levelPrefix)
        .Field("maxText", &Upgrades::maxText)
        .Field("notEnoughMoneyText", &Upgrades::notEnoughMoneyText)
        .Field("boughtText", &Upgrades::boughtText)
        .State("levels", &Upgrades::levels)
        .Method("OpenPanel", &Upgrades::OpenPanel)
        .Method("ClosePanel", &Upgrades::ClosePanel)
        .Method("TogglePanel", &Upgrades::TogglePanel)
        .Method("Buy", &Upgrades::Buy)
        .Method("NotEnoughMoney", &Upgrades::NotEnoughMoney);
}

void Upgrades::Start() {
    ledger = scene().FindFirst<GameManager>();
    auto& store = scene().Service<eng::KeyValueStore>();
    // All levels are set to 0 before the first is read, because Apply may go through the whole
    // list to work out a multiplier. When several upgrades share one, the last Apply sees all
    // their levels.
    levels.assign(upgrades.size(), 0);
    for (size_t i = 0; i < upgrades.size(); ++i) {
        // A level past the list came from a scene that had more: the top level is what is left.
        levels[i] = store.GetIntInRange(SaveKey(upgrades[i]), 0, 0, static_cast<int>(upgrades[i].levels.size()));
        // At level 0 nothing is applied, which leaves the component field at the scene's own
        // value.
        if (levels[i] > 0) Apply(i);
    }
    MakeRows();
    ShowRows();
    if (eng::UiButton* close = closeButton.Get()) {
        eng::Ref<Upgrades> self(this);
        // The listener holds a Ref and looks it up at each click instead of keeping a bare pointer
        // to this component.
        close->AddListener([self] {
            if (Upgrades* u = self.Get()) u->ClosePanel();
        });
    }
}

void Upgrades::Update() {
    const GameManager* g = ledger.Get();
    if (g && g->collectedMoney != shownMoney) ShowRows();
}

// With prices 100 and 250, level 0 gives 100, level 1 gives 250 and level 2 gives -1. An index
// past the list gives -1 too.
int Upgrades::NextPrice(size_t index) const {
    if (index >= upgrades.size()) return -1;
    const int level = Level(index);
    return level < static_cast<int>(upgrades[index].levels.size()) ? upgrades[index].levels[static_cast<size_t>(level)].price
                                                                    : -1;
}

int Upgrades::CheapestCovered(int money) const {
    int best = -1;
    for (size_t i = 0; i < upgrades.size(); ++i) {
        const int price = NextPrice(i);
        if (price < 0 || price > money) continue;
        // The strict comparison keeps the earlier upgrade on a tie: with money 200 and next prices
        // 300, 150 and 150, the result is 1.
        if (best < 0 || price < NextPrice(static_cast<size_t>(best))) best = static_cast<int>(i);
    }
    return best;
}

// A panel that is active itself but sits under a hidden parent counts as closed.
bool Upgrades::PanelOpen() const {
    const eng::GameObject* p = panel.Get();
    return p && p->ActiveInHierarchy();
}

const UpgradeRow* Upgrades::Row(size_t index) const { return index < rows.size() ? rows[index].Get() : nullptr; }

// Upgrades naming the same multiplier are multiplied together, each with its highest bought level
// alone. One at level 2 of values 1.2 and 1.5 and another at level 1 of value 2 give 1.5 * 2 = 3.
float Upgrades::Multiplier(const eng::Scene& scene, const std::string& name) {
    const Upgrades* u = scene.FindFirst<Upgrades>();
    float factor = 1;
    if (!u) return factor;
    for (size_t i = 0; i < u->upgrades.size(); ++i) {
        const int level = u->Level(i);
        if (u->upgrades[i].changes == name && level > 0) factor *= u->upgrades[i].levels[static_cast<size_t>(level - 1)].value;
    }
    return factor;
}

// Sets the level's value outright instead of adding to the current one, so applying a level twice
// changes nothing more.
void Upgrades::Apply(size_t index) {
    const Upgrade& u = upgrades[index];
    const int level = Level(index);
    if (level <= 0) return;
    const float value = u.levels[static_cast<size_t>(level - 1)].value;
    if (!u.ChangesField()) {
        if (u.changes == WaiterSpeedMultiplier) {
            // The product is worked out afresh from all levels, so the level being replaced does
            // not stay in the factor.
            const float factor = Multiplier(scene(), u.changes);
            for (Waiter* w : scene().FindAll<Waiter>(true)) w->SetSpeedFactor(factor);
        }
        return;
    }
    const eng::NamedNumberField target = eng::FindNumberField(u.changes);
    if (!target.field) return;
    // Every component of the class, in locked rooms too: they are there, only hidden.
    scene().ForEachObject([&](eng::GameObject& o) {
        for (auto& c : o.Components())
            if (target.cls->isInstance(c.get()) && !eng::SetNumberField(scene(), *c, *target.field, value))
                eng::Log::Debug("upgrade ", u.key, ": ", u.changes, " refused ", value);
    });
}

void Upgrades::MakeRows() {
    rows.clear();
    if (!rowTemplate.IsSet()) return;
    eng::GameObject* parent = panel.Get() ? panel.Get() : &gameObject();
    eng::UiSystem& ui = scene().System<eng::UiSystem>();
    for (size_t i = 0; i < upgrades.size(); ++i) {
        eng::GameObject* made = eng::Instantiate(scene(), rowTemplate, {}, eng::Quat::Identity(), parent);
        if (!made) continue;
        // With a spacing of 150 the first row stays in place and the third moves down by 300.
        const float down = rowSpacing * static_cast<float>(i);
        // Made under a hidden panel, a row is laid out when the panel first shows; under a shown
        // one it already was, and is laid out again where it belongs.
        std::vector<eng::GameObject*> open{made};
        // Every RectElement in the row is shifted by itself, not just the topmost one. Children
        // are pushed only once their parent is taken off the list, so a parent is moved and laid
        // out before them.
        while (!open.empty()) {
            eng::GameObject* o = open.back();
            open.pop_back();
            for (eng::GameObject* child : o->Children()) open.push_back(child);
            if (auto* rect = o->GetComponent<eng::RectElement>()) {
                rect->position.y -= down;
                if (rect->IsLaidOut()) rect->Layout(ui.ScreenWidth(), ui.ScreenHeight());
            }
        }
        UpgradeRow* row = made->GetComponentInChildren<UpgradeRow>(true);
        // Added even when no UpgradeRow was found, so that this row does not shift the indexes of
        // the later ones.
        rows.emplace_back(row);
        if (!row) continue;
        if (auto* icon = row->icon.Get()) icon->SetSprite(upgrades[i].picture);
        if (auto* name = row->nameText.Get()) name->SetText(upgrades[i].name);
        if (auto* b = row->buyButton.Get()) {
            eng::Ref<Upgrades> self(this);
            // Copied for the listener, since the loop counter is gone by the time of a click.
            const int index = static_cast<int>(i);
            b->AddListener([self, index] {
                if (Upgrades* u = self.Get()) u->Buy(index);
            });
            b->onRefusedClick = {&gameObject(), "Upgrades", "NotEnoughMoney", index, true};
        }
    }
}

void Upgrades::ShowRows() {
    const GameManager* g = ledger.Get();
    // Noting the amount here is what keeps Update from redrawing every frame. Without a ledger it
    // is 0, which covers no price.
    shownMoney = g ? g->collectedMoney : 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        UpgradeRow* row = rows[i].Get();
        if (!row) continue;
        const int price = NextPrice(i);
        if (auto* t = row->levelText.Get())
            t->SetText(levelPrefix + std::to_string(Level(i)) + "/" + std::to_string(upgrades[i].levels.size()));
        if (auto* t = row->priceText.Get()) t->SetText(price < 0 ? maxText : pricePrefix + std::to_string(price));
        // The first test is needed because the -1 of a finished upgrade would otherwise pass as
        // covered.
        if (auto* b = row->buyButton.Get()) b->interactable = price >= 0 && price <= shownMoney;
    }
}

void Upgrades::OpenPanel() {
    if (auto* p = panel.Get()) p->SetActive(true);
    ShowRows();
}

void Upgrades::ClosePanel() {
    if (auto* p = panel.Get()) p->SetActive(false);
}

void Upgrades::TogglePanel() {
    if (PanelOpen()) ClosePanel();
    else OpenPanel();
}

void Upgrades::NotEnoughMoney(int index) {
    const GameManager* g = ledger.Get();
    // A negative index is looked up as 0 only to avoid a wild cast; the next line returns for it
    // anyway. An index past the list returns there through its price of -1.
    const int price = NextPrice(static_cast<size_t>(index < 0 ? 0 : index));
    if (index < 0 || !g || price < 0 || g->collectedMoney >= price || notEnoughMoneyText.empty()) return;
    if (NoticePopUp* notice = NoticePopUp::Instance.Get()) notice->ShowMessage(notEnoughMoneyText);
}

// Checks index, ledger and money itself, since it can also be called by name without the button's
// state. With 500 in hand and a first level at 200, it leaves 300, raises the level from 0 to 1
// and applies the first value.
void Upgrades::Buy(int index) {
    if (index < 0 || static_cast<size_t>(index) >= upgrades.size()) return;
    const size_t i = static_cast<size_t>(index);
    GameManager* g = ledger.Get();
    // Read before the level goes up; afterwards the same call would give the price of the level
    // after this one.
    const int price = NextPrice(i);
    if (!g || price < 0) return;
    if (g->collectedMoney < price) {
        NotEnoughMoney(index);
        return;
    }
    // Saved in a hire's order: the money first, then what it bought.
    g->collectedMoney = SaturatingAdd(g->collectedMoney, -price);
    // If the game stops between this save and the next, the money is spent without the level,
    // rather than the level gained without payment.
    g->ShowAndSave();
    ++levels[i];
    scene().Service<eng::KeyValueStore>().SetInt(SaveKey(upgrades[i]), levels[i]);
    eng::Log::Debug("Upgrades: ", upgrades[i].key, " level ", levels[i], " bought at ", scene().time.time, " s");
    // Has to follow the increment, because Apply takes the value from the current level.
    Apply(i);
    if (auto* audio = scene().FindFirst<AudioManager>()) audio->Play(names::UnlockSound);
    if (!boughtText.empty())
        if (NoticePopUp* notice = NoticePopUp::Instance.Get()) notice->ShowMessage(boughtText);
    ShowRows();
}

}  // namespace game
