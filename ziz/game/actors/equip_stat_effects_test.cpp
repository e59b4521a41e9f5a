/*
 * Tests what equipping a book does to its reader's skill and to the player's statistics. The
 * fixture builds a small world with three books, two perks and a challenge, and the cases run
 * console scripts that add a book and equip it, so a reading goes through the whole EquipItem
 * path. Values set before the script fix the starting skill, and checks afterwards compare the
 * skill, the event log, the books-read statistic and the challenge progress. A book only counts as
 * read if a BookRead event was logged.
 */
#include "ziz/game/actors/equip_stat_effects.hpp"

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using script::ScriptValue;

// A book that teaches Barter, one whose flags say it teaches nothing, one
// that names no skill, the challenge of reading ten books, a perk that adds
// to the book bonus and one that adds elsewhere.
constexpr FormId BOOK = 0x6A00, NOVEL = 0x6A01, BLANK = 0x6A02, BOOKWORM = 0x6A10, COMPREHENSION = 0x6A20,
                 OTHER_PERK = 0x6A21;
// Actor-value codes, which a reading reports. The book records below hold skill 0 and are expected
// to teach 32, so a record's number is not itself the code.
constexpr std::uint16_t BARTER = 32, UNARMED = 45;
constexpr std::uint16_t STAT_BOOKS_READ = 15;

// Makes a perk with a single entry that adds the amount at one entry point. Its condition list is
// empty, so holding the perk is enough for it to count.
snap::PerkData adds_on(std::uint8_t entry_point, float amount) {
  snap::PerkEntryPoint ep;
  ep.entry_point = entry_point;
  ep.entry_function = 2;  // add
  ep.value = amount;
  ep.condition_tabs = std::vector<snap::PerkConditionTab>{};
  snap::PerkData p;
  p.entries = {snap::PerkEntry{0, 0, ep, 0}};
  return p;
}

// Each test gets its own parts, so a test may edit the sample records without touching the others.
class EquipBook : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  EquipBook() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::RAIDER_REF, "RaiderRef", "ACHR");
    parts.name(PLAYER_REF, "PlayerRef", "ACHR");
    parts.declare("EquipItem", {"form", "Integer", "Integer"});
    parts.declare("AddItem", {"form", "Integer"});
    // Bit 0 of the flags makes a book teach. SkillBook has it (1), Novel does not (2 has only bit
    // 1), and BlankBook has it but names skill -1, which is no actor-value code.
    book(BOOK, "SkillBook", R"({"flags":1,"skill":0})");
    book(NOVEL, "Novel", R"({"flags":2,"skill":0})");
    book(BLANK, "BlankBook", R"({"flags":1,"skill":-1})");
    snap::ChallengeData bookworm;
    bookworm.kind = CHALLENGE_MISC_STAT;
    bookworm.threshold = 10;
    // Ties the challenge to the books-read statistic, so its progress should rise by one with each
    // reading. The threshold of 10 stays out of reach of the tests, which read three books at
    // most.
    bookworm.data_a = STAT_BOOKS_READ;
    parts.data.challenges[BOOKWORM] = bookworm;
    // The book bonus is asked for at entry point 11, so this perk turns 3 into 4. The next one
    // sits at 12 with a large amount, so a mix-up of entry points would show at once.
    parts.data.perks[COMPREHENSION] = adds_on(11, 1);
    parts.data.perks[OTHER_PERK] = adds_on(12, 50);
  }

  // A used-up item of the world with a BOOK record.
  void book(FormId id, const char* editor_id, const char* data) {
    // Starts from a copy of the Stimpak's base, then replaces the id and the item data. A later
    // change to the Stimpak's kind therefore leaves the books alone.
    snap::BaseRecord& r = parts.sim.bases[id] = parts.sim.bases.at(sample::STIMPAK);
    r.form_id = id;
    snap::BaseItem item;
    item.kind = snap::ItemKind::Kind4;
    item.opt_u16_a = 1;
    r.data = item;
    parts.sim.form_types[id] = testing::sig("BOOK");
    parts.add_record(id, "BOOK", {{"DATA", data}});
    parts.name(id, editor_id, "BOOK");
  }

  // The logged readings in the order they happened; other events are passed over.
  static std::vector<event::BookRead> readings(const Game& g) {
    std::vector<event::BookRead> out;
    for (const auto& e : g.event_log)
      if (const auto* b = e.event.as<event::BookRead>()) out.push_back(*b);
    return out;
  }
  // An unreadable skill gives -1, which none of the expected values equals, so a failed read
  // cannot pass for a result.
  static double skill(Game& g, FormId actor, std::uint16_t code) { return actor_value(g, actor, code).value_or(-1); }
  // A statistic that was never counted has no entry and reads as 0.
  static double books_read(const Game& g) {
    const auto it = g.player.misc_stats.find(STAT_BOOKS_READ);
    return it == g.player.misc_stats.end() ? 0 : it->second;
  }
  static std::uint32_t bookworm_progress(const Game& g) {
    const auto it = g.player.challenges.find(BOOKWORM);
    return it == g.player.challenges.end() ? 0 : it->second.progress;
  }
};

