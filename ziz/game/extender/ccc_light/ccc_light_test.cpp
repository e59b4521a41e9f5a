/*
 * Runs the module's commands by name through call_function_by_name, so the dispatch is tested
 * along with the handlers, and checks both the answer and the state left in the game. The
 * Companions fixture gives each test a fresh game, with call() to run a command and live() to
 * reach a reference's state. The reputation test builds its own game because its factions must be
 * in the data beforehand. Within a test the steps share one game and depend on their order.
 */
#include "ziz/game/extender/ccc_light/ccc_light.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER_REF;

// num, ref and str wrap a value as a command's expected answer, while n, r and s make the bare
// values passed as arguments.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// LAMP and LANTERN are two different lights, so a replaced light shows in the block's name:
// PtLight 0x1F against PtLight 0x7F10.
constexpr FormId LIST = 0x7F00, EMPTY_LIST = 0x7F01, FACTION = 0x7F02, LAMP = 0x1F, LANTERN = 0x7F10;

// Gives the ids their record types, which the commands check: attachlight refuses a form that is
// not LIGH, and listtoarray one that is not a form list.
testing::ActorParts parts() {
  testing::ActorParts p;
  p.set_type(LIST, "FLST");
  p.set_type(EMPTY_LIST, "FLST");
  p.set_type(FACTION, "FACT");
  p.set_type(LAMP, "LIGH");
  p.set_type(LANTERN, "LIGH");
  for (FormId cell : {sample::CELL, sample::CELL_WEST, sample::INTERIOR}) p.set_type(cell, "CELL");
  p.set_type(sample::WORLDSPACE, "WRLD");
  return p;
}

struct Companions : ::testing::Test {
  // Must stay ahead of the reference below, which binds to a part of it; members are initialised
  // in the order they are declared.
  testing::DataGame g{parts()};
  Game& game = g.game;

  // Leaving out the last argument makes a call without a receiver, which is a different thing from
  // a receiver with id 0.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  sim::RefState& live(FormId id) {
    sim::SimResult<sim::RefState*> r = sim::ref_mut(game.sim, id);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a reference.
    EXPECT_TRUE(r);
    return **r;
  }
};

TEST_F(Companions, TheModuleTakesItsNamesAndSeventeenOnlyAnswer) {
  // Seventeen names that only answer and sixteen that do work.
  EXPECT_EQ(CCC_LIGHT_NAMES.size(), 33u);
  // Each is a near miss, one letter short of or beyond a real name, so a lookup that matched only
  // a prefix would be caught.
  for (std::string_view other : {"cccsm", "cccsmss", "listtoarrays", "getcenterpo"})
    EXPECT_TRUE(not_mine(ccc_light_commands(game, DispatchCall{{}, other, false, 0, std::nullopt, {}}))) << other;
  std::size_t idle = 0;
  for (std::string_view name : CCC_LIGHT_NAMES) {
    // Takes the first seventeen names, so it holds only while the command table lists the idle
    // ones first.
    if (idle++ >= 17) break;
    const CommandResult answer = name == "cccsavedform" ? ref(0) : num(0);
    // Once with arguments and a receiver and once bare, since neither may change the answer.
    EXPECT_EQ(call(name, {n(1), s("x")}, SETTLER_REF), answer) << name;
    EXPECT_EQ(call(name), answer) << name;
  }
  EXPECT_EQ(command_entry_of("cccsms"), 10);
}

TEST_F(Companions, TeammateAmmunitionAndTheConditionPenalty) {
  // The steps run in order on one actor. The call without arguments sits between two that switch
  // on, which shows that it switches off and does not just leave the setting alone. NaN is not
  // finite and also counts as off.
  const std::pair<std::vector<ScriptValue>, double> steps[] = {
      {{n(0)}, 0}, {{n(1)}, 1}, {{}, 0}, {{n(1)}, 1}, {{n(std::numeric_limits<double>::quiet_NaN())}, 0}};
  // Before any script has set it, a teammate uses ammunition.
  EXPECT_EQ(call("getteammateusingammo", {}, SETTLER_REF), num(1));
  for (const auto& [args, after] : steps) {
    EXPECT_EQ(call("setteammateusingammo", args, SETTLER_REF), num(0));
    EXPECT_EQ(call("getteammateusingammo", {}, SETTLER_REF), num(after));
  }
  EXPECT_EQ(call("getteammateusingammo"), num(0));
  // The default is 0.67 held as a float, and widening it to double shows the rounding. 0.25 is
  // exact in binary and comes back unchanged.
  EXPECT_EQ(call("getconditiondamagepenalty"), num(0.6700000166893005));
  EXPECT_EQ(call("setconditiondamagepenalty", {n(0.25)}), num(0));
  EXPECT_EQ(call("getconditiondamagepenalty"), num(0.25));
}

