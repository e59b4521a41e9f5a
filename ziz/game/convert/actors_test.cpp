/*
 * Builds small saves in memory, converts them and compares both the resulting game and the
 * report's counts. Some tests run the whole conversion and read its snapshot; others use a
 * StageRun and call single passes by hand, which then have to come in the order the passes depend
 * on. Whole-conversion tests also see the final scan, which reports change forms that no pass
 * took. Many counts are compared as complete maps, so an unexpected row fails a test as surely as
 * a missing one.
 */
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/session/validate.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

// One guard carries good and bad data together, to show that a bad faction is reported without
// holding back the good one, the scale or the limbs. Two further actors yield nothing and must
// turn up in the final scan.
TEST(PlacedActors, FactionsLimbsScaleAndScriptVariables) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The head byte, the scale, then the extra data.
  save.change_form(1, GUARD_REF, 0x810,
                   FosBody()
                       .u8s(0)
                       .f32s(1.5f)
                       .extra_list({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 1},
                                                                                {FosRef::index(1), 2},
                                                                                {FosRef::form(PERK), 0}})),
                                    extra_entry(0x5F, testing::fos_limbs_extra({{3, 1}, {4, 0}}))})
                       .take());
  // The NaN scale is the raider's only data, so nothing is applied and its change form stays
  // unhandled: it gives one row for the scale and one for the scan.
  save.change_form(1, RAIDER_REF, 0x10, FosBody().u8s(0).f32s(nan).take());
  // This id is not placed, so the actor pass skips it before looking at its data. Its scale of 2
  // therefore leaves no scale row, only the scan's.
  save.change_form(1, 0x9999, 0x10, FosBody().u8s(0).f32s(2).take());
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  const GameSnapshot& s = out.body.snapshot;

  EXPECT_EQ(s.sim.refs.at(GUARD_REF).scale, std::optional<float>(1.5f));
  const ActorEntry& guard = s.extra.at(GUARD_REF);
  // Of the three saved factions one remains: the second belongs to a plugin that is not loaded and
  // the third is a PERK record.
  EXPECT_EQ(guard.factions, (std::map<FormId, std::int8_t>{{FACTION, 1}}));
  EXPECT_EQ(guard.limbs_gone.at(3), true);
  // A limb saved as not gone is kept as false rather than left out, which is why the count below
  // is 2.
  EXPECT_EQ(guard.limbs_gone.at(4), false);
  EXPECT_EQ(out.report.converted.at("actor_limbs_gone"), 2u);

  const ReportCounts expected = {
      {"actor_faction: form of a plugin not loaded", 1},
      {"actor_faction: not a FACT record", 1},
      {"actor_scale: non-finite value", 1},
      {"changed_form: ACHR (kind 1) unmapped", 2},  // the raider, and the actor that is not placed
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
  };
  // The whole map is compared, so the row about the player's inventory has to be listed too,
  // though no actor here causes it.
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(s));
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

// Change flags: FORM_FLAGS says that a word of form flags follows the head byte, ACTOR_EXTRAS that
// an extra list does.
constexpr std::uint32_t ACTOR_EXTRAS = 0x800, FORM_FLAGS = 0x01;

// Body of a created reference that is no actor: its cell, six floats, a zero byte and then its
// base form. The order is the layout itself, so the calls cannot be swapped.
testing::Bytes created_rock(FosRef cell) {
  FosBody b;
  b.ref(cell);
  for (float v : {100.0f, 200.0f, 0.0f, 0.0f, 0.0f, 0.0f}) b.f32(v);
  return b.u8(0).refs(FosRef::form(ROCK)).take();
}

