/*
 * Builds small saves of hand-written change forms, converts them over a cooked sample game and
 * checks what reached the world and the report. A test either runs the whole conversion or makes a
 * `StageRun` and calls one pass on it, which leaves out the final scan's entries and exposes
 * `handled`. Checks come in threes: the live state or game table an extra should change, the
 * converted and left-out counts, and whether the form's id was put in the handled set. The
 * left-out counts are often compared as a whole map, so an unexpected reason fails a test as
 * surely as a missing one.
 */
#include <limits>
#include <memory>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

// Six change forms go through the whole conversion: three bring something over (crate, door,
// marker), and three are refused for different reasons and must turn up in the left-out counts.
TEST(ReferenceExtras, ScaleDoorStateAndOwners) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto owned_by = [](FosRef owner) { return FosBody().extra_list({extra_entry(0x21, FosBody().refs(owner))}).take(); };
  save.change_form(0, CRATE_REF, 0x10, FosBody().f32s(2.0f).take());
  save.change_form(0, TALKER_REF, 0x10, FosBody().f32s(nan).take());
  // This 0x00800000 is a change flag, saying that the body holds an animation group; the form flag
  // of the same value, which marks a destroyed reference, lives in the body and is not set here.
  save.change_form(0, DOOR_PLACED, 0x00800000, FosBody().vsvals(1).string("Open").take());
  save.change_form(0, MARKER_REF, 0x400, owned_by(FosRef::form(FACTION)));
  // The rock resolves to a loaded form, so the refusal comes from its record type, which is
  // neither NPC_ nor FACT.
  save.change_form(0, TALKER_REF_2, 0x400, owned_by(FosRef::form(ROCK)));
  // This owner fails earlier than the rock: its form does not resolve, so its record type is not
  // asked and the reason counted is the plugin's.
  save.change_form(0, TERMINAL_REF, 0x400, owned_by(FosRef::index(1)));
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  const auto& refs = out.body.snapshot.sim.refs;

  EXPECT_EQ(refs.at(CRATE_REF).scale, std::optional<float>(2.0f));
  EXPECT_TRUE(refs.at(DOOR_PLACED).open);
  EXPECT_EQ(refs.at(MARKER_REF).extra.owner, std::optional<FormId>(FACTION));
  // `at` throws on a missing key, so a count that was not made fails the test rather than reading
  // as zero.
  EXPECT_EQ(out.report.converted.at("ref_scales"), 1u);
  EXPECT_EQ(out.report.converted.at("doors_open_state"), 1u);
  EXPECT_EQ(out.report.converted.at("ref_owners"), 1u);

  // A reference that brought nothing over is also named by the final scan.
  const ReportCounts expected = {
      {"changed_form: REFR (kind 0) unmapped", 3},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
      {"ref_owner: form of a plugin not loaded", 1},
      {"ref_owner: not an NPC_ or FACT record", 1},
      {"ref_scale: non-finite value", 1},
  };
  // The three unmapped forms are the talker with the NaN scale and the two references whose owners
  // were refused. Nothing was applied for them, so their ids are not in `handled.ref_extras` and
  // the scan names them beside the specific reason.
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

