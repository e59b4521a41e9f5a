/*
 * Runs the module's commands by name through the general dispatcher and checks the game state and
 * log notes they leave behind. Each test starts with a fresh game holding a few typed forms and a
 * sink that captures the log. Most calls go through run, which also demands the answer 0; call is
 * for answers that matter themselves. Reading the notes empties the sink, so each check sees what
 * was logged since the last one.
 */
#include "ziz/game/extender/nvse_ttw/nvse_ttw_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// ACTOR gets no record type below; it serves as a receiver and as the key of a suspended block.
constexpr FormId PILE = 0x00D30001, OTHER_PILE = 0x00D30002, ROCK = 0x00D30003, LIST = 0x00D30004,
                 TERMINAL = 0x00D30005, ACTOR = 0x00D30006;

testing::DataParts ttw_parts() {
  testing::DataParts p;
  p.set_type(PILE, "ACTI");
  p.set_type(OTHER_PILE, "ACTI");
  p.set_type(ROCK, "STAT");
  p.set_type(LIST, "FLST");
  p.set_type(TERMINAL, "TERM");
  return p;
}

struct TtwGame : ::testing::Test {
  testing::DataGame g{ttw_parts()};
  ziz::testing::CapturingSink sink;
  void run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    EXPECT_EQ(call(name, std::move(args), on), CommandResult{ScriptValue::num(0)}) << name;
  }
  // The dispatcher takes the receiver as a flag and an id, so a missing one is passed as false
  // with id 0.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // The sink is cleared after reading; a test that skips a call to this finds the older notes in
  // its next one.
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (const auto& e : sink.events("ziz_game::nvse_ttw", log::Level::info)) out.push_back(e.message);
    sink.clear();
    return out;
  }
  DataModuleState& state() { return data_modules_state(g.game); }
};

TEST_F(TtwGame, ScriptWaitOnlyAtTheBlocksOwnDepth) {
  run("scriptwait", {n(500)});
  EXPECT_EQ(g.game.pending_wait, std::nullopt);
  EXPECT_EQ(notes(), std::vector<std::string>{"ScriptWait outside a script's block does not wait"});
  // The block's depth is 2 and the current one 3, so the wait must be refused until handler_depth
  // comes back to 2.
  g.game.running_block = 2;
  g.game.handler_depth = 3;  // a function called from inside the block
  run("scriptwait", {n(500)});
  EXPECT_EQ(g.game.pending_wait, std::nullopt);
  EXPECT_EQ(notes().size(), 1u);
  g.game.handler_depth = 2;
  // One case each for a dropped fraction, a negative held at 0 and a value held at the 32-bit
  // maximum.
  for (auto [wait, kept] : {std::pair{500.7, 500u}, {-3.0, 0u}, {1e12, 4294967295u}}) {
    run("scriptwait", {n(wait)});
    EXPECT_EQ(g.game.pending_wait, kept) << wait;
  }
  // A text argument must replace the 4294967295 left by the loop with 0, not leave it standing.
  run("scriptwait", {s("x")});
  EXPECT_EQ(g.game.pending_wait, 0u);
  EXPECT_TRUE(notes().empty());
}

TEST_F(TtwGame, WaitingScriptsByTheirKey) {
  g.game.suspended_blocks.insert_or_assign(InstanceOwner::ref(ACTOR), SuspendedBlock{});
  EXPECT_EQ(call("isscriptwaiting", {}, ACTOR), CommandResult{n(1)});
  EXPECT_EQ(call("isscriptwaiting", {r_(ACTOR)}), CommandResult{n(0)});  // a function frame's key
  EXPECT_EQ(call("isscriptwaiting"), CommandResult{n(0)});
  // A reference as argument means a function's frame, so the actor's suspended block must survive
  // this and go only with the receiver form below.
  run("stopscriptwaiting", {r_(ACTOR)});
  EXPECT_EQ(call("isscriptwaiting", {}, ACTOR), CommandResult{n(1)});
  run("stopscriptwaiting", {}, ACTOR);
  EXPECT_EQ(call("isscriptwaiting", {}, ACTOR), CommandResult{n(0)});
}

