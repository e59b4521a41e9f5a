/*
 * Tests the snapshot checks by taking a valid state, changing it and comparing the whole failure
 * message, with an empty text for a state that passes. The checks of a snapshot alone run mostly
 * as tables, each row on a fresh state, so no row sees another's change. The checks against a game
 * use a fixture whose game and snapshot are edited step by step, so there the order of the steps
 * counts. One test also holds the check to a time limit on a large state.
 */
#include "ziz/game/session/validate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId ALIAS = 0xFE000010;  // sequence number 16
// The last id below the next_dynamic of retired_state, so it counts as created there.
constexpr FormId DELETED = 0xFF000001;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// For the fields set as floats, such as a position. Negated, it is still no number but prints as
// "-nan".
constexpr float NaN_F = std::numeric_limits<float>::quiet_NaN();

// A state that saved one retired scene base: a copy of the sample rock whose
// only reference was deleted.
GameSnapshot retired_state() {
  GameSnapshot s;
  s.format = GAME_STATE_FORMAT_RETIRED;
  s.retired_scene_bases[ALIAS] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
  // Equal to the number of ALIAS, thus the lowest floor that admits it: a case that sets 15 is
  // refused.
  s.clone_sequence_floor = 16;
  s.sim.deleted_created[DELETED] = ALIAS;
  // One past DELETED, since a created reference must lie below next_dynamic.
  s.sim.next_dynamic = 0xFF000002;
  return s;
}

// Turns a result into text the tables can compare, with success as the empty text.
std::string message_of(const Result<void>& r) { return r ? "" : r.error().message; }