// A change that scales a reference and carries its inventory: the items go
// into the state the scale changed, a container's taken, a rock's refused
// item by item (each counted once as refused, whatever it is and wherever
// it was refused, the ones its count or id leaves out not counted so), and
// the owner's record type asked once serves the next reference owned by the
// same.
TEST(ReferenceExtras, AScaledReferencesItemsGoIntoTheStateTheScaleChanged) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  // The body's parts stand in the order scale, extra list, inventory, and the change flags 0x10,
  // 0x400 and 0x20 given with it announce these three. A flag without its part, or a part without
  // its flag, would shift what is read.
  const auto scaled_with = [](std::vector<testing::FosInventoryItem> items) {
    return FosBody()
        .f32s(2.0f)
        .extra_list({extra_entry(0x21, FosBody().refs(FosRef::form(FACTION)))})
        .body(testing::fos_inventory(items))
        .take();
  };
  const std::vector<FosBody> worn_half = {extra_entry(0x25, FosBody().f32s(0.5f))};
  const std::vector<FosBody> worn_nan = {extra_entry(0x25, FosBody().f32s(std::numeric_limits<float>::quiet_NaN()))};
  // Both items are taken: the chest's base is a container, and the half-worn condition is finite.
  save.change_form(0, CHEST_REF, 0x10 | 0x400 | 0x20,
                   scaled_with({{FosRef::form(PISTOL), 2, {}}, {FosRef::form(STIMPAK), 3, {worn_half}}}));
  // Nine entries that differ in why they fail. The first has a count of 1, so the list is not an
  // emptied one and cannot pass by the rule for containers whose counts are all 0.
  save.change_form(0, ROCK_REF, 0x10 | 0x400 | 0x20,
                   scaled_with({{FosRef::form(PISTOL), 1, {}},
                                {FosRef::form(STIMPAK), 1, {worn_half}},
                                {FosRef::form(SCRAP), 4, {}},
                                {FosRef::form(FACTION), 2, {}},  // not an item
                                {FosRef::form(PISTOL), 0, {}},
                                {FosRef::index(1), 1, {}},  // a form of a plugin not loaded
                                {FosRef::form(PISTOL), -1, {}},
                                {FosRef::form(PISTOL), 3, {}},
                                {FosRef::form(HELMET), 1, {worn_nan}}}));  // its condition left out first

  // The pass is not called on this run. It gives the chest's item counts without the change, so
  // that the expected counts below are sums and do not depend on what the sample chest holds.
  testing::StageRun before(*cooked, save);
  const std::int32_t pistols = sim::item_count(before.game.sim, CHEST_REF, PISTOL).value_or(0);
  const std::int32_t stimpaks = sim::item_count(before.game.sim, CHEST_REF, STIMPAK).value_or(0);

  testing::StageRun stage(*cooked, save);
  convert_reference_extras(stage.c);
  const sim::World& w = stage.game.sim;
  EXPECT_EQ(sim::item_count(stage.game.sim, CHEST_REF, PISTOL).value_or(-1), pistols + 2);
  EXPECT_EQ(sim::item_count(stage.game.sim, CHEST_REF, STIMPAK).value_or(-1), stimpaks + 3);
  // The rock keeps its scale and owner although its whole inventory is refused: each extra stands
  // alone, and a later refusal does not undo an earlier one or clear `applied`.
  for (FormId ref : {CHEST_REF, ROCK_REF}) {
    SCOPED_TRACE(ref);
    ASSERT_NE(w.live_ref(ref), nullptr);
    EXPECT_EQ(w.live_ref(ref)->scale, std::optional<float>(2.0f));
    EXPECT_EQ(w.live_ref(ref)->extra.owner, std::optional<FormId>(FACTION));
    EXPECT_TRUE(w.changed_ids.contains(ref));
    EXPECT_TRUE(stage.c.handled.ref_extras.contains(ref));
  }
  // No empty inventory may be left behind on the rock, since refused items must not change what
  // the state says it holds.
  EXPECT_FALSE(w.live_ref(ROCK_REF)->inventory);
  EXPECT_TRUE(stage.c.handled.containers.contains(CHEST_REF));
  EXPECT_FALSE(stage.c.handled.containers.contains(ROCK_REF));
  // Entries are counted, not pieces: two pistols and three stimpaks make 2, not 5.
  EXPECT_EQ(testing::report_count(stage.report.converted, "container_items"), 2u);
  // The chest's change asks for the faction's record type and the rock's reuses the answer kept in
  // `ExtraTallies`; both must still count an owner.
  EXPECT_EQ(testing::report_count(stage.report.converted, "ref_owners"), 2u);
  // Nine entries less the one with count 0 and the one of the unloaded plugin leave seven. The
  // entry with count -1 is among them: only a zero count is passed over.
  EXPECT_EQ(testing::report_count(stage.report.left_out, "container_item: unknown or non-container/non-inventory form"),
            7u);
  EXPECT_EQ(testing::report_count(stage.report.left_out, "container_item: form of a plugin not loaded"), 1u);
  // The helmet is counted under two keys: here for its NaN condition, and among the seven above
  // for the item itself.
  EXPECT_EQ(testing::report_count(stage.report.left_out, "container_item_condition: non-finite value"), 1u);
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::Bytes;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

constexpr std::uint32_t EXTRAS = 0x400;  // the change flag of the reference's extra list