// A created actor whose saved form flags make it disabled, deleted, dead and
// talked to; a faction of a plugin not loaded is passed over silently, and
// its ash pile is a created reference placed again.
TEST(CreatedActors, FormFlagsFactionsAndAnAshPileThatWasCreatedToo) {
  // Three created forms are saved: a rock, a raider whose ash pile is that rock, and a raider
  // whose pile, 0x77, is not in the save. The first pile can be linked only through the new id the
  // rock receives.
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  save.change_form(0, FosRef::created(0x40), 0, created_rock(FosRef::form(CELL)));
  save.change_form(1, FosRef::created(0x41), FORM_FLAGS | ACTOR_EXTRAS,
                   FosBody()
                       .body(testing::fos_created_actor_header(FosRef::form(RAIDER), {10, 20, 0, 0, 0, 0}, 0,
                                                               FosRef::form(CELL)))
                       .u8s(0)
                       .u32s(0x10000 | 0x800 | 0x20 | 0x40)
                       .extra_list({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 0xFF},  // rank -1
                                                                                {FosRef::index(1), 2}})),
                                    extra_entry(0x89, FosBody().refs(FosRef::created(0x40)))})
                       .take());
  // A second created actor whose ash pile was never placed.
  save.change_form(1, FosRef::created(0x42), ACTOR_EXTRAS,
                   FosBody()
                       .body(testing::fos_created_actor_header(FosRef::form(RAIDER), {0, 0, 0, 0, 0, 0}, 0,
                                                               FosRef::form(CELL)))
                       .u8s(0)
                       .extra_list({extra_entry(0x89, FosBody().refs(FosRef::created(0x77)))})
                       .take());
  // The order of the next calls matters. convert_created_refs places the forms and records their
  // new ids, convert_created_actors applies the data and collects the piles, and convert_ash_piles
  // looks those piles up among the new ids.
  testing::StageRun stage(*cooked, save);
  convert_created_refs(stage.c);
  std::vector<std::pair<FormId, std::uint32_t>> piles;
  convert_created_actors(stage.c, piles);
  convert_ash_piles(stage.c, piles);
  const Game& game = stage.game;
  ASSERT_EQ(stage.c.created_ref_ids.size(), 3u);
  // The map is keyed by the saved id, which for created(0x40) is 0xFF000040, and gives the id the
  // reference has in this game.
  const FormId rock = stage.c.created_ref_ids.at(0xFF000040);
  const FormId raider = stage.c.created_ref_ids.at(0xFF000041);
  const FormId other = stage.c.created_ref_ids.at(0xFF000042);

  EXPECT_FALSE(game.sim.live_ref(raider)->enabled);
  EXPECT_TRUE(game.sim.live_ref(raider)->deleted);
  // The second raider saved no form flags, so it stays enabled and not deleted as it was placed.
  EXPECT_TRUE(game.sim.live_ref(other)->enabled);
  EXPECT_FALSE(game.sim.live_ref(other)->deleted);
  const ActorEntry& actor = *actor_entry(game, raider);
  EXPECT_TRUE(actor.dead);
  EXPECT_TRUE(actor.talked_to_pc);
  // The saved byte 0xFF is read as a signed rank: 255 becomes -1.
  EXPECT_EQ(actor.factions, (std::map<FormId, std::int8_t>{{FACTION, -1}}));
  EXPECT_EQ(actor.ash_pile, std::optional<FormId>(rock));
  EXPECT_EQ(actor_entry(game, rock)->ash_pile_source, std::optional<FormId>(raider));
  // Either outcome is right: the raider may have no entry at all, or one without a pile.
  const ActorEntry* unlinked = actor_entry(game, other);
  EXPECT_TRUE(unlinked == nullptr || !unlinked->ash_pile);

  const ReportCounts& converted = stage.report.converted;
  // Two, not three: the rock is a created reference but no actor.
  EXPECT_EQ(testing::report_count(converted, "created_actors"), 2u);
  EXPECT_EQ(testing::report_count(converted, "actor_dead"), 1u);
  EXPECT_EQ(testing::report_count(converted, "actor_factions"), 1u);
  EXPECT_EQ(testing::report_count(converted, "actor_ash_piles"), 1u);
  // The faction of a plugin not loaded leaves no trace for a created actor.
  EXPECT_EQ(stage.report.left_out,
            (ReportCounts{{"actor_ash_pile: ash pile reference not placed in load order", 1}}));
}

