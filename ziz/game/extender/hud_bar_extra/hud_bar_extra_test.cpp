// The commands of table entry 38, called by name through the dispatcher:
// NIF block interpolations, vertex queries, finish handlers and HUD-bar
// value sources.

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/hud_bar_extra/hud_bar_extra.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/ui/ops.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }

constexpr FormId ACTOR = 0x7100, OTHER = 0x7101, HANDLER = 0x7102, UDF = 0x7103;

// The fixture holds a data game with one HUDMainMenu root and a named calling mod. Tests send
// commands through call and then read the resulting entries, handlers and bindings straight from
// the HUD state.
struct Extras : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  Extras() {
    g.game.ui->roots.push_back(ui::add_tile(*g.game.ui, "menu", "HUDMainMenu", std::nullopt));
    g.game.calling_source.name = "a.esp";
  }
  // An empty receiver reaches the dispatcher as id 0 with the has-receiver flag false, which is
  // how a command called on nothing is tested. An answer that holds no script value comes back as
  // a marker string, so a comparison fails readably where std::get would throw.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = ACTOR) {
    const CommandResult result = call_function_by_name(g.game, CommandContext{}, name, on.has_value(),
                                                       on.value_or(0), args);
    const auto* v = std::get_if<ScriptValue>(&result.v);
    return v ? *v : s("<not a value>");
  }
  HudBarExtras& extras() { return menu_ui(g.game).hud_bar_extras; }
  HandlerList<BlockInterpolation>& entries() { return extras().block_interpolations; }
};

TEST(HudBarExtraNames, TwelveNames) { EXPECT_EQ(HUD_BAR_EXTRA_NAMES.size(), 12u); }