Bytes extras(std::vector<FosBody> entries) { return FosBody().extra_list(std::move(entries)).take(); }

// An extra list with one lock entry. `take_lock` keeps the first byte as it is and only bit 0 of
// the second, so level 50 with flags 1 becomes `RefLock{50, key, true}`. The two zero words only
// fill the entry out; no test here looks at them.
Bytes lock_extra(std::uint8_t level, std::uint8_t flags, FosRef key) {
  return extras({extra_entry(0x2A, FosBody().u8s(level).u8s(flags).refs(key).u32s(0).u32s(0))});
}

// Holds the cooked game that a test's cases share, and the save that each `run` replaces. A stage
// is built over `save`, so the loops below let go of one case's stage before they start the next.
class ReferenceExtraPass : public ::testing::Test {
 protected:
  // The reference-extra pass alone over a save of one change form.
  // (A run holds references into itself, so it stays where it was made.)
  std::unique_ptr<testing::StageRun> run(FormId ref, std::uint32_t flags, Bytes body) {
    // Starting from a fresh save keeps an earlier case's change form out of this one, which the
    // whole-map comparisons of the left-out counts rely on.
    save = testing::convert_save();
    save.change_form(0, ref, flags, std::move(body));
    auto stage = std::make_unique<testing::StageRun>(*cooked, save);
    convert_reference_extras(stage->c);
    return stage;
  }

  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save;
};

TEST_F(ReferenceExtraPass, LocksOfDoorsAndContainersKeepOnlyAKeyThatIsAnItem) {
  struct Case {
    const char* what;
    FormId ref;
    FosRef key;
    std::optional<sim::RefLock> lock;
    ReportCounts left_out;
  };
  // A key that cannot be used costs only the key: the lock is still recorded, with no key, and the
  // reason is counted once. The door as a key resolves but has no item data, so it is refused
  // later than the unloaded and the created key.
  const Case cases[] = {
      {"a locked door without a key", DOOR_PLACED, FosRef::null(), sim::RefLock{50, std::nullopt, true}, {}},
      {"an unlocked crate with its key", CRATE_REF, FosRef::form(SCRAP), sim::RefLock{25, SCRAP, false}, {}},
      {"a key of a plugin not loaded", DOOR_PLACED, FosRef::index(1), sim::RefLock{50, std::nullopt, true},
       {{"lock_key: form of a plugin not loaded", 1}}},
      {"a created key", DOOR_PLACED, FosRef::created(4), sim::RefLock{50, std::nullopt, true},
       {{"lock_key: created form (0xFF)", 1}}},
      {"a key that is no item", DOOR_PLACED, FosRef::form(DOOR), sim::RefLock{50, std::nullopt, true},
       {{"lock_key: not an inventory item", 1}}},
      // Only doors and containers have locks.
      {"a talking activator", TALKER_REF, FosRef::null(), std::nullopt, {}},
  };
  for (const Case& k : cases) {
    const bool crate = k.ref == CRATE_REF;
    // The level and the flag follow from the reference: 25 and unlocked for the crate, 50 and
    // locked for the others, matching the locks expected in the table.
    const auto run_of = run(k.ref, EXTRAS, lock_extra(crate ? 25 : 50, crate ? 0 : 1, k.key));
    const testing::StageRun& stage = *run_of;
    const sim::RefState* s = stage.game.sim.live_ref(k.ref);
    // A reference without a live state reads as one without a lock, which is what the talking
    // activator expects: its lock is skipped before any state is asked for.
    const std::optional<sim::RefLock> lock = s != nullptr ? s->lock : std::nullopt;
    EXPECT_EQ(lock, k.lock) << k.what;
    EXPECT_EQ(testing::report_count(stage.report.converted, "locks"), k.lock ? 1u : 0u) << k.what;
    EXPECT_EQ(stage.report.left_out, k.left_out) << k.what;
    // The id is taken only when a lock was stored, so the activator's form is left for the final
    // scan to name.
    EXPECT_EQ(stage.c.handled.ref_extras.contains(k.ref), k.lock.has_value()) << k.what;
  }
}