// Runs without convert_created_refs, since both piles are named by ids of the load order and not
// by created ones.
TEST(PlacedActors, AshPilesMustBePlacedReferences) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  const auto with_pile = [](FosRef pile) {
    return FosBody().u8s(0).extra_list({extra_entry(0x89, FosBody().refs(pile))}).take();
  };
  // The crate is a placed reference, though no pile of ash by its record; being placed is all the
  // pass asks for.
  save.change_form(1, GUARD_REF, ACTOR_EXTRAS, with_pile(FosRef::form(CRATE_REF)));
  // Id 0 names no placed reference, so this pile is reported and the raider gets no link.
  save.change_form(1, RAIDER_REF, ACTOR_EXTRAS, with_pile(FosRef::form(0)));  // id 0
  testing::StageRun stage(*cooked, save);
  std::vector<std::pair<FormId, std::uint32_t>> piles;
  convert_placed_actors(stage.c, piles);
  convert_ash_piles(stage.c, piles);

  EXPECT_EQ(actor_entry(stage.game, GUARD_REF)->ash_pile, std::optional<FormId>(CRATE_REF));
  // The crate had no change form of its own; its side of the link comes from the guard's.
  EXPECT_EQ(actor_entry(stage.game, CRATE_REF)->ash_pile_source, std::optional<FormId>(GUARD_REF));
  const ActorEntry* raider = actor_entry(stage.game, RAIDER_REF);
  EXPECT_TRUE(raider == nullptr || !raider->ash_pile);
  EXPECT_EQ(stage.report.converted.at("actor_ash_piles"), 1u);
  EXPECT_EQ(stage.report.left_out,
            (ReportCounts{{"actor_ash_pile: ash pile reference not placed in load order", 1}}));
  // A pile counts as applied for both actors, found or not.
  EXPECT_EQ(stage.c.handled.placed_actors.sorted(), (std::vector<std::uint32_t>{RAIDER_REF, GUARD_REF}));
}

// Feeds the three lists straight to convert_actor_values, with no change form involved. The lists
// mix good entries with each kind that is dropped, so that values, counts and reports can be told
// apart.
TEST(ActorValues, TheThreeListsOfAnActorOtherThanThePlayer) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  testing::StageRun stage(*cooked, save);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using save::AvEntry;
  const std::vector<AvEntry> damage = {
      {26, -40.0f},  // damage is kept as a positive amount
      {27, 40.0f},   // a gain is no damage
      {54, 12.5f},   // radiation is a value of its own
      {54, 20.0f},   // and replaced, not added up
      {73, -3.0f},   // a need below 0 is nothing
      {80, -5.0f},   // beyond the table
      {28, nan},
  };
  // The second 16 replaces the first, yet both count as converted. Index 90 is beyond the table
  // and is skipped silently, while the infinite value is reported.
  const std::vector<AvEntry> base = {{16, 150.0f}, {16, 120.0f}, {90, 1.0f}, {17, inf}};
  // Both zeros are skipped without a report, and so is index 80; 2.5 is the one entry that stays.
  const std::vector<AvEntry> permanent = {{5, 0.0f}, {6, -0.0f}, {7, 2.5f}, {80, 2.0f}, {5, nan}};
  EXPECT_TRUE(convert_actor_values(stage.c, GUARD_REF, damage, base, permanent));
  const ActorEntry& guard = *actor_entry(stage.game, GUARD_REF);
  // Only -40 is left as damage. The two entries of code 54 went to actor_values, where 20 replaced
  // 12.5.
  EXPECT_EQ(guard.av_damage, (ActorValueMap{{26, 40.0}}));
  EXPECT_EQ(guard.actor_values, (ActorValueMap{{16, 120.0}, {54, 20.0}}));
  EXPECT_EQ(guard.av_permanent, (ActorValueMap{{7, 2.5}}));
  // Counts follow the entries written, not the values left at the end: damage has 3, one for code
  // 26 and two for code 54.
  EXPECT_EQ(stage.report.converted,
            (ReportCounts{{"actor_av_base_overrides", 2}, {"actor_av_damage", 3}, {"actor_av_permanent", 1}}));
  EXPECT_EQ(stage.report.left_out, (ReportCounts{{"actor_av_base_override: non-finite value", 1},
                                                 {"actor_av_damage: non-finite value", 1},
                                                 {"actor_av_permanent: non-finite value", 1}}));

  // A base override of radiation comes after the damage list and wins.
  const std::vector<AvEntry> radiation = {{54, 5.0f}};
  // With 5 in both lists the result would be 5 whichever came last, so this call alone does not
  // show the order.
  convert_actor_values(stage.c, RAIDER_REF, radiation, radiation, {});
  EXPECT_EQ(actor_entry(stage.game, RAIDER_REF)->actor_values.at(54), 5.0);
  const std::vector<AvEntry> high = {{54, 9.0f}};
  // Here the lists differ: 9 is written first as a need and then replaced by the override's 5.
  convert_actor_values(stage.c, RAIDER_REF, high, radiation, {});
  EXPECT_EQ(actor_entry(stage.game, RAIDER_REF)->actor_values.at(54), 5.0);

  // Nothing written: no entry made for the actor.
  const std::vector<AvEntry> dropped = {{27, 1.0f}}, zero = {{5, 0.0f}};
  // A gain in the damage list and a zero in the permanent list are both dropped, so the function
  // returns false.
  EXPECT_FALSE(convert_actor_values(stage.c, CRATE_REF, dropped, {}, zero));
  EXPECT_EQ(actor_entry(stage.game, CRATE_REF), nullptr);
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