// The book has to be added first, since equipping an item that is not held ends quietly without a
// reading.
constexpr const char* READ_BOOK = "PlayerRef.AddItem SkillBook 1\nPlayerRef.EquipItem SkillBook";

// The gain is the bonus truncated, stopped where base and permanent modifier
// reach 100; damage and temporary effects do not move that cap.
TEST_F(EquipBook, ThePlayerGainsUpToTheCap) {
  struct Case {
    double base, permanent, damage;
    std::optional<float> setting;  // fBookPerkBonus
    bool perk;                     // one that adds 1 on the book entry point
    double points, before, after;
  };
  // The bonus is truncated before the room below 100 limits it: 4.7 gives 4, but at 97.5 the whole
  // 3 is cut to the room of 2.5. At 120 the room is -20 and the gain becomes 0. With base 90 and
  // damage 10 the room is still 10, so the full 3 takes the skill from 80 to 83.
  const Case cases[] = {
      {50, 0, 0, std::nullopt, false, 3, 50, 53},  // the setting's default
      {98, 0, 0, std::nullopt, false, 2, 98, 100},
      {100, 0, 0, std::nullopt, false, 0, 100, 100},
      {120, 0, 0, std::nullopt, false, 0, 120, 120},  // already past the cap: never lowered
      {95, 3, 0, std::nullopt, false, 2, 98, 100},
      {90, 0, 10, std::nullopt, false, 3, 80, 83},
      {50, 0, 0, 4.7f, false, 4, 50, 54},
      {50, 0, 0, -2.0f, false, 0, 50, 50},
      {50, 0, 0, std::nullopt, true, 4, 50, 54},
      {97.5, 0, 0, std::nullopt, false, 2.5, 97.5, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "base " << c.base << " permanent " << c.permanent << " damage " << c.damage
                                      << " perk " << c.perk);
    // Runs before the script. The order matters: base, then permanent modifier, then damage, and
    // only then the check of the starting skill.
    const auto before = [&](Game& g) {
      if (c.setting)
        g.sim.setting_overrides.insert_or_assign("fbookperkbonus", snap::Setting(std::in_place_index<0>, *c.setting));
      ASSERT_TRUE(set_actor_value_base(g, PLAYER_REF, BARTER, c.base));
      if (c.permanent != 0) {
        ASSERT_TRUE(force_actor_value(g, PLAYER_REF, BARTER, c.permanent));
      }
      if (c.damage != 0) damage_actor_value(g, PLAYER_REF, BARTER, c.damage);
      // Confirms the three parts add up as the case says, for instance 95 + 3 = 98, so a wrong
      // start is not mistaken for a wrong gain.
      ASSERT_DOUBLE_EQ(skill(g, PLAYER_REF, BARTER), c.before);
      // A perk on another entry point changes nothing.
      g.player.perks = {{OTHER_PERK, 1}};
      if (c.perk) g.player.perks.insert({COMPREHENSION, 1});
    };
    const auto check = [&](Game& g) {
      EXPECT_DOUBLE_EQ(skill(g, PLAYER_REF, BARTER), c.after);
      // Only perks that changed the bonus are listed, so the other perk is missing here although
      // the player holds it.
      const std::vector<FormId> perks = c.perk ? std::vector<FormId>{COMPREHENSION} : std::vector<FormId>{};
      EXPECT_EQ(readings(g), (std::vector{event::BookRead{perks, c.points, c.after, PLAYER_REF, BOOK, BARTER}}));
      // Holds for the cases with a gain of 0 too, since the count does not depend on the points.
      EXPECT_EQ(books_read(g), 1);
      EXPECT_EQ(bookworm_progress(g), 1u);
      // The one book added was used up. A failed count would give -1 and not pass for 0.
      EXPECT_EQ(sim::item_count(g.sim, PLAYER_REF, BOOK).value_or(-1), 0);
    };
    testing::run_console_case(parts, {READ_BOOK, 0, before, check});
  }
}

// Whatever the gain, each reading counts once more towards the statistic.
TEST_F(EquipBook, EveryReadingCountsForThePlayer) {
  // From 97 the first book adds 3 and reaches 100; the second and third find no room and add 0,
  // yet all three are logged and counted.
  testing::run_console_case(parts, {"PlayerRef.AddItem SkillBook 3\nPlayerRef.EquipItem SkillBook\n"
                                    "PlayerRef.EquipItem SkillBook\nPlayerRef.EquipItem SkillBook",
                                    0, [](Game& g) { ASSERT_TRUE(set_actor_value_base(g, PLAYER_REF, BARTER, 97)); },
                                    [](Game& g) {
                                      EXPECT_DOUBLE_EQ(skill(g, PLAYER_REF, BARTER), 100);
                                      const std::vector<event::BookRead> read = readings(g);
                                      ASSERT_EQ(read.size(), 3u);
                                      EXPECT_EQ(read[0].points, 3);
                                      EXPECT_EQ(read[2].points, 0);
                                      EXPECT_EQ(books_read(g), 3);
                                      EXPECT_EQ(bookworm_progress(g), 3u);
                                    }});
}

