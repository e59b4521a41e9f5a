/*
 * Exercises ownership, trespass and theft over a small fixture world and reads the outcome from
 * return values, the crime log and the player's crime counts. The world holds a chest without an
 * owner, a reference placed as the gang's and a pair of linked doors. Tests lay state of play over
 * these records (owner overrides, live references, cell owners, detections) and check which source
 * wins. A theft is seen when a detection of the player by the raider is in place before the call,
 * so that setup has to come first.
 */
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/actors/theft.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::CELL;
using testing::sample::INTERIOR;
constexpr FormId PLAYER = 0x14;
constexpr FormId GANG = testing::game_sample::FACTION;  // a FACT record
constexpr FormId RAIDER = testing::sample::RAIDER_REF;
constexpr FormId RAIDER_BASE = testing::sample::RAIDER;
constexpr FormId CHEST = testing::sample::CHEST_REF;  // in CELL
constexpr FormId TIN_CAN = 0x9200;
constexpr FormId OWNED = 0x1300;    // placed in CELL, owned by the gang
constexpr FormId DOOR_IN = 0x1301;  // a door in CELL that lets the player in
constexpr FormId DOOR_OUT = 0x1302;  // in INTERIOR, lets nobody in

// The karma goes on the raider's base record, which is how the theft tests make the same chest
// belong to an evil (-500), neutral (0) or good (500) owner.
testing::RulesGame ownership_game(double owner_karma = 0) {
  return testing::rules_game({
      .data =
          [owner_karma](snap::GameData& d) {
            snap::ActorBaseData raider;
            raider.signature = snap::NPC_SIGNATURE;
            raider.karma = owner_karma;
            d.actor_bases.insert_or_assign(RAIDER_BASE, raider);
            d.record_types.insert_or_assign(RAIDER_BASE, snap::NPC_SIGNATURE);
            d.editor_ids.insert_or_assign(TIN_CAN, "TinCan");
          },
      .world =
          [](snap::WorldData& w) {
            w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
            snap::PlacedRef owned;
            owned.signature = esm::make_signature("REFR");
            owned.set_cell(CELL);
            owned.set_owner(GANG);
            w.refs.emplace(OWNED, owned);
            // One local serves for both doors, so the cell and the teleport are set again before
            // the second emplace. The doors lead to each other; the last teleport field is true on
            // DOOR_IN alone, and entering through it is what lifts the trespass.
            snap::PlacedRef door;
            door.signature = esm::make_signature("REFR");
            door.set_cell(CELL);
            door.extras.edit().teleport = snap::RefTeleport{DOOR_OUT, {}, {}, true};
            w.refs.emplace(DOOR_IN, door);
            door.set_cell(INTERIOR);
            door.extras.edit().teleport = snap::RefTeleport{DOOR_IN, {}, {}, false};
            w.refs.emplace(DOOR_OUT, door);
          },
  });
}

// The order of sources is an override set in play, then the live state, then the placed record,
// then the cell. The last Ownership field is true when the owner came from the cell; the first is
// the rank asked for.
TEST(Ownership, TheReferenceThenItsCell) {
  testing::RulesGame g = ownership_game();
  EXPECT_EQ(reference_ownership(*g, CHEST), std::nullopt);
  EXPECT_EQ(reference_ownership(*g, OWNED), (Ownership{std::nullopt, GANG, false}));
  g->forms.cell_owners[CELL] = RAIDER_BASE;
  EXPECT_EQ(reference_ownership(*g, CHEST), (Ownership{std::nullopt, RAIDER_BASE, true}));
  // A live state without an owner hides the placed owner; the cell decides.
  g->sim.live_refs.insert_or_assign(OWNED, sim::RefState{.cell = CELL});
  EXPECT_EQ(reference_ownership(*g, OWNED), (Ownership{std::nullopt, RAIDER_BASE, true}));
  g->owner_overrides[OWNED] = GANG;
  g->owning_rank_overrides[OWNED] = 2;
  EXPECT_EQ(reference_ownership(*g, OWNED), (Ownership{2, GANG, false}));
  // Created at run time, with no owner: nobody's.
  g->sim.live_refs.insert_or_assign(0xFF000001, sim::RefState{.cell = CELL});
  // CELL belongs to RAIDER_BASE by now, yet that owner is not passed on to this reference as it
  // was to CHEST.
  EXPECT_EQ(reference_ownership(*g, 0xFF000001), std::nullopt);
}