// An entry's identity is its receiver, kind, flag and block name regardless of case. A call that
// matches all four replaces the entry, and one that differs in a single part adds another.
TEST_F(Extras, InterpolationsReplaceTheirBlockWhateverItsCase) {
  g.game.time = 42;
  EXPECT_EQ(call("nifblockinterpolatescale", {s("Bip01 Head"), n(1), n(2), n(3), n(7.9)}), n(1));
  EXPECT_EQ(call("nifblockinterpolatescale", {s("bip01 head"), n(0.5), n(4), n(-3), n(-2)}), n(1));
  ASSERT_EQ(entries().size(), 1u);
  // This reference points into the list, so everything is read from it before the next call adds
  // an entry.
  const BlockInterpolation& e = entries()[0];
  EXPECT_EQ(e.block, "bip01 head");
  // Scale has one number, but it shares the three-part from and to of the other kinds, so 0.5
  // fills all three parts.
  EXPECT_EQ(e.from, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(e.to, (std::array<float, 3>{4, 4, 4}));
  // The second call passed a duration of -3 and a shape of -2; both are raised to 0 and the call
  // is still accepted.
  EXPECT_EQ(e.duration, 0);
  EXPECT_EQ(e.shape, 0);
  // The start is the game time at the moment of the call, set to 42 above.
  EXPECT_EQ(e.start_time, 42);
  // Another flag is another entry; a shape past 3 is 3.
  EXPECT_EQ(call("nifblockinterpolatescale", {s("Bip01 Head"), n(1), n(2), n(3), n(7.9), n(1)}), n(1));
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_TRUE(entries()[1].flag);
  EXPECT_EQ(entries()[1].shape, 3);
  // Translation skips index 9: its flag is at 10.
  EXPECT_EQ(call("nifblockinterpolatetranslation",
                 {s("Weapon"), n(1), n(2), n(3), n(4), n(5), n(6), n(2), n(1), n(1), n(0)}),
            n(1));
  // Index 9 holds 1 and index 10 holds 0, so a clear flag proves which of the two was read.
  EXPECT_FALSE(entries().back().flag);
  EXPECT_EQ(entries().back().kind, 2);
  EXPECT_EQ(entries().back().from, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(call("nifblockinterpolaterotation", {s("Weapon"), n(1), n(2), n(3), n(4), n(5), n(6), n(2), n(1), n(1)}),
            n(1));
  // Rotation does take its flag from index 9, the slot that translation passes over.
  EXPECT_TRUE(entries().back().flag);
  // Without a name or a receiver nothing is made.
  EXPECT_EQ(call("nifblockinterpolatescale", {s(""), n(1)}), n(0));
  EXPECT_EQ(call("nifblockinterpolatescale", {s("Head"), n(1)}, std::nullopt), n(0));
  // Two scales, one translation and one rotation remain. The two Weapon entries live side by side
  // because their kinds differ, and the refused calls added nothing.
  EXPECT_EQ(entries().size(), 4u);
}

// A mod that animates many blocks pays for each interpolation once: a new
// one finds its twin and a query finds the reference's entries without a
// walk of every entry made, and the list stops at the handler lists' limit.
TEST_F(Extras, ManyBlocksCostLinearTimeAndStopAtTheLimit) {
  // Processor time is measured in place of wall time, so other work on the machine does not use up
  // the five seconds.
  const auto started = ziz::testing::process_cpu_time();
  for (int i = 0; i < 20000; ++i)
    ASSERT_EQ(call("nifblockinterpolatescale", {s("Block" + std::to_string(i)), n(1), n(2)}), n(1));
  // OTHER owns no entry yet. If each of these queries walked the whole list, they would make
  // 20,000 times 20,000, or 400 million, comparisons.
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(call("isnifblockinterpolated", {s("Block0")}, OTHER), n(0));
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(5));
  EXPECT_EQ(entries().size(), 20000u);
  // One entry is removed from the middle, and its neighbour must still be found afterwards, so the
  // lookup has to stay right after a removal.
  EXPECT_EQ(call("nifblockinterpolatestop", {s("block7")}), n(1));
  EXPECT_EQ(call("isnifblockinterpolated", {s("BLOCK7")}), n(0));
  EXPECT_EQ(call("isnifblockinterpolated", {s("BLOCK8")}), n(1));
  // The current size goes into each name to keep it new. A repeated name would replace its twin,
  // the size would stop growing and the loop would never end.
  while (!entries().full())
    call("nifblockinterpolatescale", {s("More" + std::to_string(entries().size())), n(1), n(2)}, OTHER);
  // A new entry in a full list is refused with 0, the same answer as for a missing name or
  // receiver.
  EXPECT_EQ(call("nifblockinterpolatescale", {s("OneMore"), n(1), n(2)}, OTHER), n(0));
  // A twin still replaces itself in a full list.
  EXPECT_EQ(call("nifblockinterpolatescale", {s("block8"), n(3), n(4)}), n(1));
  EXPECT_EQ(entries().size(), HANDLER_LIST_LIMIT);
}

// A last argument of 1, at index 6 for scale and index 11 for translation, takes the starting
// value from the block's present state in place of the one passed.
TEST_F(Extras, StartFromTheBlocksCurrentValue) {
  NifBlock head;
  head.name = "Bip01 Head";
  head.translation = {7, 8, 9};
  head.scale = 2.5f;
  g.game.nif_blocks.models[{ACTOR, 0}] = {head};
  call("nifblockinterpolatescale", {s("bip01 head"), n(1), n(2), n(1), n(0), n(0), n(1)});
  call("nifblockinterpolatetranslation",
       {s("Bip01 Head"), n(1), n(1), n(1), n(0), n(0), n(0), n(1), n(0), n(0), n(0), n(1)});
  call("nifblockinterpolatetranslation",
       {s("Missing"), n(1), n(1), n(1), n(0), n(0), n(0), n(1), n(0), n(0), n(0), n(1)});
  ASSERT_EQ(entries().size(), 3u);
  // The call passed 1 as its start, but the block's own scale of 2.5 wins.
  EXPECT_EQ(entries()[0].from, (std::array<float, 3>{2.5f, 2.5f, 2.5f}));
  EXPECT_EQ(entries()[1].from, (std::array<float, 3>{7, 8, 9}));
  // No model has a block called Missing, so the passed start of 1, 1, 1 is kept and the entry is
  // still made.
  EXPECT_EQ(entries()[2].from, (std::array<float, 3>{1, 1, 1}));
}

TEST_F(Extras, QueriesStopsAndTraits) {
  // Entries 0 and 1 differ only in their flag, and entry 2 is of another kind. The filters below
  // are told apart by which of the three they reach.
  call("nifblockinterpolatescale", {s("Head"), n(1), n(2), n(1)});
  call("nifblockinterpolatescale", {s("Head"), n(1), n(2), n(1), n(0), n(1)});
  call("nifblockinterpolaterotation", {s("Arm"), n(0), n(0), n(0), n(1), n(1), n(1), n(1), n(0), n(0)});
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double want;
  };
  // After the block name come an optional kind and an optional flag. Stopping answers -1 when the
  // receiver has entries but none for that block, and 0 when it has no entries at all.
  const Case cases[] = {
      {"isnifblockinterpolated", {s("HEAD")}, ACTOR, 1},
      {"isnifblockinterpolated", {s("head"), n(0), n(1)}, ACTOR, 1},
      {"isnifblockinterpolated", {s("head"), n(1)}, ACTOR, 0},
      {"isnifblockinterpolated", {s("head"), n(0.5)}, ACTOR, 0},  // a fraction matches no kind
      {"isnifblockinterpolated", {s("head"), n(-1)}, ACTOR, 1},   // negative: any kind
      {"isnifblockinterpolated", {s("head")}, OTHER, 0},
      {"isnifblockinterpolated", {s("head")}, std::nullopt, 0},
      {"nifblockinterpolatestop", {s("Leg")}, ACTOR, -1},
      {"nifblockinterpolatestop", {s("Head")}, OTHER, 0},
      {"nifblockinterpolatesettrait", {n(1), n(1)}, ACTOR, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args, c.on), n(c.want)) << c.name;
  // The cases share one game and run in order; none of them may remove an entry or, as the next
  // check shows, hold one. The trait call with a first argument of 1 therefore changes nothing.
  EXPECT_EQ(entries().size(), 3u);
  for (const auto& e : entries()) EXPECT_FALSE(e.held);
  // With a block name and no flag filter only flag-clear entries are held.
  EXPECT_EQ(call("nifblockinterpolatesettrait", {n(0), n(1), s("head")}), n(0));
  EXPECT_TRUE(entries()[0].held);
  EXPECT_FALSE(entries()[1].held);
  // Without a block name every entry of the receiver.
  EXPECT_EQ(call("nifblockinterpolatesettrait", {n(0), n(1)}), n(0));
  for (const auto& e : entries()) EXPECT_TRUE(e.held);
  // Kind 0 with flag 1 matches only the second Head entry, so the unflagged Head and the Arm stay.
  EXPECT_EQ(call("nifblockinterpolatestop", {s("head"), n(0), n(1)}), n(1));
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_FALSE(entries()[0].flag);
}