// Another reader learns as well, but the player's statistic and challenges
// stay as they were.
TEST_F(EquipBook, AnotherReaderLeavesThePlayersCountAlone) {
  testing::run_console_case(
      parts, {"RaiderRef.AddItem SkillBook 1\nRaiderRef.EquipItem SkillBook", 0,
              [](Game& g) { ASSERT_TRUE(set_actor_value_base(g, sample::RAIDER_REF, BARTER, 40)); },
              [](Game& g) {
                EXPECT_DOUBLE_EQ(skill(g, sample::RAIDER_REF, BARTER), 43);
                // The event is recorded for any reader; only the statistic is limited to the
                // player. Here 40 + 3 = 43.
                EXPECT_EQ(readings(g), (std::vector{event::BookRead{{}, 3, 43, sample::RAIDER_REF, BOOK, BARTER}}));
                EXPECT_EQ(books_read(g), 0);
                EXPECT_EQ(bookworm_progress(g), 0u);
              }});
}

// An item that teaches nothing is used up all the same, with no reading.
TEST_F(EquipBook, WhatTeachesNoSkillIsOnlyUsedUp) {
  // Gives the Stimpak a kind that is used up when equipped, so it takes the same path as the books
  // but has no BOOK record.
  std::get<snap::BaseItem>(parts.sim.bases.at(sample::STIMPAK).data).kind = snap::ItemKind::Kind3;
  const struct {
    const char* source;
    FormId item;
  } cases[] = {
      {"PlayerRef.AddItem Novel 1\nPlayerRef.EquipItem Novel", NOVEL},
      {"PlayerRef.AddItem BlankBook 1\nPlayerRef.EquipItem BlankBook", BLANK},
      {"PlayerRef.AddItem Stimpak 1\nPlayerRef.EquipItem Stimpak", sample::STIMPAK},
  };
  for (const auto& c : cases) {
    const FormId item = c.item;
    testing::run_console_case(parts, {c.source, 0, [](Game& g) { ASSERT_TRUE(set_actor_value_base(g, PLAYER_REF, BARTER, 50)); },
                                      [item](Game& g) {
                                        EXPECT_TRUE(readings(g).empty());
                                        EXPECT_DOUBLE_EQ(skill(g, PLAYER_REF, BARTER), 50);
                                        EXPECT_EQ(books_read(g), 0);
                                        EXPECT_EQ(bookworm_progress(g), 0u);
                                        // Shows that the item really was consumed. Without this,
                                        // an equip that was refused would also leave no reading
                                        // and the test would pass for the wrong reason.
                                        std::vector<FormId> used;
                                        for (const auto& e : g.event_log)
                                          if (const auto* u = e.event.as<event::ItemConsumed>()) used.push_back(u->item);
                                        EXPECT_EQ(used, std::vector<FormId>{item});
                                      }});
  }
}

// The running game's edits of a book come before its record.
TEST_F(EquipBook, ScriptEditsOfTheBookComeFirst) {
  // The skill command takes the actor-value code itself, 45 for Unarmed. Flags of 3 set bit 0 on
  // the Novel, whose record then supplies Barter; flags of 0 clear it on the SkillBook.
  const struct {
    const char* command;
    FormId book;
    double value;
    std::optional<std::uint16_t> taught;
  } cases[] = {
      {"setbookskill", BOOK, UNARMED, UNARMED},
      {"setbookskill", BOOK, -1, std::nullopt},
      {"setbookflags", BOOK, 0, std::nullopt},
      {"setbookflags", NOVEL, 3, BARTER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.command << " " << c.value);
    // A new game for each case, so one edit does not carry over into the next.
    testing::DataGame g(parts);
    // The edit must be in place before the script equips the book, because the skill is looked up
    // at the moment of reading.
    ASSERT_EQ(testing::call_by_name(g.game, c.command, {ScriptValue::ref(c.book), ScriptValue::num(c.value)}),
              script::CommandResult{ScriptValue::num(0)});
    const std::string source = c.book == BOOK ? READ_BOOK : "PlayerRef.AddItem Novel 1\nPlayerRef.EquipItem Novel";
    testing::expect_console_run(g.game, source.c_str(), 0);
    const std::vector<event::BookRead> read = readings(g.game);
    // Nothing taught means no event, so there is no first reading to look at below.
    if (!c.taught) {
      EXPECT_TRUE(read.empty());
      continue;
    }
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].skill, *c.taught);
    EXPECT_EQ(read[0].book, c.book);
  }
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::game