// The raider holds rank 1, so a demand for no rank, 0 or 1 is met and 2 is not. The owner's side
// takes no rank, so membership is enough there.
TEST(Ownership, FactionRanksCountForOwnersNotForTheOwnersSide) {
  testing::RulesGame g = ownership_game();
  actor_entry_mut(*g, RAIDER).factions[GANG] = 1;
  struct Case {
    std::optional<std::uint32_t> rank;
    bool owner;
  };
  for (const Case c : {Case{std::nullopt, true}, Case{0, true}, Case{1, true}, Case{2, false}}) {
    // 99 stands for "no rank" in the trace.
    SCOPED_TRACE(c.rank ? *c.rank : 99);
    EXPECT_EQ(counts_as_owner(*g, RAIDER, Ownership{c.rank, GANG, true}), c.owner);
  }
  EXPECT_TRUE(is_owner_side(*g, RAIDER, GANG));
  EXPECT_FALSE(is_owner_side(*g, PLAYER, GANG));
  EXPECT_TRUE(counts_as_owner(*g, RAIDER, Ownership{std::nullopt, RAIDER_BASE, false}));  // by its base
  // An owner is named by base id, and 7 is the player's base, while PLAYER (0x14) is the
  // reference.
  EXPECT_TRUE(counts_as_owner(*g, PLAYER, Ownership{std::nullopt, 7, false}));
  EXPECT_FALSE(counts_as_owner(*g, PLAYER, Ownership{std::nullopt, RAIDER_BASE, false}));
  EXPECT_EQ(unowned_by_player(*g, OWNED), (Ownership{std::nullopt, GANG, false}));
  actor_entry_mut(*g, PLAYER).factions[GANG] = 0;
  EXPECT_EQ(unowned_by_player(*g, OWNED), std::nullopt);
}

// Trespass needs a cell that has an owner, is not public and was not entered by a door that lets
// the player in. The test switches these conditions one at a time.
TEST(Trespass, OwnedPrivateCellsUnlessLetIn) {
  testing::RulesGame g = ownership_game();
  g->sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.cell = INTERIOR});
  EXPECT_EQ(trespass_state(*g), std::nullopt);
  g->forms.cell_owners[INTERIOR] = GANG;
  EXPECT_EQ(trespass_state(*g), (Trespass{INTERIOR, Ownership{std::nullopt, GANG, true}}));
  g->forms.public_cells[INTERIOR] = true;
  EXPECT_EQ(trespass_state(*g), std::nullopt);
  g->forms.public_cells[INTERIOR] = false;

  // The cell is private again at this point, so the door alone accounts for the trespass being
  // gone.
  note_door_entry(*g, DOOR_IN, INTERIOR);
  EXPECT_EQ(g->last_exterior_door, DOOR_IN);
  EXPECT_EQ(trespass_state(*g), std::nullopt);
  ASSERT_EQ(g->crime_log.size(), 1u);
  EXPECT_EQ(std::get<DoorEntry>(g->crime_log[0]), (DoorEntry{DOOR_IN, INTERIOR}));
  // Any other trip ends the exemption; an interior door is not remembered.
  note_door_entry(*g, DOOR_OUT, INTERIOR);
  EXPECT_EQ(g->last_exterior_door, DOOR_IN);
  EXPECT_EQ(g->entered_cell, std::nullopt);
  EXPECT_TRUE(trespass_state(*g));
  EXPECT_EQ(g->crime_log.size(), 1u);
}

// A cell that play left alone is owned as its record says; an owner set
// during play replaces the record's owner and its rank.
TEST(Ownership, ACellsRecordOwnsItUntilPlaySetsAnother) {
  testing::RulesGame g = testing::rules_game({.data = [](snap::GameData& d) {
    d.cell_ownership.insert_or_assign(INTERIOR, snap::FourFlagRecord{GANG, 2});
    // A rank without an owner makes no ownership.
    d.cell_ownership.insert_or_assign(CELL, snap::FourFlagRecord{std::nullopt, 3});  // no owner
  }});
  actor_entry_mut(*g, PLAYER).factions[GANG] = 1;
  EXPECT_EQ(cell_owner(*g, INTERIOR), (Ownership{2, GANG, true}));
  EXPECT_EQ(cell_owner(*g, CELL), std::nullopt);
  EXPECT_EQ(reference_ownership(*g, DOOR_OUT), std::nullopt);  // not placed in this game
  g->sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.cell = INTERIOR});
  EXPECT_EQ(trespass_state(*g), (Trespass{INTERIOR, Ownership{2, GANG, true}}));  // rank 1 is too low
  // The owner is the same faction, but the record's rank 2 goes with the record's owner, so the
  // player's rank 1 is now enough.
  g->forms.cell_owners[INTERIOR] = GANG;
  EXPECT_EQ(cell_owner(*g, INTERIOR), (Ownership{std::nullopt, GANG, true}));
  EXPECT_EQ(trespass_state(*g), std::nullopt);
}

