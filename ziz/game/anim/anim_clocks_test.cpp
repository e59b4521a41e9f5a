/*
 * Checks the clock arithmetic, the frequency lookup, re-basing and array arguments on a fresh
 * sample game. Each test sets the game's time and tables directly, then compares the readings with
 * values worked out by hand.
 */
#include "ziz/game/anim/anim_clocks.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId ACTOR = 0x1001;

// The game is made from the cooked data, which is declared first so that it is built before the
// game and destroyed after it.
class AnimClocks : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
};

TEST_F(AnimClocks, TheFirstReadingStartsTheClock) {
  g.time = 5;
  g.global_anim_time_shift = 0.5;
  g.first_person_clock = 3;
  // The base is taken at time 5, so nothing has elapsed yet and only the shift of 0.5 shows. At
  // time 7 the same base gives 2 + 0.5.
  EXPECT_EQ(reference_anim_clock(g, ACTOR, 0), 0.5);
  g.time = 7;
  EXPECT_EQ(reference_anim_clock(g, ACTOR, 0), 2.5);
  // The player's first-person clock counts from its mark, taken once.
  EXPECT_EQ(reference_anim_clock(g, PLAYER_REF, 1), 0.5);
  g.first_person_clock = 4;
  g.time = 8;
  // The player's base was taken at time 7 and the mark at 3: 1 elapsed, 1 on the first-person
  // clock and the shift make 2.5. View 0 leaves out the first-person part and reads 1.5.
  EXPECT_EQ(reference_anim_clock(g, PLAYER_REF, 1), 2.5);
  EXPECT_EQ(reference_anim_clock(g, PLAYER_REF, 0), 1.5);
  // A set clock runs on from its stamp.
  g.global_anim_times[{ACTOR, 0}] = {10, 8};
  g.time = 9;
  // 10 + (9 - 8) = 11: the older base and the shift no longer count.
  EXPECT_EQ(reference_anim_clock(g, ACTOR, 0), 11);

  anim_sequence_stop(g, ACTOR, "Anims/Walk.kf");
  // The key is the normalised path, in lower case with backslashes, and the offset is minus the
  // clock just read.
  EXPECT_EQ(g.sequence_time_offsets.at({ACTOR, "anims\\walk.kf"}), -11);
}

TEST_F(AnimClocks, FrequenciesByNameThenStar) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::map<std::pair<FormId, std::string>, float> table;
    const char* asked;
    std::optional<float> want;
  };
  const Case cases[] = {
      {"only a star", {{{ACTOR, "*"}, 2}}, "anything", 2},
      {"the exact name wins", {{{ACTOR, "*"}, 2}, {{ACTOR, "walk"}, 3}}, "WALK", 3},
      {"slashes match", {{{ACTOR, "a\\b"}, 4}}, "A/B", 4},
      {"a NaN is skipped", {{{ACTOR, "walk"}, nan}, {{ACTOR, "*"}, 5}}, "walk", 5},
      {"an infinity is skipped", {{{ACTOR, "walk"}, INFINITY}}, "walk", std::nullopt},
      {"another actor's", {{{ACTOR + 1, "walk"}, 6}}, "walk", std::nullopt},
  };
  for (const Case& c : cases) {
    // Replaces the whole table, so no case sees the entries of the one before.
    g.anim_sequence_frequencies = c.table;
    EXPECT_EQ(anim_sequence_frequency(g, ACTOR, c.asked), c.want) << c.name;
  }
  g.anim_sequence_frequencies = {{{ACTOR, "*"}, -2}};
  // The star's -2 is a valid frequency, but as a speed it becomes 0.
  EXPECT_EQ(anim_path_speed(g, ACTOR, "x"), 0.0F);
}

TEST_F(AnimClocks, RebaseKeepsRunningClocksContinuous) {
  g.time = 0;
  // This reading starts the actor's clock at time 0. Without it the re-base would take the first
  // reading itself, at time 3, and find nothing elapsed.
  reference_anim_clock(g, ACTOR, 0);
  const std::tuple<FormId, std::uint8_t, std::string> running{ACTOR, 0, "walk"}, stopped{ACTOR, 0, "idle"};
  g.running_sequences = {running, stopped};
  g.sequence_clocks[running] = SequenceClock{1, 0, true};
  g.sequence_clocks[stopped] = SequenceClock{1, 0, false};
  g.anim_sequence_frequencies[{ACTOR, "walk"}] = 2;
  g.time = 3;
  anim_sequence_rebase(g, ACTOR);
  // 1 + 2 * (3 - 0) = 7, with the anchor moved to 3; the stopped clock keeps both its time and its
  // anchor.
  EXPECT_EQ(g.sequence_clocks[running], (SequenceClock{7, 3, true}));
  EXPECT_EQ(g.sequence_clocks[stopped], (SequenceClock{1, 0, false}));
  const auto before = g.sequence_clocks;
  // The next id has no running sequences, so the walk must not touch those of ACTOR.
  anim_sequence_rebase(g, ACTOR + 1);
  EXPECT_EQ(g.sequence_clocks, before);
}

TEST_F(AnimClocks, ArrayArguments) {
  using script::ScriptValue;
  const std::uint32_t id = script::new_array(
      g.arrays, script::ArrayKind::List,
      {{script::ArrayKey(0.0), ScriptValue::num(1)}, {script::ArrayKey(1.0), ScriptValue::str("x")}});
  // A number, a real array and an id that names no array; index 3 lies past the end. Only index 1
  // gives values.
  const std::vector<ScriptValue> args{ScriptValue::num(0), ScriptValue::array(id), ScriptValue::array(id + 100)};
  EXPECT_EQ(array_arg_values(args, 1, g.arrays), (std::vector<ScriptValue>{ScriptValue::num(1), ScriptValue::str("x")}));
  EXPECT_EQ(array_arg_values(args, 0, g.arrays), std::nullopt);
  EXPECT_EQ(array_arg_values(args, 2, g.arrays), std::nullopt);
  EXPECT_EQ(array_arg_values(args, 3, g.arrays), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