// Limits are tested from both sides: reservations 0 and 0x200000 are refused, while 0x1FFFFF
// passes. The formats are compared exactly, so another case or a trailing space makes an
// unsupported one.
TEST(ValidateSnapshot, EveryCheckAndItsMessage) {
  struct Case {
    const char* what;
    std::function<void(GameSnapshot&)> change;
    // True starts the row from retired_state, false from a default GameSnapshot, which is valid as
    // it stands.
    bool versioned;
    std::string message;  // empty: valid
  };
  // Many broken rules share this text, so the row's name is what tells which one was meant.
  const std::string inconsistent = "inconsistent retired scene provenance or live reference";
  const Case cases[] = {
      {"plain state", [](GameSnapshot&) {}, false, ""},
      {"plain state with lambdas format", [](GameSnapshot& s) { s.format = GAME_STATE_FORMAT_LAMBDAS; }, false, ""},
      {"plain with a reservation", [](GameSnapshot& s) { s.clone_sequence_floor = 1; }, false,
       "retired scene save format requires provenance and an identity reservation"},
      {"plain with a retired base", [](GameSnapshot& s) { s.retired_scene_bases[ALIAS] = {}; }, false,
       "retired scene provenance requires the versioned snapshot format"},
      {"versioned state", [](GameSnapshot&) {}, true, ""},
      {"versioned with lambdas", [](GameSnapshot& s) { s.format = GAME_STATE_FORMAT_RETIRED_LAMBDAS; }, true, ""},
      {"versioned without retired bases",
       [](GameSnapshot& s) { s.retired_scene_bases.clear(); }, true,
       "unsupported snapshot format ziz.game.state/2-retired-scenes: retired scene provenance is absent"},
      {"versioned without a reservation", [](GameSnapshot& s) { s.clone_sequence_floor.reset(); }, true,
       "invalid retired scene clone sequence reservation"},
      {"reservation 0", [](GameSnapshot& s) { s.clone_sequence_floor = 0; }, true,
       "invalid retired scene clone sequence reservation"},
      {"reservation 0x200000", [](GameSnapshot& s) { s.clone_sequence_floor = 0x200000; }, true,
       "invalid retired scene clone sequence reservation"},
      {"reservation 0x1FFFFF", [](GameSnapshot& s) { s.clone_sequence_floor = 0x1FFFFF; }, true, ""},
      {"format in another case", [](GameSnapshot& s) { s.format = "ZIZ.game.state/1"; }, false,
       "unsupported snapshot format ZIZ.game.state/1"},
      {"format with a trailing space", [](GameSnapshot& s) { s.format = "ziz.game.state/1 "; }, false,
       "unsupported snapshot format ziz.game.state/1 "},
      {"sequence above the reservation", [](GameSnapshot& s) { s.clone_sequence_floor = 15; }, true, inconsistent},
      {"no deleted reference of the base", [](GameSnapshot& s) { s.sim.deleted_created.clear(); }, true,
       inconsistent},
      {"original zero", [](GameSnapshot& s) { s.retired_scene_bases[ALIAS].original = 0; }, true, inconsistent},
      {"original itself", [](GameSnapshot& s) { s.retired_scene_bases[ALIAS].original = ALIAS; }, true,
       inconsistent},
      {"original a retired base",
       [](GameSnapshot& s) {
         // The original gets an entry and a deleted reference of its own. Without the latter, the
         // smaller alias 0xFE000001 would be refused first for having none, and the chain from
         // ALIAS to it would not be reached.
         s.retired_scene_bases[ALIAS].original = 0xFE000001;
         s.retired_scene_bases[0xFE000001] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
         s.sim.deleted_created[0xFF000000] = 0xFE000001;
       },
       true, inconsistent},
      {"alias a live reference", [](GameSnapshot& s) { s.sim.refs[ALIAS] = {}; }, true, inconsistent},
      {"alias a deleted reference", [](GameSnapshot& s) { s.sim.deleted_created[ALIAS] = sample::ROCK; }, true,
       inconsistent},
      {"kind not a scene kind", [](GameSnapshot& s) { s.retired_scene_bases[ALIAS].kind = {'W', 'E', 'A', 'P'}; },
       true, inconsistent},
      {"kind MSTT", [](GameSnapshot& s) { s.retired_scene_bases[ALIAS].kind = {'M', 'S', 'T', 'T'}; }, true, ""},
      {"kind PROJ", [](GameSnapshot& s) { s.retired_scene_bases[ALIAS].kind = {'P', 'R', 'O', 'J'}; }, true, ""},
      {"a live reference of the base",
       [](GameSnapshot& s) {
         // The deleted reference of the base stays in place, so it is the live one that fails the
         // state. Its id need not be a created one: what counts is the base it names.
         sim::RefState r;
         r.base = ALIAS;
         s.sim.refs[0x1234] = r;
       },
       true, inconsistent},
      {"deleted reference not created at run time",
       [](GameSnapshot& s) {
         // Cleared and then refilled, so the base still has a deleted reference, but one whose id
         // lies below the created ones. This reaches the rule on misplaced references instead of
         // the one on missing ones.
         s.sim.deleted_created.clear();
         s.sim.deleted_created[0x00FEFFFF] = ALIAS;
       },
       true, inconsistent},
      {"deleted reference at next_dynamic", [](GameSnapshot& s) { s.sim.next_dynamic = DELETED; }, true,
       inconsistent},
      {"deleted reference still live", [](GameSnapshot& s) { s.sim.refs[DELETED] = {}; }, true, inconsistent},
      {"world format", [](GameSnapshot& s) { s.sim.format = "ziz.sim.state/2"; }, false,
       "unsupported snapshot format ziz.sim.state/2"},
      {"world word position", [](GameSnapshot& s) { s.sim.rng_word_pos = "x"; }, false, "bad rng_word_pos x"},
      {"co-op slots in order", [](GameSnapshot& s) { s.coop = {{.slot = 3}, {.slot = 2}}; }, false, ""},
      {"co-op slot twice", [](GameSnapshot& s) { s.coop = {{.slot = 2}, {.slot = 2}}; }, false,
       "co-op player slot 2 given twice"},
      {"co-op slot out of range", [](GameSnapshot& s) { s.coop = {{.slot = 5}}; }, false,
       "co-op player slot 5: slots are 2 to 4"},
      {"active effects of their own ids",
       [](GameSnapshot& s) { s.effects = {{.id = 7, .target = 0x1234}, {.id = 8, .target = 0x14}}; }, false, ""},
      {"two active effects of one id",
       [](GameSnapshot& s) {
         // The two 7s stand apart with 8 between them, so comparing neighbours without sorting
         // first would miss them. Their targets differ, which does not help: the id alone must be
         // unique.
         s.effects = {{.id = 9}, {.id = 7, .target = 0x1234}, {.id = 8}, {.id = 7, .target = 0x14}};
       },
       false, "active effect 7 given twice"},
  };
  for (const Case& c : cases) {
    // A fresh state for each row, so that changes do not add up from one to the next.
    GameSnapshot s = c.versioned ? retired_state() : GameSnapshot{};
    c.change(s);
    // Compares the full message, so rewording a failure in the checks means changing the rows here
    // too.
    EXPECT_EQ(message_of(validate_snapshot(s)), c.message) << c.what;
  }
}