// A shop's cell is owned and public by its record: walking in is no
// trespass until play marks the cell private.
TEST(Trespass, ACellsRecordMakesItPublic) {
  testing::RulesGame g = testing::rules_game({.data = [](snap::GameData& d) {
    snap::FourFlagRecord shop{GANG, std::nullopt};
    shop.flag_a = true;
    d.cell_ownership.insert_or_assign(INTERIOR, shop);
  }});
  g->sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.cell = INTERIOR});
  EXPECT_TRUE(cell_is_public(*g, INTERIOR));
  EXPECT_EQ(trespass_state(*g), std::nullopt);
  // An entry of false is not the same as no entry: it overrules the record's flag_a, while a cell
  // without an entry falls back to the record.
  g->forms.public_cells[INTERIOR] = false;
  EXPECT_FALSE(cell_is_public(*g, INTERIOR));
  EXPECT_EQ(trespass_state(*g), (Trespass{INTERIOR, Ownership{std::nullopt, GANG, true}}));
  EXPECT_FALSE(cell_is_public(*g, CELL));  // no record, no flag set in play
}

// Two calls raise the count to 2 but leave a single log entry. The count is kept under the
// witness's reference, although the owner is given as a base.
TEST(Trespass, TheAlternativeAlarmCountsOwnerSideWitnesses) {
  testing::RulesGame g = ownership_game();
  g->owner_overrides[CHEST] = RAIDER_BASE;
  g->detections[{RAIDER, PLAYER}] = DetectionRecord{100, 2, 0};
  send_trespass_alarm_alt(*g, CHEST);
  send_trespass_alarm_alt(*g, CHEST);
  EXPECT_EQ(g->player.crime_counts.at(RAIDER), (std::pair<std::uint32_t, std::uint32_t>{2, 0}));
  EXPECT_EQ(g->last_crime_victim, RAIDER);
  EXPECT_TRUE(g->player.crime_enemies.contains(RAIDER));
  EXPECT_EQ(g->crime_log, (std::vector<CrimeLogEntry>{CrimeRecord{{RAIDER}, {RAIDER}, RAIDER_BASE, CrimeKind::Trespass}}));
}

// A theft from CHEST, owned by the raider's base, which RAIDER answers for. karma() and crimes()
// pick their own kind of entry out of the shared crime log and keep its order, so crimes()[1] is
// the second theft.
struct TheftCase {
  testing::RulesGame g;
  explicit TheftCase(double owner_karma) : g(ownership_game(owner_karma)) { g->owner_overrides[CHEST] = RAIDER_BASE; }
  void owner_sees() { g->detections[{RAIDER, PLAYER}] = DetectionRecord{100, 2, g->time}; }
  std::vector<KarmaChange> karma() {
    std::vector<KarmaChange> out;
    for (const CrimeLogEntry& e : g->crime_log)
      if (const auto* k = std::get_if<KarmaChange>(&e)) out.push_back(*k);
    return out;
  }
  std::vector<CrimeRecord> crimes() {
    std::vector<CrimeRecord> out;
    for (const CrimeLogEntry& e : g->crime_log)
      if (const auto* c = std::get_if<CrimeRecord>(&e)) out.push_back(*c);
    return out;
  }
};

TEST(Theft, NothingOwnedOrTheOwnersOwn) {
  TheftCase t(0);
  EXPECT_FALSE(crime_on_steal(*t.g, testing::sample::ROCK_REF, TIN_CAN, 1));
  // Membership at rank 0 makes the player an owner of OWNED, since no rank is asked for.
  actor_entry_mut(*t.g, PLAYER).factions[GANG] = 0;
  EXPECT_FALSE(crime_on_steal(*t.g, OWNED, TIN_CAN, 1));
  EXPECT_TRUE(t.g->crime_log.empty());
  EXPECT_TRUE(t.g->player.crime_counts.empty());
}