// Whichever extra of a change reaches the reference's live state first,
// the others change that same state: an owner without a scale, a scale of
// 1 that changes nothing, a lock beside an owner, a lock and an open door.
TEST_F(ReferenceExtraPass, EveryExtraOfAChangeLandsOnOneState) {
  // These are change flags, each announcing one part of the body; a case's flags and the parts of
  // its body must agree.
  constexpr std::uint32_t SCALE = 0x10, INVENTORY = 0x20, ANIMATION = 0x00800000;
  const FosBody owner = extra_entry(0x21, FosBody().refs(FosRef::form(FACTION)));
  const FosBody lock = extra_entry(0x2A, FosBody().u8s(25).u8s(1).refs(FosRef::null()).u32s(0).u32s(0));
  const Bytes pistols = testing::fos_inventory({{FosRef::form(PISTOL), 2, {}}}).take();
  struct Case {
    const char* what;
    FormId ref;
    std::uint32_t flags;
    Bytes body;
    bool owned, locked, opened;
    std::int32_t pistols_added;
  };
  // The scale of 1 lies within the 0.00001 that counts as unchanged, so it touches no state and
  // the owner is the first to ask for one. In the last case the lock comes first and the door's
  // open state must land beside it.
  const Case cases[] = {
      {"an owner, then items", CRATE_REF, EXTRAS | INVENTORY,
       FosBody().extra_list({owner}).bytes(pistols).take(), true, false, false, 2},
      {"a scale of 1, an owner, then items", CRATE_REF, SCALE | EXTRAS | INVENTORY,
       FosBody().f32s(1.0f).extra_list({owner}).bytes(pistols).take(), true, false, false, 2},
      {"a lock beside an owner", CRATE_REF, EXTRAS, extras({lock, owner}), true, true, false, 0},
      {"a lock and an open door", DOOR_PLACED, EXTRAS | ANIMATION,
       FosBody().extra_list({lock}).vsvals(1).string("Open").take(), false, true, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    testing::FosWriter plain = testing::convert_save();
    testing::StageRun before(*cooked, plain);
    // The count before the change, from a run without the pass, so that the crate's own pistols do
    // not upset the sum.
    const std::int32_t held = sim::item_count(before.game.sim, k.ref, PISTOL).value_or(0);
    const auto run_of = run(k.ref, k.flags, k.body);
    testing::StageRun& stage = *run_of;
    const sim::RefState* s = stage.game.sim.live_ref(k.ref);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->extra.owner, k.owned ? std::optional<FormId>(FACTION) : std::nullopt);
    EXPECT_EQ(s->lock.has_value(), k.locked);
    EXPECT_EQ(s->open, k.opened);
    // The cases with 0 carry no inventory, so neither an item count nor an id in
    // `handled.containers` is expected of them.
    if (k.pistols_added != 0) {
      EXPECT_EQ(sim::item_count(stage.game.sim, k.ref, PISTOL).value_or(-1), held + k.pistols_added);
      EXPECT_TRUE(stage.c.handled.containers.contains(k.ref));
    }
    EXPECT_TRUE(stage.game.sim.changed_ids.contains(k.ref));
    EXPECT_TRUE(stage.c.handled.ref_extras.contains(k.ref));
  }
}