using testing::counts_added;

// The parts of an actor's entry that the actor passes write.
void expect_actor(const ActorEntry& got, const ActorEntry& want) {
  // Compares field by field, so a difference names the field. The fields not listed, such as
  // ash_pile_source, av_permanent and actor_values, go unchecked by the tests that use this.
  EXPECT_EQ(got.dead, want.dead);
  EXPECT_EQ(got.talked_to_pc, want.talked_to_pc);
  EXPECT_EQ(got.factions, want.factions);
  EXPECT_EQ(got.limbs_gone, want.limbs_gone);
  EXPECT_EQ(got.current_package, want.current_package);
  EXPECT_EQ(got.ash_pile, want.ash_pile);
  EXPECT_EQ(got.av_damage, want.av_damage);
}

// Lets a table row fill in an entry in place. The parameter is a plain function pointer, so a
// lambda passed here cannot capture anything.
ActorEntry entry(void (*fill)(ActorEntry&)) {
  ActorEntry e;
  fill(e);
  return e;
}

// ACRE change forms of placed creatures go through the reference pass (form
// flags and place) and the placed-actor pass (the actor data) as placed
// NPCs do; one that no pass takes is left to the final scan.
TEST(PlacedCreatures, FormFlagsPlacesAndActorDataOfAcreChangeForms) {
  // The change flags say which parts a body holds, so each row's flags must match the parts it
  // writes. A row with flags 0 still has its head byte, and may have the tail that names the
  // package.
  constexpr std::uint32_t FLAGS = 0x1, MOVED = 0x2, SCALE = 0x10, INVENTORY = 0x20, EXTRAS = 0x800;
  // The row the final scan adds when no pass took the change form. It appears in each case below
  // where nothing was applied.
  const char* scanned = "changed_form: ACRE (kind 2) unmapped";
  const auto with_extras = [](std::vector<FosBody> entries) { return FosBody().u8s(0).extra_list(entries); };
  // One change form and what it should lead to. converted and left_out list only what the form
  // adds to the counts of a save without it.
  struct Case {
    const char* name;
    std::uint32_t id;
    std::uint32_t flags;
    FosBody body;
    ActorEntry actor;  // the creature's entry afterwards
    bool enabled;
    ReportCounts converted;
    ReportCounts left_out;
  };
  // In the first row 0x10000 is dead, 0x40 talked to and 0x800 disabled; the flags count under
  // references, the death also under actor_dead. Rows that apply nothing expect an empty entry and
  // the scan's row, with a reason before it where the pass reports one. The two limbs count as 2,
  // although one of them is not gone.
  const Case cases[] = {
      {"dead, talked to and disabled", CREATURE_REF, FLAGS, FosBody().u8s(0).u32s(0x10000 | 0x40 | 0x800),
       entry([](ActorEntry& e) { e.dead = e.talked_to_pc = true; }), false,
       {{"actor_dead", 1}, {"references", 1}}, {}},
      {"moved within its cell", CREATURE_REF, MOVED,
       FosBody(testing::fos_move_block(MOVED, FosRef::form(CELL), {7, 8, 9, 0, 0, 0})).u8s(0), {}, true,
       {{"reference_places", 1}}, {}},
      {"a faction rank of -1", CREATURE_REF, EXTRAS,
       with_extras({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 0xFF}}))}),
       entry([](ActorEntry& e) { e.factions = {{FACTION, -1}}; }), true, {{"actor_factions", 1}}, {}},
      // Nothing applied: the change form is not taken and its change flags
      // do not make it handled.
      {"a faction that is no FACT record", CREATURE_REF, EXTRAS,
       with_extras({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(PERK), 1}}))}), {}, true, {},
       {{"actor_faction: not a FACT record", 1}, {scanned, 1}}},
      {"a faction of a plugin not loaded", CREATURE_REF, EXTRAS,
       with_extras({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::index(1), 1}}))}), {}, true, {},
       {{"actor_faction: form of a plugin not loaded", 1}, {scanned, 1}}},
      {"limbs gone", CREATURE_REF, EXTRAS, with_extras({extra_entry(0x5F, testing::fos_limbs_extra({{2, 1}, {5, 0}}))}),
       entry([](ActorEntry& e) { e.limbs_gone = {{2, true}, {5, false}}; }), true, {{"actor_limbs_gone", 2}}, {}},
      {"an ash pile placed in the load order", CREATURE_REF, EXTRAS,
       with_extras({extra_entry(0x89, FosBody().refs(FosRef::form(CRATE_REF)))}),
       entry([](ActorEntry& e) { e.ash_pile = CRATE_REF; }), true, {{"actor_ash_piles", 1}}, {}},
      {"its current package", CREATURE_REF, 0, FosBody().u8s(1).body(testing::fos_actor_tail(FosRef::form(PACKAGE))),
       entry([](ActorEntry& e) { e.current_package = PACKAGE; }), true, {{"actor_packages", 1}}, {}},
      // An IDLE record is no package: nothing, not even a report.
      {"an idle in the package's place", CREATURE_REF, 0,
       FosBody().u8s(1).body(testing::fos_actor_tail(FosRef::form(IDLE))), {}, true, {}, {{scanned, 1}}},
      {"a package of a plugin not loaded", CREATURE_REF, 0,
       FosBody().u8s(1).body(testing::fos_actor_tail(FosRef::index(1))), {}, true, {},
       {{"actor_package: form of a plugin not loaded", 1}, {scanned, 1}}},
      {"its inventory", CREATURE_REF, INVENTORY,
       FosBody().u8s(0).body(testing::fos_inventory({{FosRef::form(STIMPAK), 2, {}}})), {}, true,
       {{"actor_inventories", 1}, {"actor_items", 1}}, {}},
      {"a non-finite scale", CREATURE_REF, SCALE, FosBody().u8s(0).f32s(std::numeric_limits<float>::infinity()), {}, true,
       {}, {{"actor_scale: non-finite value", 1}, {scanned, 1}}},
      // An actor that is no placed reference is passed over without a report.
      {"a creature that is not placed", 0x9999, EXTRAS,
       with_extras({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 1}}))}), {}, true, {},
       {{scanned, 1}}},
  };
  const auto cooked = testing::convert_cooked_game();
  testing::FosWriter empty = testing::convert_save();
  // The sample save brings report rows of its own. Converting it unchanged gives the counts that
  // are taken off each case's, so the table need not repeat them.
  const FosConversion baseline = testing::convert(*cooked, empty, testing::convert_options());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new save for each case keeps one change form from affecting the next.
    testing::FosWriter save = testing::convert_save();
    save.change_form(2, k.id, k.flags, k.body.take());
    const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
    const GameSnapshot& s = out.body.snapshot;
    // Looks at the sample creature even in the case of id 0x9999, which shows that data for an
    // actor that is not placed does not reach another one.
    const auto entry_it = s.extra.find(CREATURE_REF);
    // A creature without an entry is compared as an empty one, so a row that expects nothing
    // passes either way.
    expect_actor(entry_it != s.extra.end() ? entry_it->second : ActorEntry{}, k.actor);
    const auto ref_it = s.sim.refs.find(CREATURE_REF);
    // A reference missing from the snapshot counts as enabled; only one that is present can be
    // disabled.
    EXPECT_EQ(ref_it == s.sim.refs.end() || ref_it->second.enabled, k.enabled);
    EXPECT_EQ(counts_added(out.report.converted, baseline.report.converted), k.converted);
    EXPECT_EQ(counts_added(out.report.left_out, baseline.report.left_out), k.left_out);
    EXPECT_TRUE(validate_snapshot(s));
  }
}

