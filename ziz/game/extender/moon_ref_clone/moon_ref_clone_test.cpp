/*
 * Calls the commands by name on a fixture game and checks both the answers and the Game fields
 * they change. Time and ticks are set by hand, and moon_fade_step is called directly, so the
 * moments at which a fade switches and ends are exact. Each test gets a new fixture from
 * GoogleTest, but within a test the steps build on the state left by earlier ones, so their order
 * matters.
 */
#include "ziz/game/extender/moon_ref_clone/moon_ref_clone.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

struct MoonGame : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  // Leaving `on` empty makes a call without a receiver, which is different from a receiver that
  // does not resolve.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
};

TEST_F(MoonGame, MoonSettingsAndFades) {
  Game& game = g.game;
  EXPECT_EQ(run("setmoonscale", {ScriptValue::num(1.5)}), num(0));
  EXPECT_EQ(game.moon_scale, 1.5);
  // Neither value is stored as a scale; each clears the 1.5 set before or leaves it cleared.
  for (double bad : {0.0, -2.0}) {
    run("setmoonscale", {ScriptValue::num(bad)});
    EXPECT_EQ(game.moon_scale, std::nullopt);
  }
  run("setmoongrowth");
  EXPECT_EQ(game.moon_growth, (GameExtender::MoonGrowth{1, 1, 1, 0}));
  // The string in second place falls back to 1 while its neighbours are taken as given.
  run("setmoongrowth", {ScriptValue::num(2), ScriptValue::str("x"), ScriptValue::num(3), ScriptValue::num(4)});
  EXPECT_EQ(game.moon_growth, (GameExtender::MoonGrowth{2, 1, 3, 4}));
  // NaN counts as nonzero when read as a flag, hence the true below.
  run("setmoonshadowmult", {ScriptValue::num(0.25), ScriptValue::num(NAN)});
  EXPECT_EQ(game.moon_shadow, (GameExtender::MoonShadow{0.25, true}));
  game.moon_angle = 42;
  EXPECT_EQ(run("getmoonangle"), num(42));

  EXPECT_EQ(run("getmoondoomstate"), num(0));
  run("setmoondoomset", {ScriptValue::num(1)});
  EXPECT_EQ(run("getmoondoomstate"), num(1));
  // Doom-set is still on from the step before, so the 2 shows that doom takes precedence.
  run("setmoondoom", {ScriptValue::num(1)});
  EXPECT_EQ(run("getmoondoomstate"), num(2));
  run("setmoonfull", {ScriptValue::num(1)});
  EXPECT_TRUE(game.moon_full);

  // A fade of no length applies its targets at once and ends.
  EXPECT_EQ(run("setmoonfade", {ScriptValue::num(0), ScriptValue::num(1), ScriptValue::num(0), ScriptValue::num(1)}),
            num(0));
  EXPECT_EQ(game.moon_fade, std::nullopt);
  EXPECT_TRUE(game.moon_doom_set);
  // Doom was on before the fade, so this shows that a fade also turns flags off, and the state
  // drops from 2 to 1.
  EXPECT_FALSE(game.moon_doom);
  EXPECT_TRUE(game.moon_full);
  EXPECT_EQ(run("getmoondoomstate"), num(1));

  // A fade that takes time waits; a second one changes nothing.
  game.time = 100;
  // The targets are the opposite of all three present flags, so each change can be seen.
  run("setmoonfade", {ScriptValue::num(5), ScriptValue::num(0), ScriptValue::num(1), ScriptValue::num(0)});
  ASSERT_TRUE(game.moon_fade);
  const GameExtender::MoonFade first = *game.moon_fade;
  EXPECT_EQ(first, (GameExtender::MoonFade{100, 5, false, true, false, false}));
  run("setmoonfade", {ScriptValue::num(0), ScriptValue::num(1), ScriptValue::num(1), ScriptValue::num(1)});
  EXPECT_EQ(game.moon_fade, first);
  // Doom-set is still on because the first fade has not reached its half; the rejected call had no
  // effect, although its length of 0 would have applied at once.
  EXPECT_TRUE(game.moon_doom_set);
  // Half of 5 is 2.5, so 102.5 is the earliest time at which the targets apply; the fade itself
  // stays until its end.
  game.time = 102.5;
  moon_fade_step(game);
  EXPECT_TRUE(game.moon_fade && game.moon_fade->switched);
  EXPECT_TRUE(game.moon_doom);
  EXPECT_FALSE(game.moon_full);
  // The elapsed 5 equals the duration and no longer falls short of it, so the fade ends at exactly
  // 105.
  game.time = 105;
  moon_fade_step(game);
  EXPECT_EQ(game.moon_fade, std::nullopt);
}