// A change's extras land on the live state the world holds already, and
// record the reference as changed, however the state was made: by an
// earlier change, which recorded it, or put in without one, as a world
// rebuilt from a saved one holds its states; without one, it is made.
TEST_F(ReferenceExtraPass, ExtrasRecordTheReferenceHoweverItsStateWasMade) {
  // The three starts take different ways through `recorded_state`: with no state, or one that is
  // not recorded, it gives null and the held reference does its own look-up; a recorded state is
  // handed over directly.
  enum class Before : std::uint8_t { None, Recorded, PutIn };
  const struct {
    const char* what;
    Before before;
  } cases[] = {
      {"no live state", Before::None},
      {"a state an earlier change recorded", Before::Recorded},
      {"a state put in, not recorded", Before::PutIn},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    save = testing::convert_save();
    save.change_form(0, ROCK_REF, 0x10, FosBody().f32s(2.0f).take());  // a scale alone
    testing::StageRun stage(*cooked, save);
    sim::World& w = stage.game.sim;
    // The rock must start without a live state, or the first case would not test the making of one
    // and the `emplace` below would insert nothing.
    ASSERT_FALSE(w.live_refs.contains(ROCK_REF));
    const sim::RefState* held = nullptr;
    // `ref_mut` makes the state and records the reference as changed, as an earlier conversion
    // step would.
    if (k.before == Before::Recorded) held = *sim::ref_mut(w, ROCK_REF);
    // The state and its id are put in by hand and `changed_ids` is left alone, which gives a state
    // the world holds but has not recorded as changed.
    if (k.before == Before::PutIn) {
      held = &w.live_refs.emplace(ROCK_REF, sim::RefState{.base = ROCK}).first->second;
      w.live_ids.insert(ROCK_REF);
    }
    // Checks the setup itself: if `ref_mut` stopped recording, or `emplace` began to, two of the
    // cases would silently become the same.
    ASSERT_EQ(w.changed_ids.contains(ROCK_REF), k.before == Before::Recorded);
    convert_reference_extras(stage.c);
    const sim::RefState* s = w.live_ref(ROCK_REF);
    ASSERT_NE(s, nullptr);
    if (held != nullptr) {
      // The same address, not just equal contents: the pass must change the state already there
      // and not put another in its place.
      EXPECT_EQ(s, held);
    }
    EXPECT_EQ(s->scale, std::optional<float>(2.0f));
    EXPECT_TRUE(w.changed_ids.contains(ROCK_REF));
    EXPECT_TRUE(stage.c.handled.ref_extras.contains(ROCK_REF));
    // Changed again, it stays recorded.
    ASSERT_TRUE(sim::ref_mut(w, ROCK_REF));
    EXPECT_TRUE(w.changed_ids.contains(ROCK_REF));
  }
}

TEST_F(ReferenceExtraPass, TerminalsKeepTheirStateAndLock) {
  struct Case {
    std::uint8_t state, lock;
    std::optional<TerminalState> terminal;
    std::optional<TerminalLock> terminal_lock;
  };
  // The first byte is tested for bit 7, then bit 0, so 0x02 records nothing. In the second, a
  // value below 0xFD is a lock of that level (0x32 is 50, and 0 is still a lock), 0xFE means
  // unlocked, and 0xFD and 0xFF say nothing. A row with neither a state nor a lock must not be
  // counted or handled.
  const Case cases[] = {
      {0x80, 0x32, TerminalState::Hacked, TerminalLock{true, 50}},
      {0x01, 0xFE, TerminalState::LockedOut, TerminalLock{false, -1}},
      {0x81, 0xFD, TerminalState::Hacked, std::nullopt},  // hacked wins over locked out
      {0x00, 0x00, std::nullopt, TerminalLock{true, 0}},
      {0x00, 0xFF, std::nullopt, std::nullopt},
      {0x02, 0xFD, std::nullopt, std::nullopt},
  };
  for (const Case& k : cases) {
    const auto run_of = run(TERMINAL_REF, EXTRAS, extras({extra_entry(0x50, FosBody().u8s(k.state).u8s(k.lock))}));
    const testing::StageRun& stage = *run_of;
    const std::string what = fmt::format("state {:#x}, lock {:#x}", k.state, k.lock);
    const auto terminal = stage.game.terminals.find(TERMINAL_REF);
    EXPECT_EQ(terminal == stage.game.terminals.end() ? std::nullopt : std::optional(terminal->second), k.terminal)
        << what;
    const auto lock = stage.game.terminal_locks.find(TERMINAL_REF);
    EXPECT_EQ(lock == stage.game.terminal_locks.end() ? std::nullopt : std::optional(lock->second), k.terminal_lock)
        << what;
    const bool recorded = k.terminal || k.terminal_lock;
    EXPECT_EQ(testing::report_count(stage.report.converted, "terminals"), recorded ? 1u : 0u) << what;
    // Only the hacked state rests on the unproven reading of bit 7, so only it is counted as a
    // hypothesis; 0x81 counts too, since bit 7 is asked first.
    EXPECT_EQ(testing::report_count(stage.report.hypothesis_fields, "terminals (extra 0x50 bit-7 hacked) [hypothesis]"),
              k.terminal == TerminalState::Hacked ? 1u : 0u)
        << what;
    EXPECT_EQ(stage.c.handled.ref_extras.contains(TERMINAL_REF), recorded) << what;
  }
  // The same extra on a reference that is no terminal records nothing.
  const auto door = run(DOOR_PLACED, EXTRAS, extras({extra_entry(0x50, FosBody().u8s(0x80).u8s(0x32))}));
  // The bytes would record both a hacked state and a lock on a terminal; the door's base signature
  // is what stops them.
  EXPECT_TRUE(door->game.terminals.empty());
  EXPECT_TRUE(door->game.terminal_locks.empty());
}