// Where the table's values land in the world: the place, the scale and the
// inventory of a creature.
TEST(PlacedCreatures, PlaceScaleAndInventoryLandOnTheCreaturesReference) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  // The three flags stand for move, scale and inventory. The move block comes before the head
  // byte, and the scale and the inventory follow it.
  save.change_form(2, CREATURE_REF, 0x2 | 0x10 | 0x20,
                   FosBody()
                       .body(testing::fos_move_block(0x2, FosRef::form(CELL), {7, 8, 9, 0, 0, 0.5f}))
                       .u8s(0)
                       .f32s(0.5f)
                       .body(testing::fos_inventory({{FosRef::form(STIMPAK), 2, {}}}))
                       .take());
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  // at() throws if the creature is missing from the snapshot, so a change form that left no trace
  // fails the test here.
  const sim::RefState& creature = out.body.snapshot.sim.refs.at(CREATURE_REF);
  EXPECT_EQ(creature.pos, (sim::Vec3{7, 8, 9}));
  // The last three of the six saved numbers are the rotation, the first three the position.
  EXPECT_EQ(creature.rot, (sim::Vec3{0, 0, 0.5f}));
  EXPECT_EQ(creature.scale, std::optional<float>(0.5f));
  ASSERT_TRUE(creature.inventory.has_value());
  // An item may be spread over several stacks, so the counts are added up instead of relying on a
  // single stack. An absent item leaves 0 and fails the check.
  std::int64_t stimpaks = 0;
  if (auto it = creature.inventory->items.find(STIMPAK); it != creature.inventory->items.end())
    for (const auto& stack : it->second) stimpaks += stack.count;
  EXPECT_EQ(stimpaks, 2);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