// NaN and the infinities are written as null, which reads back as no
// number: a state holding one where the game runs on a number is refused,
// naming the first; an edge number that is finite passes, as does a NaN
// usage, which is no timer. The check of a snapshot whose states a save
// checked as it took it leaves out only the reference states' numbers: the
// co-op partners' states and everything else are still refused.
TEST(ValidateSnapshot, NumbersTheFileCannotHold) {
  struct Case {
    const char* what;
    std::function<void(GameSnapshot&)> change;
    std::string message;  // empty: valid
    // What the check without the reference states gives. Nothing here means the same as message,
    // while an empty text means that it passes where the whole check refuses; value_or keeps the
    // two apart, as it replaces just the absent value.
    std::optional<std::string> but_states = std::nullopt;  // when it differs
  };
  // Builds the expected text apart from the checks' own format string. The value is written as fmt
  // prints it: nan, -nan, inf or -inf.
  const auto held = [](std::string_view value, std::string_view what) {
    return fmt::format("the state holds a number its file cannot write (NaN or an infinity): {} for {}", value, what);
  };
  const Case cases[] = {
      {"edge numbers",
       [](GameSnapshot& s) {
         // All but the usage are finite, if barely: 1.7e308 is close to the largest double of
         // about 1.8e308, -3.4e38f is close to the lowest float, and 1e-45f is so small that it is
         // subnormal.
         s.effects = {{.id = 7, .duration = 1.7e308, .elapsed = -0.0, .usage = NaN}};
         s.sim.refs[0x1234].pos = {-3.4e38f, 0, 1e-45f};
         s.time = 1e300;
       },
       ""},
      {"an elapsed time", [](GameSnapshot& s) { s.effects = {{.id = 7, .duration = 10, .elapsed = NaN}}; },
       held("nan", "the elapsed time of active effect 7")},
      {"a duration", [](GameSnapshot& s) { s.effects = {{.id = 8, .duration = INF}}; },
       held("inf", "the duration of active effect 8")},
      {"an effect's amount",
       [](GameSnapshot& s) {
         // The duration and the elapsed time are looked at before the amount, so they must be
         // finite for the amount to be named.
         s.effects = {{.id = 9, .change = EffectChange{.amount = -INF}}};
       },
       held("-inf", "the amount of active effect 9")},
      {"a position", [](GameSnapshot& s) { s.sim.refs[0x1234].pos[1] = NaN_F; },
       held("nan", "the position of reference 0x00001234"), ""},
      {"a named actor value", [](GameSnapshot& s) { s.sim.refs[0x1234].rare.edit().actor_values.insert_or_assign("luck", NaN_F); },
       held("nan", "the luck of reference 0x00001234"), ""},
      // A global's float may be the bits of a form id.
      {"a global", [](GameSnapshot& s) { s.sim.globals[0x3A] = std::numeric_limits<float>::infinity(); }, ""},
      {"an actor value's damage", [](GameSnapshot& s) { s.extra[0x1234].av_damage[16] = NaN; },
       held("nan", "actor value 16 of 0x00001234")},
      {"a co-op partner's place",
       [](GameSnapshot& s) {
         // A partner's state is held in s.coop and not among the world's references, so both
         // checks walk it and the row gives no second message.
         s.coop = {{.slot = 2}};
         s.coop[0].actor.rot[0] = -NaN_F;
       },
       held("-nan", "the rotation of the co-op partner of slot 2")},
      {"the game's time", [](GameSnapshot& s) { s.time = INF; }, held("inf", "the game's time")},
      {"a quest's delay", [](GameSnapshot& s) { s.quests[0x5000].delay = NaN; },
       held("nan", "the script delay of quest 0x00005000")},
      {"a fade move", [](GameSnapshot& s) { s.fade_moves[0x1234].offset[2] = -INF; },
       held("-inf", "the offset of the fade move of 0x00001234")},
      // Made from the highest id down, so that the states stand in the
      // pool in the other order to their ids: the lowest id is named.
      {"the first of two references by id",
       [](GameSnapshot& s) {
         // Makes 80 references, from 0x6000 down to 0x1100; the loop stops before 0x1000.
         for (FormId id = 0x6000; id > 0x1000; id -= 0x100) s.sim.refs[id].pos = {1, 2, 3};
         // Three references go bad, at 0x5000, 0x1200 and 0x1100, set in that order. The walk goes
         // up by id and meets 0x1100 first, so its position is named and not the one made or
         // spoiled earliest.
         s.sim.refs[0x5000].rot[2] = std::numeric_limits<float>::infinity();
         s.sim.refs[0x1200].rare.edit().actor_values.insert_or_assign("luck", NaN_F);
         s.sim.refs[0x1100].pos[1] = -NaN_F;
       },
       held("-nan", "the position of reference 0x00001100"), ""},
      {"the first of two",
       [](GameSnapshot& s) {
         // Both checks refuse this state, but with different texts. The whole check walks the
         // references before the effects and names the position; the other does not see the
         // position and gets to the effect.
         s.sim.refs[0x1234].pos[0] = NaN_F;
         s.effects = {{.id = 7, .elapsed = NaN}};
       },
       held("nan", "the position of reference 0x00001234"), held("nan", "the elapsed time of active effect 7")},
  };
  for (const Case& c : cases) {
    GameSnapshot s;
    c.change(s);
    EXPECT_EQ(message_of(validate_snapshot(s)), c.message) << c.what;
    EXPECT_EQ(message_of(validate_snapshot_but_states(s)), c.but_states.value_or(c.message)) << c.what;
  }
}