// The crate's base has 100 health and two stages: 25% (index 0) and 0%
// (index 1), which destroys it.
TEST_F(ReferenceExtraPass, DestructionFromTheSavedHealthStageAndFlags) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FosBody health_30 = extra_entry(0x56, FosBody().f32s(30));
  // A stage entry with a null reference and the stage's number. The number is looked for among the
  // stages' own indices first, and only then used as a position in their list.
  const auto stage_of = [](std::uint32_t i) { return extra_entry(0x5B, FosBody().refs(FosRef::null()).u32s(i)); };
  struct Case {
    const char* what;
    FormId ref;
    std::uint32_t flags;
    Bytes body;
    std::optional<double> damage;
    bool destroyed;
    ReportCounts left_out;
  };
  // Damage is the maximum less the saved health, held between 0 and the maximum: 100 - 30 is 70,
  // 100 - (-5) is cut to 100, and 100 - 250 is raised to 0. The 25% stage alone gives 100 * (100 -
  // 25) / 100 = 75, but beside a saved health it gives way to the 70. Stage 7 is neither an index
  // nor a position among two stages, so it does nothing.
  const Case cases[] = {
      {"health 30 of 100", CRATE_REF, EXTRAS, extras({health_30}), 70.0, false, {}},
      {"health below 0", CRATE_REF, EXTRAS, extras({extra_entry(0x56, FosBody().f32s(-5))}), 100.0, true, {}},
      {"health above the maximum", CRATE_REF, EXTRAS, extras({extra_entry(0x56, FosBody().f32s(250))}), 0.0, false,
       {}},
      {"the 25% stage", CRATE_REF, EXTRAS, extras({stage_of(0)}), 75.0, false, {}},
      {"the destroying stage", CRATE_REF, EXTRAS, extras({stage_of(1)}), 100.0, true, {}},
      {"a stage by position", CRATE_REF, EXTRAS, extras({stage_of(7)}), std::nullopt, false, {}},
      {"health before the stage", CRATE_REF, EXTRAS, extras({health_30, stage_of(0)}), 70.0, false, {}},
      {"health not a number", CRATE_REF, EXTRAS, extras({extra_entry(0x56, FosBody().f32s(nan))}), std::nullopt,
       false, {{"destructible_health: non-finite value", 1}}},
      {"the destroyed form flag", CRATE_REF, 0x01 | EXTRAS, FosBody().u32s(0x00800000).extra_list({}).take(), 100.0,
       true, {}},
      // Without destructible data only a stage makes no health a destruction.
      {"no health on a plain object", TALKER_REF, EXTRAS, extras({extra_entry(0x56, FosBody().f32s(0))}),
       std::nullopt, false, {}},
      {"no health and a stage on a plain object", TALKER_REF, EXTRAS,
       extras({extra_entry(0x56, FosBody().f32s(0)), stage_of(3)}), std::nullopt, true, {}},
  };
  for (const Case& k : cases) {
    const auto run_of = run(k.ref, k.flags, k.body);
    const testing::StageRun& stage = *run_of;
    const auto entry = stage.game.extra.find(k.ref);
    const bool has_entry = entry != stage.game.extra.end();
    // No entry and an entry without damage both read as no damage, while a damage of 0.0 is a
    // value of its own: health above the maximum must record it.
    EXPECT_EQ(has_entry ? entry->second.damage : std::nullopt, k.damage) << k.what;
    EXPECT_EQ(has_entry && entry->second.destroyed, k.destroyed) << k.what;
    // `k.damage` is asked whether it holds a value, not whether it is nonzero, so the case with
    // damage 0.0 is expected to be counted.
    const bool counted = k.damage || k.destroyed;
    EXPECT_EQ(testing::report_count(stage.report.converted, "destructibles"), counted ? 1u : 0u) << k.what;
    EXPECT_EQ(stage.report.left_out, k.left_out) << k.what;
  }
}