TEST_F(TtwGame, MusicStatesMarkersModelsAndStats) {
  // 0, 2.9 and NaN are accepted as 0, 2 and 0; 3, -1 and the text "1" are refused, which makes the
  // three notes.
  for (double state : {0.0, 2.9, 3.0, -1.0, std::nan("")}) run("setmusicstate", {n(state)});
  run("setmusicstate", {s("1")});
  EXPECT_EQ(state().music_state_requests, (std::vector<std::uint8_t>{0, 2, 0}));
  EXPECT_EQ(notes(), std::vector<std::string>(3, "SetMusicState: not 0, 1 or 2, nothing done"));

  // A clone of an activator is marked as the activator would be.
  const FormId pile_clone = std::get<ScriptValue>(call("tempcloneform", {r_(OTHER_PILE)}).v).as_ref()->id;
  // The list mixes an activator, a static and a clone, so one call shows that members are judged
  // one by one.
  form_list_mut(g.game, LIST) = {OTHER_PILE, ROCK, pile_clone};
  run("markactivatorashpile", {r_(LIST)});
  run("markactivatorashpile", {r_(ROCK)});
  EXPECT_EQ(state().ash_pile_activators, (std::set<FormId>{OTHER_PILE, pile_clone}));
  run("attachashpileex", {r_(PILE)}, ACTOR);
  EXPECT_EQ(notes(), std::vector<std::string>{"AttachAshPileEx on 0x00D30006: 0x00D30001 is not marked as an ash "
                                              "pile (MarkActivatorAshPile), no pile"});
  run("attachashpileex", {r_(PILE)});  // no actor: nothing, not even a note
  EXPECT_TRUE(notes().empty());

  form_list_mut(g.game, LIST) = {TERMINAL, ROCK};
  run("setterminaluimodel", {r_(LIST), s("Interface\\Term.nif")});
  EXPECT_EQ(state().terminal_ui_models, (std::map<FormId, std::string>{{TERMINAL, "Interface\\Term.nif"},
                                                                      {ROCK, "Interface\\Term.nif"}}));
  // The no-break space counts as white space too, so this path is blank and removes ROCK's model
  // while TERMINAL keeps its own.
  run("setterminaluimodel", {r_(ROCK), s(" \t\u00A0")});
  EXPECT_EQ(state().terminal_ui_models.size(), 1u);
  run("setterminaluimodel", {r_(TERMINAL)});
  EXPECT_TRUE(state().terminal_ui_models.empty());

  // Changing a stat before it is initialised must not create it.
  run("modextramiscstat", {s("Caps Found"), n(5)});
  EXPECT_FALSE(g.game.extra_misc_stats.contains("caps found"));
  run("initextramiscstat", {s("Caps Found")});
  run("modextramiscstat", {s("CAPS FOUND"), n(2.9)});
  run("modextramiscstat", {s("caps found"), n(-7.5)});
  run("initextramiscstat", {s("caps found")});
  // 2.9 counts as 2 and -7.5 as -7, which gives -5; the second initialisation must not put it back
  // to 0.
  EXPECT_EQ(g.game.extra_misc_stats.at("caps found"), -5);
}

// Music requests of a script that asks every frame stay bounded and end
// with the newest.
TEST_F(TtwGame, MusicRequestsKeepTheNewestOnly) {
  // The list is cut to 4,096 at requests 8,192, 12,288 and 16,384, so 7,712 remain after 20,000.
  // The last three values of i % 3 are 2, 0 and 1.
  for (int i = 0; i < 20000; ++i) run("setmusicstate", {n(i % 3)});
  const auto& requests = state().music_state_requests;
  EXPECT_GE(requests.size(), 4096u);
  EXPECT_LT(requests.size(), 8192u);
  EXPECT_EQ(std::vector<std::uint8_t>(requests.end() - 3, requests.end()), (std::vector<std::uint8_t>{2, 0, 1}));
}

TEST_F(TtwGame, EatenMarkOfTheCallingActor) {
  run("donnerreedkuruparty", {n(1)}, ACTOR);
  EXPECT_TRUE(actor_entry(g.game, ACTOR)->eaten);
  run("theotherotherwhitemeat", {}, ACTOR);
  EXPECT_FALSE(actor_entry(g.game, ACTOR)->eaten);
  // NaN is not equal to 0 and therefore sets the mark.
  run("theotherotherwhitemeat", {n(std::nan(""))}, ACTOR);
  EXPECT_TRUE(actor_entry(g.game, ACTOR)->eaten);
  // Without a receiver the command must not fall back on the player or create an entry for it.
  run("donnerreedkuruparty", {n(1)});
  EXPECT_EQ(actor_entry(g.game, PLAYER_REF), nullptr);
  // One letter too many must not match, so the name is compared whole and not by its beginning.
  EXPECT_EQ(call("donnerreedkurupartyx"), CommandResult{CommandResult::NotMine{}});
  EXPECT_EQ(NVSE_TTW_NAMES.size(), 11u);
}

}  // namespace
}  // namespace ziz::game