TEST(ValidateSnapshot, AliasRanges) {
  // The ids just outside the two ranges: 0x00FE0000 and 0xFE000000 would be number 0, and
  // 0x01000000 and 0xFE200000 lie one past the ends.
  for (FormId alias : {0x00FE0000u, 0x01000000u, 0xFE000000u, 0xFE200000u}) {
    GameSnapshot s = retired_state();
    s.retired_scene_bases.clear();
    s.retired_scene_bases[alias] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
    s.sim.deleted_created[DELETED] = alias;
    EXPECT_EQ(message_of(validate_snapshot(s)), "invalid retired scene alias identity") << alias;
  }
  // The first and last alias of each range with their numbers. Each range counts from its own
  // start, so 1 turns up twice.
  const std::pair<FormId, std::uint32_t> valid[] = {
      {0x00FE0001, 1}, {0x00FFFFFF, 0x1FFFF}, {0xFE000001, 1}, {0xFE1FFFFF, 0x1FFFFF}};
  for (auto [alias, n] : valid) {
    EXPECT_EQ(clone_sequence_number(alias), n);
    GameSnapshot s = retired_state();
    s.retired_scene_bases.clear();
    s.retired_scene_bases[alias] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
    // Moves the one deleted reference over to the new alias; a retired base without any is
    // refused.
    s.sim.deleted_created[DELETED] = alias;
    // Raised from the 16 of retired_state, as the last aliases have the numbers 0x1FFFF and
    // 0x1FFFFF.
    s.clone_sequence_floor = 0x1FFFFF;
    EXPECT_EQ(message_of(validate_snapshot(s)), "") << alias;
  }
}