TEST_F(MoonGame, ConsoleTimerAndFixedAnswers) {
  Game& game = g.game;
  // With the tick at 40, the default delay of 2 gives 42 and a negative delay gives 40 itself.
  game.tick = 40;
  EXPECT_EQ(run("armqueuedconsolecommand"), num(1));
  EXPECT_EQ(game.queued_console_command_at, 42u);
  run("armqueuedconsolecommand", {ScriptValue::num(-3)});
  EXPECT_EQ(game.queued_console_command_at, 40u);
  run("armqueuedconsolecommand", {ScriptValue::num(7.9)});
  EXPECT_EQ(game.queued_console_command_at, 47u);
  // The delay saturates at the largest 64-bit value, and adding 40 would overflow, so the tick is
  // held at the maximum.
  run("armqueuedconsolecommand", {ScriptValue::num(1e30)});
  EXPECT_EQ(game.queued_console_command_at, std::numeric_limits<std::uint64_t>::max());

  struct Case {
    const char* name;
    CommandResult answer;
  };
  const Case fixed[] = {{"isrefmidclone", num(0)},     {"getrefclonequeuecount", num(0)},
                        {"getstoredclip", num(-1)},    {"getstoredammorounds", num(-1)},
                        {"getstoredammotype", ref(0)}, {"getstoredammoform", ref(0)}};
  // An argument and a receiver are passed to show that neither alters the fixed answers.
  for (const Case& c : fixed) EXPECT_EQ(run(c.name, {ScriptValue::num(1)}, ROCK_REF), c.answer) << c.name;
}

TEST_F(MoonGame, QueuedAndDeferredThreeDWork) {
  Game& game = g.game;
  // This and the next two calls cover the receivers that are refused: the player, none at all, and
  // an unresolvable id.
  EXPECT_EQ(run("queueref3d", {}, PLAYER_REF), num(0));
  EXPECT_EQ(run("queueref3d"), num(0));
  EXPECT_EQ(run("queueref3d", {}, 0x7FFFFFF0), num(0));  // resolves to nothing
  EXPECT_EQ(run("queueref3d", {}, ROCK_REF), num(1));
  EXPECT_EQ(run("queueref3d", {}, ROCK_REF), num(1));
  EXPECT_EQ(game.queued_3d_refs, std::vector<FormId>{ROCK_REF});
  // The oldest entry gives way to the 1025th.
  game.queued_3d_refs.clear();
  // Filled directly, as these ids only take up room and need not resolve. They begin at 0x50000,
  // so 0x50001 at the front proves that one entry was dropped.
  for (FormId i = 0; i < QUEUED_3D_REFS_CAP; ++i) game.queued_3d_refs.push_back(0x50000 + i);
  EXPECT_EQ(run("queueref3d", {}, CHEST_REF), num(1));
  EXPECT_EQ(game.queued_3d_refs.size(), QUEUED_3D_REFS_CAP);
  EXPECT_EQ(game.queued_3d_refs.front(), 0x50001u);
  EXPECT_EQ(game.queued_3d_refs.back(), CHEST_REF);

  EXPECT_EQ(run("deferrefupdate3d", {ScriptValue::num(1)}, ROCK_REF), num(1));
  EXPECT_EQ(run("deferrefupdate3d", {}, CHEST_REF), num(1));
  EXPECT_EQ(run("deferrefupdate3d", {ScriptValue::num(0)}, ROCK_REF), num(1));  // moves to the end
  // The rock was added first with true; it now comes after the chest with false, so both its place
  // and its flag were renewed.
  EXPECT_EQ(game.deferred_3d_updates, (std::vector<std::pair<FormId, bool>>{{CHEST_REF, false}, {ROCK_REF, false}}));
  // Counting starts at 2 because two entries are already there, which brings the list to exactly
  // 4096.
  for (FormId i = 2; i < DEFERRED_3D_UPDATES_CAP; ++i) game.deferred_3d_updates.emplace_back(0x50000 + i, false);
  EXPECT_EQ(run("deferrefupdate3d", {}, PISTOL_REF), num(0));  // full
  EXPECT_EQ(run("deferrefupdate3d", {ScriptValue::num(1)}, ROCK_REF), num(1));  // already there
  EXPECT_EQ(game.deferred_3d_updates.back(), (std::pair<FormId, bool>{ROCK_REF, true}));
  EXPECT_EQ(game.deferred_3d_updates.size(), DEFERRED_3D_UPDATES_CAP);
}