// A reference's position text, read back after it moved away, puts it
// where it stood: the cell (or the worldspace's cell there) at the
// truncated x and y and one above the truncated z.
TEST_F(Companions, APositionTextBringsAReferenceBack) {
  // With the flag set, the text names the cell itself; the other case's cell has none and is named
  // by its worldspace.
  set_form_field(game.field_edits, sample::INTERIOR, "DATA/", n(1));  // the interior flag
  struct Case {
    FormId ref;
    std::array<float, 3> at;
    FormId cell;
  };
  // The first position is written as 10 -3 100 and the second as 12 20 -6. Truncation goes towards
  // zero, so -7.5 becomes -7 before the 1 is added.
  for (const Case c : {Case{sample::SAFE_REF, {10.7f, -3.2f, 99.9f}, sample::INTERIOR},
                       Case{sample::ROCK_REF, {12.9f, 20.5f, -7.5f}, sample::CELL}}) {
    sim::RefState& state = live(c.ref);
    state.cell = c.cell;
    state.pos = c.at;
    const CommandResult text = call("reftoposstr", {}, c.ref);
    const auto* v = std::get_if<ScriptValue>(&text.v);
    ASSERT_TRUE(v != nullptr && v->as_str() != nullptr);
    const std::string words = v->as_str()->text;
    const FormId place = c.cell == sample::INTERIOR ? sample::INTERIOR : sample::WORLDSPACE;
    EXPECT_EQ(words, fmt::format("0x{:X} {} {} {}", place, static_cast<int>(c.at[0]), static_cast<int>(c.at[1]),
                                 static_cast<int>(c.at[2]) + 1));

    // Sends the reference to another cell with a rotation other than zero, so the way back has to
    // change the cell and a lost rotation would show.
    ASSERT_TRUE(set_ref_placement(game, c.ref, sample::CELL_WEST, {500, 600, 700}, {0, 0, 1}));
    EXPECT_EQ(call("movetoposstr", {s(words)}, c.ref), num(1)) << words;
    const sim::RefState& back = live(c.ref);
    EXPECT_EQ(back.cell, c.cell) << words;
    EXPECT_EQ(back.pos, (std::array<float, 3>{std::trunc(c.at[0]), std::trunc(c.at[1]), std::trunc(c.at[2]) + 1}));
    EXPECT_EQ(back.rot, (std::array<float, 3>{0, 0, 1}));  // kept
  }
  // The id is hexadecimal with or without 0x, and a plus sign is allowed. All three coordinates
  // must be numbers, so a missing z or an x in its place fails, while words after the third are
  // ignored. 7F00 reads as an id, but a form list is no place to stand.
  const std::pair<const char*, double> texts[] = {
      {"2002 1 2", 0}, {"7F00 1 2 3", 0}, {"0x2002 1 2 3", 1}, {"zz 1 2 3", 0}, {"+2002 1.9 -2.9 x", 0},
      {" +2002  1.9\t-2.9 3 extra", 1},
  };
  for (const auto& [words, answer] : texts) EXPECT_EQ(call("movetoposstr", {s(words)}, sample::SAFE_REF), num(answer)) << words;
  // Left by the last text: 1.9 and -2.9 are truncated, and z is taken as written. The extra 1
  // belongs to writing a position, not to reading it.
  EXPECT_EQ(live(sample::SAFE_REF).pos, (std::array<float, 3>{1, -2, 3}));
  EXPECT_EQ(call("movetoposstr", {s("2002 1 2 3")}), num(0));
  EXPECT_EQ(call("reftoposstr"), str(""));
}

// The position text names an interior by the same flag test as every other
// cell command: a negative or even DATA value leaves an exterior cell in
// its worldspace.
TEST_F(Companions, APositionTextTakesTheCellsInteriorFlagAsTheOtherCommandsDo) {
  sim::RefState& state = live(sample::ROCK_REF);
  state.cell = sample::CELL;
  state.pos = {1, 2, 3};
  // 1 and 3 have the lowest bit set and mark an interior; 2 does not. -1 is refused although its
  // lowest bit is set as well. The last number is 2 to the power of 63, one more than a signed
  // 64-bit integer can hold.
  const std::pair<double, FormId> flags[] = {
      {1, sample::CELL}, {3, sample::CELL}, {2, sample::WORLDSPACE}, {-1, sample::WORLDSPACE},
      {std::numeric_limits<double>::quiet_NaN(), sample::WORLDSPACE}, {9223372036854775808.0, sample::WORLDSPACE}};
  for (const auto& [flag, place] : flags) {
    set_form_field(game.field_edits, sample::CELL, "DATA/", n(flag));
    EXPECT_EQ(call("reftoposstr", {}, sample::ROCK_REF), str(fmt::format("0x{:X} 1 2 4", place))) << flag;
  }
}