TEST(ValidateSnapshot, TheSmallerAliasDecides) {
  GameSnapshot s = retired_state();
  // 0xFE000005 fails the kind, 0xFE000010 has no deleted reference: the first decides.
  s.retired_scene_bases[0xFE000005] = SceneDescriptor{sample::ROCK, {'W', 'E', 'A', 'P'}, std::nullopt};
  // Leaves 0xFE000010 without a deleted reference for the rest of the test, so it stays faulty
  // once 0xFE000005 has been put right.
  s.sim.deleted_created.clear();
  s.sim.deleted_created[DELETED] = 0xFE000005;
  EXPECT_EQ(message_of(validate_snapshot(s)), "inconsistent retired scene provenance or live reference");
  s.retired_scene_bases[0xFE000005].kind = {'S', 'T', 'A', 'T'};
  // Smaller than both other aliases, so it is met first. Its message differs from the one still
  // due for 0xFE000010, which shows that the order decides.
  s.retired_scene_bases[0x00FE0000] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
  EXPECT_EQ(message_of(validate_snapshot(s)), "invalid retired scene alias identity");
}

// Scripts may retire many scene bases in a game of many references: each
// base is checked against what the references hold without a walk of them
// all, and the checks still find a live or misplaced reference of a base.
TEST(ValidateSnapshot, ManyRetiredBasesInAGameOfManyReferences) {
  // A walk of all references for each base would take 20000 times 100000, or two thousand million,
  // steps. Gathering the bases in sets first takes one pass over the references and then a few
  // lookups per base.
  constexpr FormId BASES = 20000, REFS = 100000;
  GameSnapshot s;
  s.format = GAME_STATE_FORMAT_RETIRED;
  // The highest number used below is BASES itself, so this floor just admits the last alias.
  s.clone_sequence_floor = BASES;
  for (FormId i = 1; i <= BASES; ++i) {
    s.retired_scene_bases[0xFE000000 + i] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
    s.sim.deleted_created[0xFF000000 + i] = 0xFE000000 + i;
  }
  // One past the last deleted reference, 0xFF000000 + BASES, so that all of them count as created.
  s.sim.next_dynamic = 0xFF000000 + BASES + 1;
  // These ids end at 0x11869F, well below the aliases and the created references, so none of them
  // clashes with either.
  for (FormId i = 0; i < REFS; ++i) s.sim.refs[0x100000 + i].base = sample::ROCK;
  // Started after the state is built, so the limit covers the check and not the setup.
  const auto started = testing::process_cpu_time();
  EXPECT_EQ(message_of(validate_snapshot(s)), "");
  EXPECT_LT(std::chrono::duration<double>(testing::process_cpu_time() - started).count(), 5.0);

  const std::string inconsistent = "inconsistent retired scene provenance or live reference";
  // The last reference, 0x11869F, is given the last base, 0xFE004E20, so a search that stopped
  // early would miss it.
  s.sim.refs[0x100000 + REFS - 1].base = 0xFE000000 + BASES;  // a live reference of the last base
  EXPECT_EQ(message_of(validate_snapshot(s)), inconsistent);
  // Put back, so that the next refusal comes from the deleted reference alone.
  s.sim.refs[0x100000 + REFS - 1].base = sample::ROCK;
  // The base keeps its proper deleted reference 0xFF004E20; a single misplaced one beside it is
  // enough to refuse.
  s.sim.deleted_created[0x00100000] = 0xFE000000 + BASES;  // a deleted reference that was no created one
  EXPECT_EQ(message_of(validate_snapshot(s)), inconsistent);
}

// The long number that passes is 2 to the power of 128 less 1, the largest that fits; one more is
// refused and does not wrap round. A single plus and leading zeros are allowed, but a minus is
// not, even before 0.
TEST(ValidateSnapshot, RandomPositionText) {
  const std::pair<const char*, bool> cases[] = {
      {"12", true}, {"+12", true}, {"0", true}, {"00012", true},
      {"340282366920938463463374607431768211455", true},
      {"340282366920938463463374607431768211456", false},
      {"", false}, {"+", false}, {"-1", false}, {"-0", false}, {"12a", false}, {" 1", false}, {"++1", false},
  };
  for (auto [text, ok] : cases) {
    GameSnapshot s;
    s.rng_word_pos = text;
    // The std::string makes the plus join the two texts, since two plain character pointers cannot
    // be added.
    EXPECT_EQ(message_of(validate_snapshot(s)), ok ? "" : std::string("bad rng_word_pos ") + text) << text;
  }
}