TEST_F(Extras, VertexQueries) {
  // The list is keyed by the lower-case name, while the query below asks for Shell, so the command
  // must fold case before the lookup.
  g.game.nif_blocks.vertex_lists[{ACTOR, "shell"}] = {{1, 2, 3}, {4, 5, 6}};
  NifBlock known;
  known.name = "Known";
  g.game.nif_blocks.models[{OTHER, 0}] = {known};
  EXPECT_EQ(call("getnifblocknumverticles", {s("Shell")}), n(2));
  // A block that a model knows but that has no vertex list answers -2, while a wholly unknown
  // block answers -1.
  EXPECT_EQ(call("getnifblocknumverticles", {s("Known")}, OTHER), n(-2));
  EXPECT_EQ(call("getnifblocknumverticles", {s("Nothing")}), n(-1));
  EXPECT_EQ(call("getnifblocknumverticles", {s("Shell")}, std::nullopt), n(-1));

  // The answer is grouped by axis, not by vertex: three arrays, each with one number per vertex.
  // For (1, 2, 3) and (4, 5, 6) the second array is 2, 5.
  const ScriptValue axes = call("nifblockgetverticles", {s("shell")});
  ASSERT_TRUE(axes.is_array());
  const script::ArrayEntry* top = script::array_get(g.game.arrays, axes.as_array()->id);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->entries.size(), 3u);
  const script::ArrayEntry* ys = script::array_get(g.game.arrays, top->entries[1].second.as_array()->id);
  ASSERT_NE(ys, nullptr);
  ASSERT_EQ(ys->entries.size(), 2u);
  EXPECT_EQ(ys->entries[0].second, n(2));
  EXPECT_EQ(ys->entries[1].second, n(5));
  // An unknown block still gives an array that exists in the store, only with no entries.
  const ScriptValue none = call("nifblockgetverticles", {s("Nothing")});
  ASSERT_TRUE(none.is_array());
  ASSERT_NE(script::array_get(g.game.arrays, none.as_array()->id), nullptr);
  EXPECT_TRUE(script::array_get(g.game.arrays, none.as_array()->id)->entries.empty());
}