// The quest script's variables: 1 an integer, 2 a float, 3 a reference.
TEST_F(ReferenceExtraPass, SavedScriptVariablesGoIntoTheReferencesInstance) {
  const double inf = std::numeric_limits<double>::infinity();
  // The entries are applied in order, and one that is refused leaves the earlier value alone:
  // variable 2 keeps 0.25 past the infinity, and variable 3 goes from the crate, past two refused
  // references, to the created one.
  const std::vector<testing::FosScriptVar> vars = {
      {1, false, 7.0, {}},
      {2, false, 0.25, {}},
      {3, true, 0, FosRef::form(CRATE_REF)},
      {9, false, 1.0, {}},                   // not declared
      {2, false, inf, {}},                   // not finite
      {3, true, 0, FosRef::index(1)},        // of Missing.esp
      {3, true, 0, FosRef::created(0x41)},   // a created reference never placed
      {3, true, 0, FosRef::created(0x40)},   // placed again, last: it stays
  };
  save = testing::convert_save();
  save.change_form(0, TALKER_REF, EXTRAS,
                   extras({extra_entry(0x0D, testing::fos_script_extra(FosRef::form(QUEST_SCRIPT), vars))}));
  // A reference whose base has no script and whose saved script is not known.
  save.change_form(0, TALKER_REF_2, EXTRAS,
                   extras({extra_entry(0x0D, testing::fos_script_extra(FosRef::form(0x7777), {{1, false, 1.0, {}}}))}));
  testing::StageRun stage(*cooked, save);
  // Stands for a created reference that was already placed again under a new id, so it must be set
  // before the pass runs. 0x41 gets no such entry, and its variable is refused for that.
  stage.c.created_ref_ids[0xFF000040] = 0xFF000123;
  convert_reference_extras(stage.c);

  const ScriptInstance& inst = stage.game.instances.at(InstanceOwner::ref(TALKER_REF));
  EXPECT_EQ(inst.vars.at(1), ScriptVarValue::num(7.0));
  EXPECT_EQ(inst.vars.at(2), ScriptVarValue::num(0.25));
  EXPECT_EQ(inst.vars.at(3), ScriptVarValue::ref(0xFF000123));
  EXPECT_FALSE(inst.vars.contains(9));
  // A refused script must not leave an empty instance behind for its reference.
  EXPECT_FALSE(stage.game.instances.contains(InstanceOwner::ref(TALKER_REF_2)));
  // The four are 7.0, 0.25, the crate and the created reference 0x40. Variable 3 counts twice,
  // though only its last value remains; the created one is also counted under its own key below.
  EXPECT_EQ(testing::report_count(stage.report.converted, "ref_script_vars"), 4u);
  EXPECT_EQ(testing::report_count(stage.report.converted, "created_ref_script_vars"), 1u);
  const ReportCounts left_out = {
      {"ref_script_var: created form (0xFF)", 1},
      {"ref_script_var: form of a plugin not loaded", 1},
      {"ref_script_var: non-finite value", 1},
      {"ref_script_var: not declared in script", 1},
      {"ref_script_var: reference has no script in load order", 1},
  };
  EXPECT_EQ(stage.report.left_out, left_out);
  EXPECT_TRUE(stage.c.handled.ref_extras.contains(TALKER_REF));
  // None of its variables was applied, so its form stays open for the final scan, unlike the first
  // talker's.
  EXPECT_FALSE(stage.c.handled.ref_extras.contains(TALKER_REF_2));
}