class RetiredScenes : public ::testing::Test {
 protected:
  // Declared before g, as members are set up in this order and g is made from it. They are taken
  // down in reverse, so the game goes before the data it came from.
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  GameSnapshot s = retired_state();
  std::string check() { return message_of(check_retired_scene_bases(g, s)); }
};

// Each fault is undone before the next is made, as one left behind could be met first and hide the
// later ones.
TEST_F(RetiredScenes, AgainstTheGame) {
  const std::string conflicting = "retired scene base 0xFE000010 has a conflicting or unsupported original";
  EXPECT_EQ(check(), "");
  // Without retired bases there is nothing to compare, so any game will do.
  EXPECT_EQ(message_of(check_retired_scene_bases(g, GameSnapshot{})), "");

  // The snapshot still gives the kind STAT, so the pistol fails on its own kind, though both data
  // sets may know it.
  s.retired_scene_bases[ALIAS].original = sample::PISTOL;  // known, but not a static
  EXPECT_EQ(check(), conflicting);
  s.retired_scene_bases[ALIAS].original = 0x999999;  // unknown
  EXPECT_EQ(check(), conflicting);
  s.retired_scene_bases[ALIAS].original = sample::ROCK;

  g.script_overrides[sample::ROCK] = 0x3101;  // a script given at run time
  EXPECT_EQ(check(), conflicting);
  // The entry is still in the map but holds nothing, and the check refuses just an entry that
  // names a script.
  g.script_overrides[sample::ROCK] = std::nullopt;  // its script taken away
  EXPECT_EQ(check(), "");
  g.instance_parents[sample::ROCK] = sample::PISTOL;  // itself a clone
  EXPECT_EQ(check(), conflicting);
  // The rock must stop being a clone before ALIAS becomes a clone of it, or the earlier message
  // would come back.
  g.instance_parents.clear();

  // A live clone needs a descriptor that agrees with the clone map and the save.
  g.instance_parents[ALIAS] = sample::ROCK;
  EXPECT_EQ(check(), "retired scene base 0xFE000010 has no admitted scene descriptor");
  // Gives no model name, which matches the absent model_override of the save.
  g.sim.scene_copies[ALIAS] = sim::SceneSource{std::nullopt, sample::ROCK};
  EXPECT_EQ(check(), "");
  // Now the descriptor names a model and the save does not, so they disagree until the save is
  // given the same name.
  g.sim.scene_copies[ALIAS].name = "rocks\\big.nif";
  EXPECT_EQ(check(), "retired scene base 0xFE000010 has inconsistent runtime provenance");
  s.retired_scene_bases[ALIAS].model_override = "rocks\\big.nif";
  EXPECT_EQ(check(), "");
  // The descriptor still names the rock, so this time the clone map alone differs from the save.
  g.instance_parents[ALIAS] = sample::HAT;
  EXPECT_EQ(check(), "retired scene base 0xFE000010 has inconsistent runtime provenance");
}

TEST_F(RetiredScenes, ScriptedOriginalAndKnownAlias) {
  // The sample rock carries no script in this game data; a base that does is refused.
  snap::GameData data = testing::sample_game_data();
  // The script is put in the data before a game is made from it, so this needs a game of its own
  // and not a change to g.
  data.base_scripts[sample::ROCK] = testing::game_sample::ROCK_SCRIPT;
  auto scripted = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                               data, testing::sample_records(1));
  Game sg = scripted->new_game();
  EXPECT_EQ(message_of(check_retired_scene_bases(sg, s)),
            "retired scene base 0xFE000010 has a conflicting or unsupported original");
  // An alias that the game data knows is not a clone identity.
  s.retired_scene_bases.clear();
  // Goes back to g, where the rock has no script, so the refusal comes from the alias, which is
  // tested before its original. That 0x600 lies in no alias range plays no part, as this check
  // does not ask for the sequence number.
  s.retired_scene_bases[sample::ROCK] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
  EXPECT_EQ(check(), "retired scene base 0x00000600 has a conflicting or unsupported original");
}

}  // namespace
}  // namespace ziz::game
