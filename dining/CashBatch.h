#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// A money pile: spreads its four notes into a square, makes them collectable, and removes
/// itself once every note is gone.
///
/// With `mergeAtTable` a pile left at a table where an earlier pile still lies joins that one:
/// its notes' worth is shared out over the notes lying there, so uncollected money keeps a
/// bounded number of objects and nothing is lost. Each note then stands for one or more notes.
class CashBatch : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> money;  // the notes, children of the pile
    float val = 0.3f;                               // scene units, spread along local x and z
    bool mergeAtTable = false;

    static void Reflect(eng::Reflector<CashBatch>& r);
    void Start() override;
    void Update() override;

    /// How many notes `note` stands for, once: the note is taken and stands for none after.
    /// A note that is not one of this pile's counts as one.
    int Take(const eng::GameObject& note);
    /// Adds the worth of `notes` notes to the notes still lying here; false (nothing added)
    /// when none lies here any more.
    bool Absorb(int notes);
    /// Notes' worth still lying here.
    int Worth() const;
    /// A tip: `notes` more notes' worth, taken with the next note collected here.
    void AddTip(int notes);

    /// The money `note` brings whoever picks it up: `noteValue` for each note it stands for,
    /// held at the top of the 32-bit range. Taken once from a merged pile (0 after that).
    static int TakeMoney(const eng::GameObject& note, int noteValue);

    /// Leaves `fresh` (a pile just made at `table`'s chair) or merges it into the table's
    /// earlier pile and destroys it. Returns the pile that holds the money.
    static CashBatch* LeaveAt(eng::Ref<CashBatch>& tablePile, CashBatch* fresh);

private:
    void EnsureWorth() const;
    mutable std::vector<int> worth_;  // per entry of money
    int tip_ = 0;                     // notes' worth on top, for whoever takes the next note
};

}  // namespace game