// Karma of -500 makes the theft free of karma loss, but a witness still counts it, under the
// reference RAIDER and not the base.
TEST(Theft, FromAnEvilOwnerWhoSawIt) {
  TheftCase t(-500);
  t.owner_sees();
  EXPECT_TRUE(crime_on_steal(*t.g, CHEST, TIN_CAN, 1));
  EXPECT_TRUE(t.karma().empty());
  EXPECT_EQ(t.g->player.crime_counts.at(RAIDER).first, 1u);
  EXPECT_EQ(t.g->last_crime_victim, RAIDER);
  EXPECT_TRUE(t.g->player.crime_enemies.contains(RAIDER));
  EXPECT_EQ(t.crimes(), (std::vector<CrimeRecord>{{{RAIDER}, {RAIDER}, RAIDER_BASE, CrimeKind::Theft}}));
  // Seen again by the alarmed owner: counted, not alarmed anew.
  EXPECT_TRUE(crime_on_steal(*t.g, CHEST, TIN_CAN, 1));
  EXPECT_EQ(t.g->player.crime_counts.at(RAIDER).first, 2u);
  EXPECT_EQ(t.crimes()[1].alarmed, std::vector<FormId>{});
}

// With no witness the crime is still logged, with both lists empty, and counted under the owner's
// base, as there is no witness reference to hold it. The item count of 3 shows in the reason,
// while the loss is 5.
TEST(Theft, FromAGoodOwnerSeenByNobody) {
  TheftCase t(500);
  EXPECT_TRUE(crime_on_steal(*t.g, CHEST, TIN_CAN, 3));
  ASSERT_EQ(t.karma().size(), 1u);
  EXPECT_EQ(t.karma()[0].reason, "stealing TinCan x3");
  EXPECT_EQ(t.karma()[0].delta, -5);
  EXPECT_EQ(t.g->player.crime_counts.at(RAIDER_BASE).first, 1u);
  EXPECT_EQ(t.g->last_crime_victim, RAIDER_BASE);
  EXPECT_EQ(t.crimes(), (std::vector<CrimeRecord>{{{}, {}, RAIDER_BASE, CrimeKind::Theft}}));
}

// The owner sees this theft, so it would be counted and logged but for the tweak. The result stays
// true because karma was charged.
TEST(Theft, StealingThatSendsNoAlarmOnlyCostsKarma) {
  TheftCase t(500);
  t.g->tweaks.bStealingSendsNoAlarm = true;
  t.owner_sees();
  EXPECT_TRUE(crime_on_steal(*t.g, CHEST, TIN_CAN, 1));
  EXPECT_EQ(t.karma().size(), 1u);
  EXPECT_TRUE(t.crimes().empty());
  EXPECT_TRUE(t.g->player.crime_counts.empty());
  EXPECT_TRUE(t.g->player.crime_enemies.empty());
}

// With 0x0100 the faction counts the crime and karma is lost; adding 0x0002 (0x0102) drops the
// karma loss but keeps the count; with neither bit there is no karma loss and no count. A new
// TheftCase per round keeps logs and counts apart.
TEST(Theft, FromAFactionThatMindsItsCrimes) {
  struct Case {
    std::uint16_t flags;
    bool karma;
    bool witness_counted;
  };
  for (const Case c : {Case{0x0100, true, true}, Case{0x0102, false, true}, Case{0x0000, false, false}}) {
    SCOPED_TRACE(c.flags);
    TheftCase t(0);
    t.g->forms.faction_flags[GANG] = c.flags;
    // Joining the gang puts the raider on the owner's side, so his detection makes him a witness
    // in all three rounds, even where nothing is counted.
    actor_entry_mut(*t.g, RAIDER).factions[GANG] = 0;
    t.owner_sees();
    EXPECT_TRUE(crime_on_steal(*t.g, OWNED, TIN_CAN, 1));
    EXPECT_EQ(t.karma().size(), c.karma ? 1u : 0u);
    EXPECT_EQ(t.g->player.crime_counts.contains(RAIDER), c.witness_counted);
    // A faction that does not mind it counts nothing, since a member saw it.
    EXPECT_FALSE(t.g->player.crime_counts.contains(GANG));
    EXPECT_EQ(t.crimes().at(0).witnesses, std::vector<FormId>{RAIDER});
  }
}

}  // namespace
}  // namespace ziz::game