// Map markers: change forms of placed references whose only change is the
// marker's extra data.
TEST(MapMarkers, SeenAndTravelMarkersGoToThePlayersSets) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  const auto marker = [](std::uint8_t flags) { return extras({extra_entry(0x2C, FosBody().u8s(flags))}); };
  constexpr std::uint32_t MARKER = 0x80000000;
  // Flags 3 set both bits: bit 0 puts the marker in `map_markers`, bit 1 in both `travel_markers`
  // and `found_markers`.
  save.change_form(0, MARKER_REF, MARKER, marker(3));
  // The door has bit 0 set and a placed record, so only the check for a marker keeps it out of
  // `map_markers`.
  save.change_form(0, DOOR_PLACED, MARKER, marker(1));             // not a marker
  save.change_form(0, FosRef::index(1), MARKER | 0x20000000, marker(2));  // of Missing.esp
  // Bytes after the marker's extra list.
  save.change_form(0, TALKER_REF, MARKER, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(1))}).u8s(9).take());
  testing::StageRun stage(*cooked, save);
  convert_map_markers(stage.c);

  EXPECT_EQ(stage.game.player.map_markers, FormSet{MARKER_REF});
  EXPECT_EQ(stage.game.player.travel_markers, FormSet{MARKER_REF});
  EXPECT_EQ(stage.game.player.found_markers, FormSet{MARKER_REF});
  EXPECT_EQ(testing::report_count(stage.report.converted, "map_markers"), 1u);
  const ReportCounts left_out = {
      {"map_marker: form of a plugin not loaded", 1},
      {"map_marker: not a MapMarker reference of load order", 1},
      {"map_marker: record layout not understood", 1},
  };
  EXPECT_EQ(stage.report.left_out, left_out);
  // Every marker that read is taken, so that the final scan does not name it.
  EXPECT_EQ(stage.c.handled.map_markers.sorted(), (std::vector<std::uint32_t>{DOOR_PLACED, MARKER_REF, MISSING_FORM}));
  // Asserted first because `at` on a missing section would throw.
  ASSERT_TRUE(stage.c.engine.sections.contains("map_markers_found"));
  EXPECT_EQ(stage.c.engine.sections.at("map_markers_found"), JsonValue(JsonArray{JsonValue(std::uint64_t{MARKER_REF})}));

  // A marker only heard of is counted and in no set.
  save = testing::convert_save();
  // With neither bit set the marker passes every check and is counted, but `found_markers` stays
  // empty, and the section is written only when it is not.
  save.change_form(0, MARKER_REF, MARKER, marker(0));
  testing::StageRun heard(*cooked, save);
  convert_map_markers(heard.c);
  EXPECT_EQ(testing::report_count(heard.report.converted, "map_markers"), 1u);
  EXPECT_TRUE(heard.game.player.map_markers.empty());
  EXPECT_FALSE(heard.c.engine.sections.contains("map_markers_found"));
}

// A marker's list may hold the reference's other entries: the owner pass
// takes the owner and the marker pass the flags. A list that does not read
// is reported under the marker's category.
TEST(MapMarkers, AMarkerWithAnOwnerKeepsItsFlags) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  constexpr std::uint32_t MARKER = 0x80000000;
  // The marker's change flag alone, without `EXTRAS`, is enough for both passes to read the extra
  // list.
  save.change_form(0, MARKER_REF, MARKER,
                   FosBody()
                       .extra_list({extra_entry(0x21, FosBody().refs(FosRef::form(FACTION))),
                                    extra_entry(0x2C, FosBody().u8s(3))})
                       .take());
  // The list announces two entries and holds one, so reading runs out of bytes.
  save.change_form(0, DOOR_PLACED, MARKER, FosBody().vsvals(2).extra(0x2C).u8s(1).take());  // cut short
  save.change_form(0, TALKER_REF, MARKER, Bytes{});                                          // no body at all
  testing::StageRun stage(*cooked, save);
  // Both passes read the same change form and keep separate handled sets, so the marker's id must
  // end up in each.
  convert_reference_extras(stage.c);
  convert_map_markers(stage.c);

  EXPECT_EQ(stage.game.player.map_markers, FormSet{MARKER_REF});
  EXPECT_EQ(stage.game.player.travel_markers, FormSet{MARKER_REF});
  EXPECT_EQ(stage.game.player.found_markers, FormSet{MARKER_REF});
  EXPECT_EQ(testing::report_count(stage.report.converted, "map_markers"), 1u);
  EXPECT_EQ(testing::report_count(stage.report.converted, "ref_owners"), 1u);
  EXPECT_EQ(stage.c.handled.map_markers.sorted(), (std::vector<std::uint32_t>{MARKER_REF}));
  EXPECT_TRUE(stage.c.handled.ref_extras.contains(MARKER_REF));
  // The two are the cut-short list and the empty body. The map holds nothing else, so the extras
  // pass, which met the same forms, must not have reported them a second time.
  EXPECT_EQ(stage.report.left_out, (ReportCounts{{"map_marker: record layout not understood", 2}}));
}

}  // namespace
}  // namespace ziz::game