// An ACRE change form of a creature the PC game created: placed again from
// its CREA base and given its saved data; one of a base that is not loaded
// is left out and never placed.
TEST(CreatedCreatures, ArePlacedAgainAndGivenTheirData) {
  // Two created creatures differ in their base: the first names a loaded CREA record, the second a
  // form of a plugin that is not loaded. The first also carries a death flag and a faction, to
  // show that its data follows it to its new reference.
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  save.change_form(2, FosRef::created(0x50), 0x1 | 0x800,
                   FosBody()
                       .body(testing::fos_created_actor_header(FosRef::form(CREATURE), {10, 20, 0, 0, 0, 0}, 0,
                                                               FosRef::form(CELL)))
                       .u8s(0)
                       .u32s(0x10000)
                       .extra_list({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 2}}))})
                       .take());
  save.change_form(2, FosRef::created(0x51), 0,
                   testing::fos_created_actor_header(FosRef::index(1), {0, 0, 0, 0, 0, 0}, 0, FosRef::form(CELL))
                       .u8s(0)
                       .take());
  testing::FosWriter empty = testing::convert_save();
  // Created forms are judged by what they add to the report, so the same save without them is
  // converted first.
  const FosConversion baseline = testing::convert(*cooked, empty, testing::convert_options());
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  const GameSnapshot& s = out.body.snapshot;

  // The whole conversion does not hand out the new ids as a StageRun does. The creature is found
  // by its base and by an id in the created range, from 0xFF000000 up.
  std::vector<FormId> created;
  for (const auto& [id, state] : s.sim.refs)
    if (state.base == CREATURE && id >= 0xFF000000u) created.push_back(id);
  // Exactly one: a second match would mean that the creature without a loaded base had been placed
  // after all. The check also guards created[0] below.
  ASSERT_EQ(created.size(), 1u);
  const sim::RefState& creature = s.sim.refs.at(created[0]);
  EXPECT_EQ(creature.cell, std::optional<FormId>(CELL));
  EXPECT_EQ(creature.pos, (sim::Vec3{10, 20, 0}));
  // The entry is stored under the new id, the same one the reference has in the world.
  const ActorEntry& actor = s.extra.at(created[0]);
  EXPECT_TRUE(actor.dead);
  EXPECT_EQ(actor.factions, (std::map<FormId, std::int8_t>{{FACTION, 2}}));
  EXPECT_EQ(counts_added(out.report.converted, baseline.report.converted),
            (ReportCounts{{"actor_dead", 1}, {"actor_factions", 1}, {"created_actors", 1}}));
  // The created form that was not placed is also reported by the final scan.
  EXPECT_EQ(counts_added(out.report.left_out, baseline.report.left_out),
            (ReportCounts{{"changed_form: created ACRE (0xFF) unsupported", 1},
                          {"created_actor: form of a plugin not loaded", 1}}));
  ASSERT_TRUE(validate_snapshot(s));
}

}  // namespace
}  // namespace ziz::game