TEST_F(Companions, DistancesCentresAndLists) {
  // The two differ by 3, 4 and 12, so the ground distance is 5 and the height alone is 12, and no
  // mode can be mistaken for another.
  live(sample::ROCK_REF).pos = {0, 0, 10};
  live(sample::CHEST_REF).pos = {3, 4, -2};
  // A mode of 4.7 counts as 4. Mode 3 gives the ground distance, as no mode does, and without a
  // target the answer is 0.
  const std::pair<std::vector<ScriptValue>, double> distances[] = {
      {{r(sample::CHEST_REF)}, 5}, {{r(sample::CHEST_REF), n(4.7)}, 12}, {{r(sample::CHEST_REF), n(3)}, 5}, {{}, 0}};
  for (const auto& [args, answer] : distances) EXPECT_EQ(call("cccgetdistance", args, sample::ROCK_REF), num(answer));

  const std::optional<std::array<float, 3>> centre = reference_center(game, sample::ROCK_REF);
  ASSERT_TRUE(centre);
  // Letters may be in either case with blanks around them, and 120 and 89 are the codes of x and
  // Y. Anything else, and no argument at all, means z.
  const std::pair<std::vector<ScriptValue>, std::size_t> axes[] = {
      {{s("X")}, 0}, {{s(" y ")}, 1}, {{n(120)}, 0}, {{n(89)}, 1}, {{s("xy")}, 2}, {{n(5)}, 2}, {{}, 2}};
  for (const auto& [args, axis] : axes) EXPECT_EQ(call("getcenterpos", args, sample::ROCK_REF), num((*centre)[axis]));
  EXPECT_EQ(call("getcenterpos", {s("x")}), num(0));

  game.form_lists[LIST] = {sample::ROCK, sample::PISTOL};
  game.form_lists[EMPTY_LIST] = {};
  const CommandResult list = call("listtoarray", {r(LIST)});
  const auto* v = std::get_if<ScriptValue>(&list.v);
  ASSERT_TRUE(v != nullptr && v->as_array() != nullptr);
  const script::ArrayEntry* a = script::array_get(game.arrays, v->as_array()->id);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->entries.size(), 2u);
  // Checks the second entry, so the order of the list is shown to be kept.
  EXPECT_EQ(a->entries[1].second, r(sample::PISTOL));
  const CommandResult empty = call("listtoarray", {r(EMPTY_LIST)});
  // An empty list gets an array of its own; array 0 is kept for a form that is not a list, as on
  // the next line.
  EXPECT_NE(empty, CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(call("listtoarray", {r(FACTION)}), CommandResult{ScriptValue::array(0)});
}