TEST_F(Extras, FinishHandlersListedOnceAndRemovedByKind) {
  EXPECT_EQ(call("setsuponinterpolatefinishevent", {r(HANDLER)}), n(0));
  EXPECT_EQ(call("setsuponinterpolatefinishevent", {r(HANDLER), n(1)}), n(0));
  EXPECT_EQ(call("setsuponinterpolatefinishevent", {r(0)}), n(0));
  auto& handlers = extras().interpolation_finish_handlers;
  ASSERT_EQ(handlers.size(), 1u);
  // The second registration added no entry but its flag took effect; the null reference before
  // this check was ignored.
  EXPECT_TRUE(handlers[0].flag);
  // These two are put in directly so that the list holds a number and a string that look alike.
  // Removing the number 5 must leave the string.
  handlers.push_back(FinishHandler{n(5), false});
  handlers.push_back(FinishHandler{s("5"), false});
  EXPECT_EQ(call("removesuponinterpolatefinishevent", {n(5)}), n(0));
  ASSERT_EQ(handlers.size(), 2u);
  EXPECT_EQ(handlers[1].handler, s("5"));
  // The handler is stored with its flag set, yet naming it without a flag is enough to remove it.
  EXPECT_EQ(call("removesuponinterpolatefinishevent", {r(HANDLER)}), n(0));
  EXPECT_EQ(handlers.size(), 1u);
}

TEST_F(Extras, BarValueSourcesReplaceEachOther) {
  ASSERT_EQ(call("hudbarcreate", {s("Health"), n(0), n(0), n(0)}), n(1));
  // One binding exists, at index 0. Scripts name bindings by negative numbers, so -1 means index 0
  // and -2 would mean index 1, which is out of range.
  g.game.var_bindings.resize(1);
  g.game.time = 9;
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    double want;
  };
  const Case cases[] = {
      {"hudbarsetvalueudf", {s("Health"), r(UDF), n(1), r(OTHER)}, 1},
      {"hudbarsetvalueudf", {s("Health"), r(UDF)}, 1},
      {"hudbarsetvalueudf", {s("Nobody"), r(UDF)}, -1},
      {"hudbarsetvalueudf", {s("Health"), r(0)}, -1},
      {"hudbarsetvaluescriptvar", {s("Health"), n(-0.5)}, -1},
      {"hudbarsetvaluescriptvar", {s("Health"), n(0)}, -1},
      {"hudbarsetvaluescriptvar", {s("Health"), n(-2)}, -1},  // no second binding
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args), n(c.want)) << c.name;
  auto& bindings = extras().bar_value_bindings;
  ASSERT_EQ(bindings.size(), 1u);
  // The second accepted call replaced the first one whole: neither its flag nor its OTHER argument
  // is left, and the refused calls after it changed nothing.
  EXPECT_EQ(std::get<BarFunctionSource>(bindings[0].source), (BarFunctionSource{UDF, std::nullopt}));
  EXPECT_FALSE(bindings[0].flag);
  EXPECT_EQ(call("hudbarsetvaluescriptvar", {s("Health"), n(-1), n(1)}), n(1));
  // A bar has one source of either sort, so the variable takes the function's place and the count
  // stays at 1.
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(std::get<BarVariableSource>(bindings[0].source).binding, 0u);
  EXPECT_TRUE(bindings[0].flag);
  EXPECT_EQ(bindings[0].time, 9);
}

}  // namespace
}  // namespace ziz::game