// Detaching a reference's 3D drops the block edits of its models, in every
// view, and no other reference's.
TEST_F(MoonGame, DetachingThreeDDropsTheReferencesEditedModels) {
  Game& game = g.game;
  NifBlock root;
  root.name = "Root";
  // The rock gets two models under different second keys and the chest one, so that a detach which
  // missed a view would show in the final count.
  for (const NifModelKey& key : {NifModelKey{ROCK_REF, 0}, NifModelKey{ROCK_REF, 1}, NifModelKey{CHEST_REF, 0}})
    game.nif_blocks.models[key] = NifBlockList{root};
  const auto has_root = [&](FormId reference) {
    return run("modelhasblock", {ScriptValue::ref(reference), ScriptValue::str("Root")});
  };
  ASSERT_EQ(has_root(ROCK_REF), num(1));
  // The player is refused, and the calls after it show that the rock's models are still there to
  // be dropped.
  EXPECT_EQ(run("detachref3d", {}, PLAYER_REF), num(0));
  EXPECT_EQ(run("detachref3d", {}, ROCK_REF), num(1));
  EXPECT_EQ(has_root(ROCK_REF), num(0));
  EXPECT_EQ(has_root(CHEST_REF), num(1));
  EXPECT_EQ(game.nif_blocks.models.size(), 1u);
}

TEST_F(MoonGame, StampsCompareTheModelPathInLowerCase) {
  Game& game = g.game;
  EXPECT_EQ(run("stampref", {}, ROCK_REF), num(0));  // no model yet
  // The path is set on the base form, while the commands are called on the reference, so the
  // lookup has to go through the base.
  set_form_field(game.field_edits, ROCK, "MODL/", ScriptValue::str("Rocks\\Big.NIF"));
  // Without a stamp the hard form answers 1, and the next line checks that it left none behind.
  EXPECT_EQ(run("queuerefclonehard", {}, ROCK_REF), num(1));
  EXPECT_FALSE(game.ref_stamps.contains(ROCK_REF));
  EXPECT_EQ(run("stampref", {}, ROCK_REF), num(1));
  EXPECT_EQ(game.ref_stamps.at(ROCK_REF), "rocks\\big.nif");
  EXPECT_EQ(run("queuerefclone", {}, ROCK_REF), num(0));
  // Differs from the stamped path in letter case alone, so it must count as unchanged.
  set_form_field(game.field_edits, ROCK, "MODL/", ScriptValue::str("rocks\\BIG.nif"));
  EXPECT_EQ(run("queuerefclonehard", {}, ROCK_REF), num(0));
  set_form_field(game.field_edits, ROCK, "MODL/", ScriptValue::str("rocks\\small.nif"));
  // Both forms report the change, and neither replaces the stamp, as the check after them shows.
  EXPECT_EQ(run("queuerefclone", {}, ROCK_REF), num(1));
  EXPECT_EQ(run("queuerefclonehard", {}, ROCK_REF), num(1));
  EXPECT_EQ(game.ref_stamps.at(ROCK_REF), "rocks\\big.nif");  // kept as stamped

  game.ref_stamps.clear();
  EXPECT_EQ(run("queuerefclone", {}, ROCK_REF), num(0));  // stamps it now
  EXPECT_EQ(game.ref_stamps.at(ROCK_REF), "rocks\\small.nif");
  // Gives clearrefstamps a deferred update to remove along with the stamps.
  game.deferred_3d_updates.emplace_back(ROCK_REF, true);
  EXPECT_EQ(run("clearrefstamps"), num(1));
  EXPECT_TRUE(game.ref_stamps.empty());
  EXPECT_TRUE(game.deferred_3d_updates.empty());
}

}  // namespace
}  // namespace ziz::game