TEST_F(Companions, FactionsHitsAndLocations) {
  EXPECT_EQ(call("cccinfaction", {r(FACTION)}, SETTLER_REF), num(0));
  actor_entry_mut(game, SETTLER_REF).factions[FACTION] = 2;
  EXPECT_EQ(call("cccinfaction", {r(FACTION)}, SETTLER_REF), num(1));
  // The faction is still listed for the actor, but a rank of -1 means it is no member.
  actor_entry_mut(game, SETTLER_REF).factions[FACTION] = -1;
  EXPECT_EQ(call("cccinfaction", {r(FACTION), n(1)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("cccinfaction", {}, SETTLER_REF), num(0));

  EXPECT_EQ(call("gethitnode", {}, SETTLER_REF), str("NULL"));
  EXPECT_EQ(call("gethitnode"), str("NULL"));
  EXPECT_EQ(call("ccclocationname"), str(""));
  // No faction of the settler's base has a reputation in this data, which gives an empty
  // reference.
  EXPECT_EQ(call("cccgetreputation", {}, SETTLER_REF), ref(0));

  // The actor may have no entry before it is touched, so null also counts as alive. After the kill
  // the entry has to exist.
  EXPECT_FALSE(actor_entry(game, SETTLER_REF) != nullptr && actor_entry(game, SETTLER_REF)->dead);
  EXPECT_EQ(call("killactoralt", {r(sample::RAIDER_REF)}, SETTLER_REF), num(0));
  EXPECT_TRUE(actor_entry(game, SETTLER_REF)->dead);
}

// The first faction of the base's list that names a reputation gives it;
// a faction without one is passed over.
TEST(CompanionReputation, FirstFactionWithAReputation) {
  constexpr FormId PLAIN_FACTION = 0x7F03, REPUTATION = 0x7F04, LATER_REPUTATION = 0x7F05, OTHER_FACTION = 0x7F06;
  testing::ActorParts p = parts();
  p.set_type(PLAIN_FACTION, "FACT");
  p.set_type(OTHER_FACTION, "FACT");
  p.set_type(REPUTATION, "REPU");
  // Goes into the parts and not the game, because the game is built from them further down.
  p.data.faction_reputations.insert_or_assign(FACTION, REPUTATION);
  p.data.faction_reputations.insert_or_assign(OTHER_FACTION, LATER_REPUTATION);
  // The plain faction comes first and has no reputation, so it is skipped. The next one gives
  // REPUTATION, and the last must not be reached although it has one too.
  p.data.actor_bases.at(testing::actors_sample::SETTLER).factions = {
      {PLAIN_FACTION, 0}, {FACTION, 1}, {OTHER_FACTION, 0}};
  testing::DataGame g{std::move(p)};
  auto call = [&](std::optional<FormId> on) {
    return call_function_by_name(g.game, CommandContext{}, "cccgetreputation", on.has_value(), on.value_or(0), {});
  };
  EXPECT_EQ(call(SETTLER_REF), ref(REPUTATION));
  EXPECT_EQ(call(sample::RAIDER_REF), ref(0));  // no faction of its names one
  EXPECT_EQ(call(std::nullopt), ref(0));
}

TEST_F(Companions, OneLightPerNodeAndARepeatReplacesIt) {
  NifBlock root;
  root.name = "Root";
  NifBlock head;
  head.name = "Bip01 Head";
  // The index of the parent block, so the head hangs from the root.
  head.parent = 0;
  game.nif_blocks.models[{SETTLER_REF, 0}] = {root, head};
  const auto names = [&] {
    std::vector<std::string> out;
    for (const NifBlock& b : game.nif_blocks.models.at({SETTLER_REF, 0})) out.push_back(b.name);
    return out;
  };
  using Names = std::vector<std::string>;
  // A reference to the live map, so each later check sees what the calls before it have done.
  const auto& lights = jip_state(game).attached_lights;
  EXPECT_EQ(call("attachlight", {s("Bip01 Head"), r(FACTION)}, SETTLER_REF), num(0));  // no light
  EXPECT_EQ(call("attachlight", {s("Bip01 Head"), r(LAMP), n(1), n(2), n(3)}), num(0));  // no receiver
  EXPECT_EQ(names(), (Names{"Root", "Bip01 Head"}));

  EXPECT_EQ(call("attachlight", {s("Bip01 Head"), r(LAMP), n(1), n(2), n(3)}, SETTLER_REF), num(1));
  EXPECT_EQ(names(), (Names{"Root", "Bip01 Head", "PtLight 0x1F"}));
  // The new block is the last in the model, and the three numbers after the light are its offset
  // from the node.
  EXPECT_EQ(game.nif_blocks.models.at({SETTLER_REF, 0}).back().translation, (std::array<float, 3>{1, 2, 3}));
  // A form that is not a light is refused before anything is removed, so the earlier lamp stays.
  EXPECT_EQ(call("attachlight", {s("Bip01 Head"), r(FACTION)}, SETTLER_REF), num(0));  // leaves the lamp
  EXPECT_EQ(lights.size(), 1u);
  // The capitals lead to the same key, so the lantern takes the lamp's place and does not join it.
  EXPECT_EQ(call("attachlight", {s("BIP01 HEAD"), r(LANTERN)}, SETTLER_REF), num(1));
  EXPECT_EQ(names(), (Names{"Root", "Bip01 Head", "PtLight 0x7F10"}));
  // A node the model lacks under the same key: the old light goes all the same.
  game.nif_blocks.models.at({SETTLER_REF, 0})[1].name = "Bip01 Neck";
  // The entry under this name is found and its light removed first; only then does the attach
  // fail, since the node now has another name.
  EXPECT_EQ(call("attachlight", {s("bip01 head"), r(LAMP)}, SETTLER_REF), num(0));
  EXPECT_EQ(names(), (Names{"Root", "Bip01 Neck"}));
  EXPECT_TRUE(lights.empty());

  EXPECT_EQ(call("attachlight", {s("Bip01 Neck"), r(LAMP)}, SETTLER_REF), num(1));
  EXPECT_EQ(call("removelight", {s("BIP01 NECK")}, SETTLER_REF), num(0));
  EXPECT_EQ(names(), (Names{"Root", "Bip01 Neck"}));
  // With no light left on the node, the answer is the same 0 as after a removal.
  EXPECT_EQ(call("removelight", {s("Bip01 Neck")}, SETTLER_REF), num(0));
}

}  // namespace
}  // namespace ziz::game
