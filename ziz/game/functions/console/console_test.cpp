/*
 * Runs console lines against a small built game and compares the printed lines, the error texts
 * and the game state they leave behind. Most tests build their data from console_parts, make a
 * DataGame of it and pass tables of lines through expect_lines, which calls run_line for each one.
 * The rows of such a table share one game, so a later row often depends on what an earlier one
 * changed, and reordering them changes the results. Work that the host has to do is checked
 * through the requests queued in host_requests. The last tests call the word splitter, the labels
 * and the reference lookup directly.
 */
#include <limits>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/console/commands.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/console/support.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/functions/console_refs.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;
using sample::CELL;

// REF is placed from BASE, which carries SCRIPT, so it has script variables. BARE_REF is placed
// from the sample's rock and has none.
constexpr FormId SCRIPT = 0x9100, QUEST = 0x9200, BASE = 0x9300, REF = 0x9400, BARE_REF = 0x9401;

// Builds the data that the tests extend before they make a game of it. The same script hangs on a
// quest and on a base form, so its variables can be reached both as CounterQuest.count and through
// the placed REF.
DataParts console_parts() {
  DataParts p;
  add_function_table(p.data);
  // The three variables cover three kinds of value: count is stored as a whole number (2.7 becomes
  // 2), Ratio keeps its fraction, and target is set to forms. Index 0 is the one that Assignments
  // reads back.
  p.add_script(SCRIPT, compiled_script("CounterScript", {{0, "count", true}, {1, "Ratio", false}, {2, "target", false}}));
  p.data.base_scripts = {{BASE, SCRIPT}};
  snap::QuestData q;
  q.form_id = QUEST;
  q.script = SCRIPT;
  p.data.quests.emplace(QUEST, q);
  p.data.editor_ids.emplace(QUEST, "CounterQuest");
  // The lookup by name has its key in lower case, while editor_ids keeps the spelling that labels
  // print. A form needs both entries to be found by name and shown by name.
  p.data.forms_by_editor_id.emplace("counterquest", QUEST);
  p.data.editor_ids.emplace(SCRIPT, "CounterScript");
  p.place(REF, BASE, "REFR", CELL);
  p.place(BARE_REF, sample::ROCK, "REFR", CELL);
  // Only 16 and 5 get a label here. ActorValueInfo relies on 40 having none, to see the typed word
  // printed instead.
  p.data.script_library.script_var_names["actor_value"] = {{16, "Health"}, {5, "Strength"}};
  return p;
}

// One console line as the console runs it: an optional "<ref>." before the
// command selects that reference, "set" goes to the assignment.
Result<ConsoleLines> run_line(Game& game, std::string_view line, std::optional<FormId> selected = std::nullopt) {
  // Nothing comes back for a line without words, so the parts may be read only after the check
  // below.
  const std::optional<ConsoleLine> parsed = parse_console_line(line);
  if (!parsed) return fail("empty line");
  ConsoleCall call{selected, game.active_quest};
  // A reference written before the dot replaces the selection passed in, for this line alone. If
  // its text names no form, the line ends here with that error and the command is not looked up.
  if (parsed->reference) call.selected = ZIZ_TRY(form_from_text(game, *parsed->reference));
  // This has to come before the table lookup: "set" is not in CONSOLE_COMMANDS and would end as an
  // unknown command.
  if (iequals(parsed->command, "set")) return console_set_variable(game, call, parsed->args);
  const std::optional<ConsoleHandler> handler = console_command_by_name(parsed->command);
  if (!handler) return fail("no console command {}", parsed->command);
  return (*handler)(game, call, parsed->args);
}

// One row of a table: a line to type and what must come of it. With error set, lines holds exactly
// one text, which must equal the whole error message.
struct LineCase {
  const char* line;
  std::vector<std::string> lines;  // the output, or the one error text
  bool error = false;
};

// Runs the rows in order on the same game, so state carries over from row to row and from one call
// to the next. A failed ASSERT returns from this helper only: the remaining rows are skipped, but
// the calling test goes on.
void expect_lines(Game& game, std::span<const LineCase> cases, std::optional<FormId> selected = std::nullopt) {
  for (const LineCase& c : cases) {
    // Adds the console line to any failure below, which would otherwise not tell which row it came
    // from.
    SCOPED_TRACE(c.line);
    Result<ConsoleLines> out = run_line(game, c.line, selected);
    if (c.error) {
      ASSERT_FALSE(out.has_value());
      // Guards the index 0 on the next line against a row written without its error text.
      ASSERT_EQ(c.lines.size(), 1u);
      EXPECT_EQ(out.error().message, c.lines[0]);
    } else {
      ASSERT_TRUE(out.has_value()) << out.error().message;
      // A mismatch in the text is reported and the loop goes on, unlike a wrong success or
      // failure, which ends it.
      EXPECT_EQ(*out, c.lines);
    }
  }
}

// A global prints with two decimals when it has a fraction (13.50) and with none when it is whole
// (2281).
TEST(ConsoleLines, ShowAndPick) {
  DataGame g(console_parts());
  const LineCase cases[] = {
      {"Show GameHour", {"GameHour = 13.50"}},
      {"show \"gameyear\"", {"gameyear = 2281"}},  // the name as typed, quotes gone
      {"Show", {"Show <global>"}, true},
      {"Show LootChestRef", {"No global LootChestRef"}, true},  // a form, but no global
      {"PickRefByID LootChestRef", {}},
      {"PickRefByID 0000ABCD", {}},  // queued whether or not it exists
      {"PickRefByID", {"prid <reference>"}, true},
  };
  expect_lines(g.game, cases);
  // Two of the three PickRefByID lines queue a request; the one without an argument is refused and
  // must leave nothing behind. The size is asserted first because the next lines index the list.
  ASSERT_EQ(g.game.host_requests.size(), 2u);
  EXPECT_EQ(g.game.host_requests[0], (HostRequest{.kind = HostRequest::Kind::Pick, .ref = sample::CHEST_REF}));
  // The digits 0000ABCD are read as a hex id without needing "0x".
  EXPECT_EQ(g.game.host_requests[1].ref, 0xABCDu);
}

// Covers a filled, an emptied, a deleted and a missing inventory, in that order, because the steps
// change the same chest.
TEST(ConsoleLines, ShowInventory) {
  DataParts p = console_parts();
  // With a name on the record the item's line ends in that name in quotes. The hat gets no name
  // here, so its line shows none.
  p.sim.bases.at(sample::STIMPAK).name = "Stimpak";
  DataGame g(p);
  Game& game = g.game;
  sim::RefState* chest = *sim::ref_inventory(game.sim, sample::CHEST_REF);
  sim::ItemStack worn{1, {}};
  // The worn hat is marked both on its stack and in equipped_index below, so that the two agree
  // about what is equipped.
  worn.extra.equipped = true;
  // The condition prints without decimals: 75.4 is shown as 75.
  worn.extra.condition = 75.4f;
  // Two stacks of one item count and print separately: 2 and 4 stimpaks and 1 hat make 3 stacks,
  // not 2 items or 7 pieces. The hat is given last here but expected first in the output.
  chest->inventory->items = {{sample::STIMPAK, {{2, {}}, {4, {}}}}, {sample::HAT, {worn}}};
  chest->inventory->equipped_index = {sample::HAT};
  const LineCase chest_lines[] = {
      {"ShowInventory",
       {"0x00001000 LootChestRef: 3 stack(s)", "  1 x 0x00000102 0x00000102 (equipped) condition 75",
        "  2 x 0x00000103 0x00000103 \"Stimpak\"", "  4 x 0x00000103 0x00000103 \"Stimpak\""}},
  };
  expect_lines(game, chest_lines, sample::CHEST_REF);

  // Without a selection the player's; a reference without an inventory or a
  // deleted one answers the world's error after its label.
  Result<ConsoleLines> player = run_line(game, "ShowInventory");
  // The line below reads the first output line, which exists only if the command succeeded.
  ASSERT_TRUE(player.has_value());
  // The first 18 characters are the id (10), a space and "player:". The stack count after them is
  // left open, as this test does not set what the player carries.
  EXPECT_EQ(player->front().substr(0, 18), "0x00000014 player:");
  (*sim::ref_mut(game.sim, sample::CHEST_REF))->inventory->items.clear();
  const LineCase other[] = {
      {"LootChestRef.ShowInventory", {"0x00001000 LootChestRef: 0 stack(s)"}},
  };
  expect_lines(game, other);
  (*sim::ref_mut(game.sim, sample::CHEST_REF))->deleted = true;
  Result<ConsoleLines> deleted = run_line(game, "LootChestRef.ShowInventory");
  ASSERT_FALSE(deleted.has_value());
  // Only the start of the message is compared, which is the label this command puts in front; the
  // rest is the world's own text.
  EXPECT_TRUE(deleted.error().message.starts_with("0x00001000 LootChestRef: ")) << deleted.error().message;
  (*sim::ref_mut(game.sim, BARE_REF))->inventory.reset();
  // This reference has no Editor ID, so its label gives the base form in brackets and the expected
  // start ends at the bracket.
  Result<ConsoleLines> bare = run_line(game, "ShowInventory", BARE_REF);
  ASSERT_FALSE(bare.has_value());
  EXPECT_TRUE(bare.error().message.starts_with("0x00009401 (")) << bare.error().message;
}

// An item is named as the running game names it: a name a script gave it
// wins over the record's, and a clone (or a clone of a clone) carries the
// name of the form it was cloned from.
TEST(ConsoleLines, ShowInventoryNamesItemsAsTheGameDoes) {
  // The second clone's parent is itself a clone, so finding its name takes two steps: 0xFF000124
  // to 0xFF000123 to the stimpak.
  constexpr FormId CLONE = 0xFF000123, CLONE_OF_CLONE = 0xFF000124;
  DataParts p = console_parts();
  p.sim.bases.at(sample::STIMPAK).name = "Stimpak";
  DataGame g(p);
  Game& game = g.game;
  game.instance_parents.insert_or_assign(CLONE, sample::STIMPAK);
  game.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  sim::RefState* chest = *sim::ref_inventory(game.sim, sample::CHEST_REF);
  // The counts 2, 1 and 3 differ so that each output line can be traced to its item.
  chest->inventory->items = {{sample::STIMPAK, {{2, {}}}}, {CLONE, {{1, {}}}}, {CLONE_OF_CLONE, {{3, {}}}}};
  const LineCase cloned[] = {
      {"ShowInventory",
       {"0x00001000 LootChestRef: 3 stack(s)", "  2 x 0x00000103 0x00000103 \"Stimpak\"",
        "  1 x 0xFF000123 0xFF000123 \"Stimpak\"", "  3 x 0xFF000124 0xFF000124 \"Stimpak\""}},
  };
  expect_lines(game, cloned, sample::CHEST_REF);
  // A name edit belongs to the one form id it is stored under. After the stimpak is renamed, its
  // clone without an edit still shows the record's "Stimpak".
  game.name_edits.insert_or_assign(sample::STIMPAK, "Med-X Lite");
  // An edit on the clone itself comes before the walk to its parents, so this one shows "Spare".
  game.name_edits.insert_or_assign(CLONE_OF_CLONE, "Spare");
  const LineCase renamed[] = {
      {"ShowInventory",
       {"0x00001000 LootChestRef: 3 stack(s)", "  2 x 0x00000103 0x00000103 \"Med-X Lite\"",
        "  1 x 0xFF000123 0xFF000123 \"Stimpak\"", "  3 x 0xFF000124 0xFF000124 \"Spare\""}},
  };
  expect_lines(game, renamed, sample::CHEST_REF);
}

// Checks that a value can be named by its label, its number or its plain name, and that the output
// prints the parts beside the total.
TEST(ConsoleLines, ActorValueInfo) {
  DataGame g(console_parts());
  Game& game = g.game;
  ActorEntry& player = actor_entry_mut(game, PLAYER_REF);
  // The current value takes in all four numbers: 100 + 5 + 10 - 20 = 95. The printed terms give
  // 100 + 5 - 20 = 85, the difference being the temporary 10.
  player.actor_values[16] = 100;
  player.av_permanent[16] = 5;
  player.av_temporary[16] = 10;
  player.av_damage[16] = 20;
  // Value 40 has a base and nothing else, so now and base must both print 30.00.
  player.actor_values[40] = 30;
  const LineCase cases[] = {
      // The temporary modifier has no term: now is 10 above the sum shown.
      {"GetActorValueInfo Health",
       {"Health (16) on 0x00000014 player: now 95.00 = base 100.00 + modifier 5.00 - damage 20.00"}},
      {"GetActorValueInfo 16",
       {"Health (16) on 0x00000014 player: now 95.00 = base 100.00 + modifier 5.00 - damage 20.00"}},
      // No label in the enumeration: the word as typed.
      {"GetActorValueInfo science",
       {"science (40) on 0x00000014 player: now 30.00 = base 30.00 + modifier 0.00 - damage 0.00"}},
      {"GetActorValueInfo", {"an actor value: GetAVInfo Strength"}, true},
      {"GetActorValueInfo Charm", {"no actor value named Charm"}, true},
  };
  expect_lines(game, cases);
}

// Each reset runs twice: the first run reports how much it cleared, and the second must find 0,
// which proves the state is really gone.
TEST(ConsoleLines, Resets) {
  DataGame g(console_parts());
  Game& game = g.game;
  // Three entries here give the "3 lines said once" of the message.
  game.said = {{1, 2}, {3, 4}, {5, 6}};
  game.said_counts = {{2, 1}, {4, 1}, {6, 1}};
  // The message counts lines, not the two outer entries: 2 under 0x10 and 1 under 0x11 make 3.
  game.said_day = {{0x10, {{1, 0.5}, {2, 0.5}}}, {0x11, {{3, 1.0}}}};
  game.terminals = {{0x700, TerminalState::Hacked}, {0x701, TerminalState::LockedOut}};
  // Three retry entries against two in terminals: the reported 2 shows that the count comes from
  // terminals alone.
  game.terminal_retries = {0x700, 0x702, 0x703};
  game.terminal_locks[0x700] = {};
  const LineCase cases[] = {
      {"ResetDialogueFlags", {"Dialogue flags reset: 3 lines said once, 3 once a day"}},
      {"ResetDialogueFlags", {"Dialogue flags reset: 0 lines said once, 0 once a day"}},
      {"ResetAllTerminals", {"2 terminals reset"}},
      {"ResetAllTerminals", {"0 terminals reset"}},
  };
  expect_lines(game, cases);
  // Neither said_counts nor terminal_retries shows up in the messages, so their clearing has to be
  // checked on the state.
  EXPECT_TRUE(game.said_counts.empty());
  EXPECT_TRUE(game.terminal_retries.empty());
  EXPECT_TRUE(game.terminal_locks.contains(0x700));  // script-set locks stay
}

// The table covers globals, quest variables and each way an assignment is refused. The word
// between name and value must be "to" in any case; "=" gets the usage text.
TEST(ConsoleLines, Assignments) {
  DataGame g(console_parts());
  Game& game = g.game;
  // A form given to a global counts as its id: LootChestRef is 0x1000, so GameYear becomes 4096.
  // The same name given to the variable target stays a reference and prints with its label.
  const LineCase cases[] = {
      {"set GameMonth to 4", {"GameMonth = 4"}},
      {"set gameday TO 2.5", {"gameday = 2.50"}},
      {"set GameYear to LootChestRef", {"GameYear = 4096"}},  // the form's id as a number
      {"set CounterQuest.count to 2.7", {"0x00009200 CounterQuest.count = 2"}},  // read back, narrowed
      {"set CounterQuest.ratio to 0.25", {"0x00009200 CounterQuest.ratio = 0.25"}},
      {"set CounterQuest.target to LootChestRef", {"0x00009200 CounterQuest.target = 0x00001000 LootChestRef"}},
      {"set GameMonth = 3", {"set <variable> to <value>"}, true},
      {"set GameMonth to", {"set <variable> to <value>"}, true},
      {"set nothing to 1", {"No global nothing, and no reference selected"}, true},
      {"set CounterQuest.missing to 1", {"CounterScript has no variable missing"}, true},
      {"set LootChestRef.count to 1", {"0x00001000 LootChestRef runs no script"}, true},
      {"set GameMonth to NoSuchForm", {"no form named NoSuchForm"}, true},
  };
  expect_lines(game, cases);
  // The refused lines that follow the first assignment, "set GameMonth = 3" among them, must not
  // have touched the 4 it stored.
  EXPECT_EQ(sim::global_value(game.sim, sample::GAME_MONTH), 4.0f);

  // With a reference selected, a plain name and a name with a dot at its
  // edge are variables of that reference.
  const LineCase selected[] = {
      {"set count to 7", {"0x00009400 (0x00009300).count = 7"}},
      {"set .count to 1", {"CounterScript has no variable .count"}, true},
  };
  expect_lines(game, selected, REF);
  // Reads variable 0 of REF straight from the game. It still holds 7, so the refused ".count" line
  // changed nothing.
  EXPECT_EQ(find_script_var(game, InstanceOwner::ref(REF), 0), ScriptVarValue::num(7));
}

// A form set to a global keeps its whole id (a 32-bit float rounds ids of
// 2^24 and up); a number is the global's 32-bit float. The console line,
// Show and GetGlobalValue all read the value the global holds.
TEST(ConsoleLines, AGlobalSetToAFormKeepsItsWholeId) {
  // Tells apart the two ways a global is written: a form keeps all 32 bits of its id, while a
  // typed number goes through a 32-bit float.
  DataGame g(console_parts());
  Game& game = g.game;
  struct Case {
    const char* line;
    const char* shown;
    // A double holds every 32-bit id exactly, so this field can express both the whole ids and the
    // rounded floats.
    double held;
  };
  // 0x0100ABCD is 16777216 + 43981 = 16821197, an odd number above 2^24 that a float cannot hold.
  // The typed 16777217 is 2^24 + 1 and does go through a float, so it comes back as 16777216.
  const Case cases[] = {
      {"set GameYear to 0100ABCD", "GameYear = 16821197", 16821197.0},
      {"set GameYear to FF000801", "GameYear = 4278192129", 4278192129.0},
      {"set GameYear to 16777217", "GameYear = 16777216", 16777216.0},
      {"set GameYear to 2.7", "GameYear = 2.70", static_cast<double>(2.7f)},
  };
  // The rows set the same global in turn, and each value is read four ways: the line's own output,
  // the world, Show and GetGlobalValue.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run_line(game, c.line), ConsoleLines{c.shown});
    // An exact comparison on purpose: one unit of rounding is the very thing this test looks for.
    EXPECT_EQ(sim::global_value(game.sim, sample::GAME_YEAR), c.held);
    EXPECT_EQ(run_line(game, "show GameYear"), ConsoleLines{c.shown});
    EXPECT_EQ(call_function(game, "GetGlobalValue", {ref_arg(sample::GAME_YEAR)}).value, CallValue::num(c.held));
  }

  // A form set to GameHour is no hour: stored whole, the jump tracking
  // keeps what the last hour left.
  ASSERT_TRUE(run_line(game, "set GameHour to 23"));
  // The hour starts at 13.5, so going to 23 is a move of 9.5 hours and counts as a jump.
  ASSERT_TRUE(game.hour_jump);
  EXPECT_EQ(run_line(game, "set GameHour to 0100ABCD"), ConsoleLines{"GameHour = 16821197"});
  EXPECT_TRUE(game.hour_jump);
  // Both the hour before the jump and the tracked hour keep what "set GameHour to 23" left,
  // although the global itself now holds 16821197.
  EXPECT_EQ(game.hour_before_jump, 13.5f);
  EXPECT_EQ(game.tracked_hour, 23.0f);
}

// A number past a double's range is infinity or zero, as a double reads it,
// not the form whose hex id its digits spell; "0x" makes a hex id.
TEST(ConsoleLines, NumbersPastADoublesRange) {
  // The case of the letter decides how the digits are read: 1e400 is a number, 1E400 a hex id. As
  // hex, 1E400 is 65536 + 57344 + 1024 = 123904, the same as with "0x".
  DataGame g(console_parts());
  Game& game = g.game;
  struct Case {
    const char* line;
    const char* shown;
    double held;
  };
  // An infinity is no number a global's float can be saved as: the global
  // keeps what it held.
  const Case cases[] = {
      {"set GameYear to 1e400", "GameYear = 2281", 2281},
      {"set GameYear to -1e400", "GameYear = 2281", 2281},
      {"set GameYear to 1e-400", "GameYear = 0", 0},
      {"set GameYear to 0x1E400", "GameYear = 123904", 123904},
      {"set GameYear to 1E400", "GameYear = 123904", 123904},
  };
  // Order matters here: the first two rows expect the starting 2281 to survive, and the third
  // overwrites it with 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run_line(game, c.line), ConsoleLines{c.shown});
    EXPECT_EQ(sim::global_value(game.sim, sample::GAME_YEAR), c.held);
  }
  // A script variable does take the infinity that a global refuses, and prints it as "inf".
  EXPECT_EQ(run_line(game, "set CounterQuest.ratio to 1e400"), ConsoleLines{"0x00009200 CounterQuest.ratio = inf"});
}

// Follows the three fields that track moves of the hour through a chain of assignments, starting
// from 13.5.
TEST(ConsoleLines, GameHourMovesAreRecorded) {
  DataGame g(console_parts());
  Game& game = g.game;
  // The state expected after one line: jump is hour_jump, before is hour_before_jump and hour is
  // tracked_hour.
  struct Move {
    const char* line;
    bool jump;
    float before;  // the hour the jump is measured from
    float hour;
  };
  // A jump keeps measuring from the hour before it until a move is no jump.
  const Move moves[] = {
      {"set GameHour to 14", false, 13.5f, 14},
      {"set GameHour to 23", true, 14, 23},
      {"set GameHour to 1", true, 14, 1},
      {"set GameHour to 14.5", false, 14, 14.5f},  // within the hour of where the jump began
      {"set GameHour to 23.5", true, 14.5f, 23.5f},
      {"set GameHour to 14", false, 14.5f, 14},  // half an hour back: the short way round
  };
  // Each row starts from the hour the previous one left. From 14 to 23 is a jump of 9 hours; 1
  // still measures from 14, not from 23; 14.5 is half an hour from 14, so the jump ends. The next
  // jump then measures from 14.5.
  for (const Move& m : moves) {
    // An ASSERT, because after a line that failed the remaining rows would start from the wrong
    // hour.
    ASSERT_TRUE(run_line(game, m.line).has_value()) << m.line;
    EXPECT_EQ(game.hour_jump, m.jump) << m.line;
    EXPECT_EQ(game.hour_before_jump, m.before) << m.line;
    EXPECT_EQ(game.tracked_hour, m.hour) << m.line;
  }
}

// A quoted part hides its operators, but the text after the closing quote counts again, as in
// "a"+b. The dot of 5.0 is no operator.
TEST(ConsoleLines, OperatorsOutsideQuotes) {
  const std::pair<const char*, bool> cases[] = {
      {"a+b", true}, {"(x)", true}, {"x|y", true}, {"\"a+b\"", false},
      {"5.0", false}, {"", false},  {"\"a\"+b", true},
  };
  for (auto [text, want] : cases) EXPECT_EQ(has_operator_char(text), want) << text;
}

// Checks the choice between running a line as a command and handing it to the script evaluator. A
// sign alone does not decide it: -5 and 1e-400 are numbers and stay with the command, while x+1 is
// neither a number nor a form.
TEST(ConsoleLines, WhichLinesTheEvaluatorTakes) {
  DataParts parts = console_parts();
  // A function the game data's library declares, with a text first
  // parameter, that the system's own command tables do not list.
  script::FunctionEntry say;
  say.opcode = 0x7F00;
  say.name = "SayWords";
  // One declared parameter, and it is text. So hi+there in the first place is taken as it stands,
  // but there+1 in the second falls under the general rule and sends the line to the evaluator.
  say.param_encodings = {script::ParamEnc::String{}};
  // The function goes into both maps, by opcode and by lower-case name, so that a typed name leads
  // to the opcode and from there to the parameters.
  parts.data.script_library.functions.insert_or_assign(say.opcode, say);
  parts.data.script_library.opcodes_by_name.insert_or_assign("saywords", say.opcode);
  DataGame g(std::move(parts));
  struct Case {
    const char* line;
    bool want;
  };
  const Case cases[] = {
      {"set x to x+1", true},
      {"set x to 5", false},
      {"set x to -5", false},
      {"set x to 1e-400", false},  // a number, if one too small for a double
      {"set x to \"a-b\"", false},
      {"x+1", true},
      {"player.AddItem LootChestRef -1", false},
      {"GetActorValue Health*2", true},
      {"ShowVars", false},
      {"SayWords hi+there", false},  // a text parameter takes the word as it stands
      {"saywords hi there+1", true},  // the second position declares nothing
  };
  for (const Case& c : cases) {
    // The check gets the whole line as well as its parsed parts, so a line such as x+1, which has
    // no arguments, is judged by its command word.
    const std::optional<ConsoleLine> parsed = parse_console_line(c.line);
    ASSERT_TRUE(parsed.has_value()) << c.line;
    EXPECT_EQ(needs_console_eval(g.game, c.line, parsed->command, parsed->args), c.want) << c.line;
  }
}

// Covers two small helpers: one reduces a label to a form that can be compared, the other finds a
// variable by name.
TEST(ConsoleSupport, NamesAndVariables) {
  // Letters are lowered, and blanks, punctuation and bytes outside ASCII are dropped. The two
  // bytes of the accented letter vanish together, so "Caf\xc3\xa9 Noir" becomes "cafnoir".
  const std::pair<const char*, const char*> names[] = {
      {"Left Hand", "lefthand"}, {"1st-Person", "1stperson"}, {"-- !", ""}, {"Caf\xc3\xa9 Noir", "cafnoir"}};
  for (auto [text, want] : names) EXPECT_EQ(normalize_enum_name(text), want) << text;
  const std::vector<script::VarDecl> vars{{4, "DoOnce", {}}, {7, "", {}}, {9, "doonce", {}}};
  // Two names differ only in case and the first one wins. The result is the declared index 4, not
  // the position 0 in the list.
  EXPECT_EQ(declared_var_index("doonce", vars), 4);
  EXPECT_EQ(declared_var_index("", vars), 7);
  EXPECT_EQ(declared_var_index("timer", vars), std::nullopt);
}

// A door counts for the cell its destination stands in. Five doors are placed, and the expected
// lists show which of them count and in what order.
TEST(ConsoleSupport, DoorsIntoACell) {
  constexpr FormId INSIDE = 0x9600, OUT_WEST = 0x9601, OUT_EAST = 0x9602, INNER = 0x9603, NOWHERE = 0x9604,
                   ELSEWHERE = 0x9605;
  DataParts p = console_parts();
  // The reference that three of the doors lead to; its cell is what makes them doors into
  // INTERIOR.
  p.place(INSIDE, sample::ROCK, "REFR", sample::INTERIOR);
  // OUT_EAST is placed before OUT_WEST, yet the result lists OUT_WEST first, in the order of their
  // ids. NOWHERE leads to an id that is not placed and turns up in no list.
  for (auto [id, cell, door] : {std::tuple{OUT_EAST, CELL, INSIDE}, {OUT_WEST, sample::CELL_WEST, INSIDE},
                                {INNER, sample::INTERIOR, INSIDE}, {NOWHERE, CELL, FormId{0xDEAD}},
                                {ELSEWHERE, CELL, FormId{sample::ROCK_REF}}})
    p.place(id, sample::ROCK, "REFR", cell).extras.edit().teleport = snap::RefTeleport{door, {}, {}, false};
  DataGame g(p);
  // INNER also leads to INSIDE but stands in the interior itself, and is left out.
  EXPECT_EQ(doors_into_cell(g.game, sample::INTERIOR), (std::vector<FormId>{OUT_WEST, OUT_EAST}));
  // ELSEWHERE stands in CELL and also leads there, and is listed all the same. Sharing the cell is
  // therefore not what rules INNER out.
  EXPECT_EQ(doors_into_cell(g.game, CELL), (std::vector<FormId>{ELSEWHERE}));
  // OUT_WEST stands in this cell but leads out of it, so the list is empty.
  EXPECT_TRUE(doors_into_cell(g.game, sample::CELL_WEST).empty());
}

// Every row that succeeds prints the old value and the new one, so the rows form a chain:
// iBarterLevel goes 5, 2, -2, 2147483647.
TEST(ConsoleLines, GameSettings) {
  DataGame g(console_parts());
  Game& game = g.game;
  // A whole-number setting drops the fraction toward zero (2.7 gives 2, -2.7 gives -2) and stops
  // at the largest 32-bit integer for 1e20. Numbers use the first word and ignore the rest, while
  // a string setting joins all the words after its name.
  const LineCase cases[] = {
      {"SetGameSetting fLeveledActorMultHard 64", {"fLeveledActorMultHard: 1.25 -> 64"}},
      {"SetGameSetting fLeveledActorMultHard abc", {"fLeveledActorMultHard takes a number"}, true},
      {"SetGameSetting fLeveledActorMultHard", {"setgs <setting> <value>"}, true},
      {"SetGameSetting iBarterLevel 2.7", {"iBarterLevel: 5 -> 2"}},
      {"SetGameSetting iBarterLevel -2.7", {"iBarterLevel: 2 -> -2"}},
      {"SetGameSetting iBarterLevel 1e20 ignored", {"iBarterLevel: -2 -> 2147483647"}},
      {"SetGameSetting iBarterLevel abc", {"iBarterLevel takes a whole number"}, true},
      // Quotes go only at the two ends of the joined words.
      {"SetGameSetting sGreeting \"a b\" c", {"sGreeting: \"Howdy\" -> \"a b\" c\""}},
      {"SetGameSetting bBlob 1", {"bBlob: its value is not read by this engine"}, true},
      {"SetGameSetting NoSuchSetting 1", {"No game setting NoSuchSetting"}, true},
      {"SetStringSetting sGreeting \"Hi there\"", {"sGreeting: \"a b\" c\" -> \"Hi there\""}},
      {"SetStringSetting sGreeting", {"setgs <setting> <value>"}, true},
      {"SetStringSetting fLeveledActorMultHard 2", {"fLeveledActorMultHard is not a string setting"}, true},
      {"SetStringSetting", {"SetStringSetting <settig> <text>"}, true},
      {"GetINISetting fDefaultFOV:Display",
       {"INI settings are not built: the engine keeps no store of the original's INI values"}, true},
      {"SetINISetting", {"INI settings are not built: the engine keeps no store of the original's INI values"}, true},
  };
  expect_lines(game, cases);
  // The index picks the type inside the setting: 1 is the integer and 0 the float. This proves
  // that writing 1e20 left the setting an integer. The key is in lower case.
  EXPECT_EQ(*sim::game_setting(game.sim, "ibarterlevel"), snap::Setting(std::in_place_index<1>, 2147483647));
  EXPECT_EQ(*sim::game_setting(game.sim, "fleveledactormulthard"), snap::Setting(std::in_place_index<0>, 64.0f));
}

// Separates the commands that queue work for the host from those that change the game at once. The
// whole queue is compared at the end, so a refused line that queued something would show up as an
// extra entry.
TEST(ConsoleLines, HostRequestsAndMenus) {
  DataGame g(console_parts());
  Game& game = g.game;
  game.screen_splatters.resize(2);
  // Taken before the lines run, because the check at the end is about one more clear and not about
  // an absolute number.
  const std::uint64_t clears = game.splatter_clears;
  // The lock difficulty is typed as 1 to 5, with 3 (Average) when left out. 256 must be refused,
  // not cut down to a byte. A marker's coordinates must be finite floats: 1e39 is a finite double
  // but beyond a float's range, so it is refused like nan and inf.
  const LineCase cases[] = {
      {"QuitGame now", {"Quitting"}},
      {"CloseAllMenus", {}},
      {"SaveGame \"My Save\"", {}},
      {"SaveGame", {"save <name>"}, true},
      {"LoadGame", {}},
      {"ShowLockPickMenu", {"Practice lock (Average): the lockpicking menu opens"}},
      {"ShowLockPickMenu +5", {"Practice lock (Very Hard): the lockpicking menu opens"}},
      {"ShowLockPickMenu 0", {"difficulty 1 (Very Easy) to 5 (Very Hard)"}, true},
      {"ShowLockPickMenu 6", {"difficulty 1 (Very Easy) to 5 (Very Hard)"}, true},
      {"ShowLockPickMenu -1", {"difficulty 1 (Very Easy) to 5 (Very Hard)"}, true},
      {"ShowLockPickMenu 256", {"difficulty 1 (Very Easy) to 5 (Very Hard)"}, true},
      {"PlaceLocationMarker 10.4 20 -3", {"Location marker 10 20 -3 placed"}},
      {"PlaceLocationMarker 1 2 3 \"\" 9", {"Location marker 1 2 3 placed"}},
      {"PlaceLocationMarker 1 2 3 Camp", {"Location marker Camp placed"}},
      {"PlaceLocationMarker 1 2 3 Camp 12", {"the colour is 0 (white) to 9"}, true},
      {"PlaceLocationMarker 1 2", {"PlaceLocationMarker <x> <y> <z> [name] [colour 0-9]"}, true},
      {"PlaceLocationMarker 1e39 0 0", {"PlaceLocationMarker <x> <y> <z> [name] [colour 0-9]"}, true},
      {"PlaceLocationMarker nan 0 0", {"PlaceLocationMarker <x> <y> <z> [name] [colour 0-9]"}, true},
      {"PlaceLocationMarker 0 inf 0", {"PlaceLocationMarker <x> <y> <z> [name] [colour 0-9]"}, true},
      {"PlaceLocationMarker 0 0 -INF", {"PlaceLocationMarker <x> <y> <z> [name] [colour 0-9]"}, true},
      {"ClearLocationMarkers", {}},
      {"Show1stPerson", {}},
      {"ToggleFogOfWar", {"The local map has no fog of war here: it always shows the whole map"}},
      {"ClearScreenBlood", {"Screen blood cleared"}},
      {"TestRaceSexTerimnal", {"The race menu opens"}},
  };
  expect_lines(game, cases);
  using K = HostRequest::Kind;
  // The level of a lock request is one less than what was typed: the default 3 gives 2, and +5
  // gives 4. For a marker the same field holds the colour. The name made from coordinates is
  // rounded to "10 20 -3", while pos keeps 10.4.
  std::vector<HostRequest> want{{.kind = K::Quit}, {.kind = K::CloseMenus}, {.kind = K::Save, .name = "My Save"},
                                {.kind = K::Load}, {.kind = K::LockpickMenu, .level = 2},
                                {.kind = K::LockpickMenu, .level = 4},
                                {.kind = K::LocationMarker, .name = "10 20 -3", .pos = {10.4f, 20, -3}},
                                {.kind = K::LocationMarker, .name = "1 2 3", .level = 9, .pos = {1, 2, 3}},
                                {.kind = K::LocationMarker, .name = "Camp", .pos = {1, 2, 3}},
                                {.kind = K::ClearMarkers}, {.kind = K::FirstPerson}};
  EXPECT_EQ(game.host_requests, want);
  // Clearing screen blood acts on the game at once: the splatters are gone and the counter has
  // moved by one, with no request in the queue.
  EXPECT_TRUE(game.screen_splatters.empty());
  EXPECT_EQ(game.splatter_clears, clears + 1);
  // The race menu is likewise opened through the game's own fields and not through a request.
  EXPECT_EQ(game.race_menu_mode, 0);
  EXPECT_EQ(game.menu, 1036);
}

// Works through commands that need a reference, first without a selection to see the refusals and
// then with the rock selected.
TEST(ConsoleLines, ReferencesAndFaces) {
  DataParts p = console_parts();
  // Two references get the flag here, and the first count expects 3, so one more persistent
  // reference comes with the rest of the setup.
  for (FormId id : {sample::ROCK_REF, sample::CHEST_REF}) p.world.refs.at(id).flags |= snap::REF_FLAG_PERSISTENT;
  DataGame g(p);
  Game& game = g.game;
  const LineCase before[] = {
      {"PersistentRefCount", {"Persistent references: 3"}},
      {"DeleteReference", {"select a reference first, or ref.zap"}, true},
      {"player.DeleteReference", {"not the player"}, true},
      {"LootChestRef.DeleteReference", {"0x00001000 LootChestRef deleted"}},
      {"PersistentRefCount", {"Persistent references: 2"}},  // marked for delete
      {"SetDefaultOpen 1", {"SetDefaultOpen requires a calling reference"}, true},
      {"ModScale 1", {"ModScale requires a calling reference"}, true},
      {"SetVel x 1", {"select a reference first, or ref.SetVel"}, true},
      {"MFG phoneme 3 40", {"select an actor first, or ref.MFG"}, true},
  };
  expect_lines(game, before);
  // Deleting marks the reference, and the marked one no longer counts as persistent: 3 becomes 2.
  EXPECT_TRUE(actor_entry(game, sample::CHEST_REF)->marked_for_delete);

  // A whole number other than 0 is stored as 1, so 2 prints as 1. ModScale adds to the present
  // scale: 1 + 0.5 = 1.50, and then 1.5 + 9 = 10.5 is cut to 2.00. The face ids are checked
  // against a separate upper end for each kind: 14, 15 and 16.
  const LineCase selected[] = {
      {"SetDefaultOpen 2", {"SetDefaultOpen >> 0x00001003 default_open = 1"}},
      {"SetDefaultOpen -0", {"SetDefaultOpen >> 0x00001003 default_open = 0"}},
      {"SetDefaultOpen abc", {"SetDefaultOpen: \"abc\" is not an integer"}, true},
      {"SetDefaultOpen 1 2", {"SetDefaultOpen expects 1 argument (0 or 1)"}, true},
      {"SetVel y 100", {}},
      {"SetVel \"z\" -2.5", {}},
      {"SetVel w 100", {"[ref.]SetVel <X|Y|Z> <units per second>"}, true},
      {"SetVel x", {"[ref.]SetVel <X|Y|Z> <units per second>"}, true},
      {"MFG", {"MFG Expression|Phoneme|Modifier <id> <intensity 0-100>, or MFG Reset"}, true},
      {"MFG smile 1 50", {"MFG Expression|Phoneme|Modifier <id> <intensity 0-100>, or MFG Reset"}, true},
      {"MFG expression 15 50", {"expression IDs are 0 to 14"}, true},
      {"MFG phoneme 16 50", {"phoneme IDs are 0 to 15"}, true},
      {"MFG modifier 17 50", {"modifier IDs are 0 to 16"}, true},
      {"MFG phoneme 3 40", {"0x00001003 (0x00000600): MFG phoneme 3 at 40"}},
      {"MFG phoneme 3 0", {"0x00001003 (0x00000600): MFG phoneme 3 at 0"}},
      {"ModScale 0.5", {"ModScale >> 0x00001003 scale = 1.50"}},
      {"ModScale 9", {"ModScale >> 0x00001003 scale = 2.00"}},  // at most twice the size
      {"ModScale big", {"ModScale: \"big\" is not a number"}, true},
      {"ModScale", {"ModScale expects 1 argument (delta)"}, true},
  };
  expect_lines(game, selected, sample::ROCK_REF);
  // Setting the phoneme to 40 creates an entry and setting it back to 0 removes it, so a face
  // without changes takes no place in the map.
  EXPECT_FALSE(game.face_states.contains(sample::ROCK_REF));  // back to the empty state
  using K = HostRequest::Kind;
  // Two of the four SetVel lines queue a request. The axis is stored as a capital letter, whether
  // typed as y or as "z" in quotes.
  EXPECT_EQ(game.host_requests,
            (std::vector<HostRequest>{{.kind = K::SetVelocity, .ref = sample::ROCK_REF, .axis = 'Y', .speed = 100},
                                      {.kind = K::SetVelocity, .ref = sample::ROCK_REF, .axis = 'Z', .speed = -2.5f}}));

  // Intensities are cut to a range whose lower end depends on the modifier: -250 becomes -100 for
  // modifier 15 but 0 for modifier 3. The upper end cuts 250 to 100.
  const LineCase faces[] = {
      {"MFG modifier 15 -250", {"0x00001003 (0x00000600): MFG modifier 15 at -100"}},
      {"MFG Modifier 3 -250", {"0x00001003 (0x00000600): MFG modifier 3 at 0"}},
      {"MFG expression 2 250", {"0x00001003 (0x00000600): MFG expression Happy at 100"}},
  };
  expect_lines(game, faces, sample::ROCK_REF);
  const FaceState& face = game.face_states.at(sample::ROCK_REF);
  // Modifier 3 ended at 0 and is therefore not stored; the map holds modifier 15 alone.
  EXPECT_EQ(face.modifiers, (std::map<std::uint8_t, float>{{15, -100.0f}}));
  EXPECT_TRUE(face.expression_on);
  EXPECT_EQ(face.expression, 2);
  const LineCase reset[] = {{"MFG Reset", {"0x00001003 (0x00000600): MFG reset"}}};
  expect_lines(game, reset, sample::ROCK_REF);
  // After a reset the entry itself is gone, not merely set to zeros.
  EXPECT_FALSE(game.face_states.contains(sample::ROCK_REF));
}

// Follows three quests through the listing and bulk commands: StartQuest running, the side quest
// failed, and CounterQuest without any progress yet.
TEST(ConsoleLines, QuestsAndVariables) {
  using game_sample::SIDE_QUEST;
  using game_sample::START_QUEST;
  DataParts p = console_parts();
  p.data.forms_by_editor_id.emplace("startquest", START_QUEST);
  DataGame g(p);
  Game& game = g.game;
  // Removes whatever the sample has started, so that the counts below come from the two entries
  // set here.
  game.quests.clear();
  QuestProgress start;
  start.running = true;
  // Completed and running at once is allowed. ShowQuests counts such a quest as running, not among
  // those finished and stopped.
  start.completed = true;
  start.current_stage = 10;
  start.stages_done = {10};
  QuestProgress side;
  // A failed quest that does not run counts as finished and stopped, which gives the second 1 in
  // the summary.
  side.failed = true;
  game.quests = {{START_QUEST, start}, {SIDE_QUEST, side}};
  // StartQuest has stages 10 and 20 with 10 done, the side quest has 5, and CounterQuest has none.
  // So the first CompleteAllQuestStages marks 20 and 5, and a repeat marks 0. StartAllQuests
  // starts two, as StartQuest already runs. The digits 3001 and 9400 are read as hex ids.
  const LineCase cases[] = {
      {"ShowQuests", {"0x00003000 StartQuest: stage 10, completed", "1 running, 1 finished and stopped"}},
      {"ShowQuestStages StartQuest", {"StartQuest: running, completed, stage 10", "  stage 10: done", "  stage 20: -"}},
      {"ShowQuestStages 3001", {"0x00003001: not running, stage 0", "  stage 5: -"}},
      {"ShowQuestStages CounterQuest", {"CounterQuest: not running, stage 0"}},
      {"ShowQuestStages", {"a quest's Editor ID or FormID"}, true},
      {"ShowQuestStages 600", {"0x00000600 is not a quest"}, true},
      {"ShowQuestVars CounterQuest", {"CounterQuest (script CounterScript):", "  count = 0", "  Ratio = 0", "  target = 0"}},
      {"set CounterQuest.Ratio to 1.5", {"0x00009200 CounterQuest.Ratio = 1.50"}},
      {"set CounterQuest.target to player", {"0x00009200 CounterQuest.target = 0x00000014 player"}},
      {"ShowQuestVars CounterQuest",
       {"CounterQuest (script CounterScript):", "  count = 0", "  Ratio = 1.50", "  target = 0x00000014 player"}},
      {"ShowQuestVars StartQuest", {"StartQuest runs no script"}, true},
      {"ShowVars", {"select a reference first (click it, or prid)"}, true},
      {"ShowVars LootChestRef", {"0x00001000 LootChestRef runs no script"}, true},
      {"ShowVars 9400", {"0x00009400 (0x00009300) (script CounterScript):", "  count = 0", "  Ratio = 0", "  target = 0"}},
      {"CompleteAllQuestStages", {"2 stage(s) of 3 quests marked done (stage scripts not run)"}},
      {"CompleteAllQuestStages", {"0 stage(s) of 3 quests marked done (stage scripts not run)"}},
      {"StartAllQuests", {"2 quests started (3 in all)"}},
      {"StartAllQuests", {"0 quests started (3 in all)"}},
  };
  expect_lines(game, cases);
  // With no progress at all the listing is still a success and prints a line saying so.
  game.quests.clear();
  const LineCase none[] = {{"ShowQuests", {"No quest is running", "0 running, 0 finished and stopped"}}};
  expect_lines(game, none);
}

// A running quest whose shown objective points at a rock of the sample cell,
// the safe of the interior (a door of the sample cell leads in), a rock of a
// vault behind it and a rock whose condition fails; its completed objective
// points at a chest.
TEST(ConsoleLines, QuestTargets) {
  // The locked door's id lies below that of the open one, so a choice by lowest id alone would
  // pick the locked door for every target.
  constexpr FormId TARGET_QUEST = 0x9210, INSIDE = 0x9600, OUT_LOCKED = 0x9601, OUT_EAST = 0x9602, HIDDEN = 0x9610;
  constexpr FormId VAULT = 0x9700, DEEP = 0x9620, OUT_VAULT = 0x9603, INNER_VAULT = 0x9604;
  DataParts p = console_parts();
  p.data.editor_ids.emplace(TARGET_QUEST, "TargetQuest");
  p.data.forms_by_editor_id.emplace("targetquest", TARGET_QUEST);
  // Both doors into the interior lead to this reference, which is also a target itself.
  p.place(INSIDE, sample::ROCK, "REFR", sample::INTERIOR);
  p.place(OUT_EAST, sample::ROCK, "REFR", CELL).extras.edit().teleport = snap::RefTeleport{INSIDE, {}, {}, false};
  // Coordinates print without decimals, so this door shows as 10 20 -3. The three ways out have
  // different positions, which lets the output tell which door was chosen.
  p.world.refs.at(OUT_EAST).pos = {10.4f, 20.5f, -3};
  // A locked door into the same interior: the way out only for a target
  // whose entry ignores locks.
  snap::PlacedRef& locked = p.place(OUT_LOCKED, sample::ROCK, "REFR", CELL);
  locked.extras.edit().teleport = snap::RefTeleport{INSIDE, {}, {}, false};
  locked.set_lock(snap::RefLock{});
  locked.pos = {-7, 8, 9};
  p.place(HIDDEN, sample::ROCK, "REFR", CELL);
  // The vault has a locked door of its own from the open world, and an open
  // one from the interior: its own door is the way out, locked or not.
  p.place(DEEP, sample::ROCK, "REFR", VAULT);
  // This door leads straight into the vault. Its lock does not matter although the target's flag
  // is false, unlike the locked door into the interior.
  snap::PlacedRef& vault_door = p.place(OUT_VAULT, sample::ROCK, "REFR", CELL);
  vault_door.extras.edit().teleport = snap::RefTeleport{DEEP, {}, {}, false};
  vault_door.set_lock(snap::RefLock{});
  vault_door.pos = {1, 2, 3};
  p.place(INNER_VAULT, sample::ROCK, "REFR", sample::INTERIOR).extras.edit().teleport =
      snap::RefTeleport{DEEP, {}, {}, false};
  p.world.refs.at(BARE_REF).pos = {100.6f, 200, 300};
  // The turn about the vertical axis, in radians; it comes back as the heading of the move
  // request.
  p.world.refs.at(BARE_REF).rot = {0, 0, 1.5f};
  snap::Condition disabled;  // GetDisabled == 1: no target here is
  disabled.function = 0x23;
  disabled.operand = 1.0;
  snap::QuestData q;
  q.form_id = TARGET_QUEST;
  snap::IndexedEntry shown{10, {}, {}};
  // The flag in each entry says whether locks are ignored: the safe has it and is led to the
  // locked door at -7 8 9, while INSIDE has not and gets the open one. The last entry names an id
  // that is not placed and prints no line.
  shown.targets = {{BARE_REF, false, {}},
                   {sample::SAFE_REF, true, {}},
                   {INSIDE, false, {}},
                   {DEEP, false, {}},
                   {HIDDEN, false, {disabled}},
                   {0xDEAD, false, {}}};
  // Objective 20 is shown but completed, so its chest must not appear in the output.
  snap::IndexedEntry done{20, {}, {{sample::CHEST_REF, false, {}}}};
  q.objectives = {{10, shown}, {20, done}};
  p.data.quests.emplace(TARGET_QUEST, q);
  DataGame g(p);
  Game& game = g.game;
  game.quests.clear();
  // Without targets the listing succeeds with a notice, but the move has nowhere to go and fails.
  expect_lines(game, std::vector<LineCase>{{"ShowQuestTargets", {"No quest targets (no objective shown and not done)"}},
                                           {"MoveToQuestTarget", {"No quest target to move to"}, true}});

  QuestProgress running;
  running.running = true;
  // The two flags are shown and completed. Objective 10 alone is shown and still open.
  running.objectives = {{10, {true, false}}, {20, {true, true}}};
  // CounterQuest runs as well but has no objectives, which is needed further down when it becomes
  // the active quest.
  game.quests = {{TARGET_QUEST, running}, {QUEST, QuestProgress{true}}};
  // Indexes count from 0 over the targets that can be moved to. The hidden one is left out, so 0
  // to 3 are valid and 4 is refused. An index takes digits with an optional plus; 1.0, -1, a lone
  // + and a number too large are refused as no index.
  const LineCase cases[] = {
      {"ShowQuestTargets",
       // The sample's worldspace shares its id with the start quest.
       {"TargetQuest objective 10: target 0x00009401 (0x00000600) in 0x00002000 StartQuest (exterior) at 101 200 300",
        "TargetQuest objective 10: target 0x00001005 (0x00000400) in 0x00002002 0x00002002 at 105 200 10",
        "  load door outdoors in 0x00002000 StartQuest (exterior) at -7 8 9",
        "TargetQuest objective 10: target 0x00009600 (0x00000600) in 0x00002002 0x00002002 at 0 0 0",
        "  load door outdoors in 0x00002000 StartQuest (exterior) at 10 20 -3",
        "TargetQuest objective 10: target 0x00009620 (0x00000600) in 0x00009700 0x00009700 at 0 0 0",
        "  load door outdoors in 0x00002000 StartQuest (exterior) at 1 2 3",
        "TargetQuest objective 10: target 0x00009610 (0x00000600) hidden (its conditions fail)"}},
      {"MoveToQuestTarget", {"Moving to TargetQuest objective 10 (0x00009401 (0x00000600))"}},
      {"MoveToQuestTarget +1", {"Moving to TargetQuest objective 10 (0x00001005 (0x00000400))"}},
      {"MoveToQuestTarget 4", {"Only 4 quest target(s)"}, true},
      {"MoveToQuestTarget 1.0", {"1.0 is not an index"}, true},
      {"MoveToQuestTarget -1", {"-1 is not an index"}, true},
      {"MoveToQuestTarget +", {"+ is not an index"}, true},
      {"MoveToQuestTarget 99999999999999999999", {"99999999999999999999 is not an index"}, true},
  };
  expect_lines(game, cases);
  // Two moves were accepted, and the refused indexes must have queued nothing.
  ASSERT_EQ(game.host_requests.size(), 2u);
  HostRequest outdoors;
  outdoors.kind = HostRequest::Kind::MoveTo;
  outdoors.name = "TargetQuest objective 10 (0x00009401 (0x00000600))";
  outdoors.pos = {100.6f, 200, 300};
  outdoors.worldspace = sample::WORLDSPACE;
  outdoors.cell = CELL;
  // Turns radians into degrees: 1.5 gives about 85.94.
  outdoors.heading = static_cast<float>(1.5f * 57.29578);
  EXPECT_EQ(game.host_requests[0], outdoors);
  // An interior cell belongs to no worldspace, so the request names the cell alone.
  EXPECT_EQ(game.host_requests[1].worldspace, std::nullopt);  // the safe's interior
  EXPECT_EQ(game.host_requests[1].cell, sample::INTERIOR);

  // An active quest that does not run leaves every running quest's targets.
  game.active_quest = game_sample::START_QUEST;
  // Repeats the first row only, the listing. The move rows would add more requests.
  expect_lines(game, std::span(cases, 1));
  // Without the vault's own door the way out is the first door of the route
  // through the interior.
  (*sim::ref_mut(game.sim, OUT_VAULT))->enabled = false;
  const Result<ConsoleLines> rerouted = run_line(game, "ShowQuestTargets");
  ASSERT_TRUE(rerouted) << rerouted.error().message;
  // One line for the open target, two each for the safe, INSIDE and DEEP, and one for the hidden
  // target make 8. Index 6 is then the door line under DEEP.
  ASSERT_EQ(rerouted->size(), 8u);
  // The route from the vault now runs through the interior, and DEEP does not ignore locks, so the
  // open door is named and not the locked one.
  EXPECT_EQ((*rerouted)[6], "  load door outdoors in 0x00002000 StartQuest (exterior) at 10 20 -3");
  // The active quest alone while it runs; a target moved out of every cell
  // cannot be reached.
  (*sim::ref_mut(game.sim, BARE_REF))->cell.reset();
  // This quest runs without objectives. Being active, it hides the targets that the other running
  // quest still has.
  game.active_quest = QUEST;
  const LineCase active[] = {{"ShowQuestTargets", {"No quest targets (no objective shown and not done)"}}};
  expect_lines(game, active);
  game.active_quest = TARGET_QUEST;
  const LineCase moved[] = {{"MoveToQuestTarget", {"the target is in no cell"}, true}};
  // The move does not pass on to the next target: index 0 is still the rock without a cell, and
  // that is an error.
  expect_lines(game, moved);
}

// Covers the splitting of a line into words and then into reference, command and arguments.
TEST(ConsoleWords, LinesIntoWords) {
  // Commas and runs of blanks separate words; inside quotes they do not, and the quotes stay on
  // the word. A quote left open is closed at the end of the line. The split literals keep the
  // letters b and c out of the hex escapes before them, which would otherwise take them in as
  // digits.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"player.additem f 1", {"player.additem", "f", "1"}},
      {"a,b  c", {"a", "b", "c"}},
      {"say \"a, b\" c", {"say", "\"a, b\"", "c"}},
      {"x\"\"", {"\"x\""}},  // text before an opening quote joins the quoted word
      {"say \"\"", {"say", "\"\""}},
      {"say \"open end", {"say", "\"open end\""}},
      {"say \"", {"say"}},
      {"a\xc2\xa0" "b\xe3\x80\x80" "c", {"a", "b", "c"}},  // Unicode white space
      {"", {}},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(split_console_words(line), want) << line;

  // The dot divides the first word only: the part before it becomes the reference and the part
  // after it the command.
  const std::optional<ConsoleLine> line = parse_console_line("player.additem f 1");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->command, "additem");
  EXPECT_EQ(line->reference, "player");
  EXPECT_EQ(line->args, (std::vector<std::string>{"f", "1"}));
  // With the dot at either end one side would be missing, so the word stays whole as the command
  // and no reference is set.
  for (const char* edge : {".additem", "additem."}) {
    const std::optional<ConsoleLine> l = parse_console_line(edge);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->command, edge);
    EXPECT_EQ(l->reference, std::nullopt);
  }
  // A line of blanks has no words and gives no result, which run_line turns into its "empty line"
  // error.
  EXPECT_EQ(parse_console_line("  "), std::nullopt);
}

// Checks the texts that other outputs are built from, so a change here shows up in many of the
// expected lines above.
TEST(ConsoleWords, LabelsAndValues) {
  DataGame g(console_parts());
  const Game& game = g.game;
  EXPECT_EQ(ref_label(game, PLAYER_REF), "0x00000014 player");
  EXPECT_EQ(ref_label(game, QUEST), "0x00009200 CounterQuest");
  EXPECT_EQ(ref_label(game, sample::CHEST_REF), "0x00001000 LootChestRef");  // the placed editor id
  // Without an Editor ID the label falls back to the base form in brackets.
  EXPECT_EQ(ref_label(game, REF), "0x00009400 (0x00009300)");
  // Whole numbers print without decimals and others with two; a reference prints as its label, and
  // id 0 as "none".
  const std::pair<CallValue, const char*> values[] = {
      {CallValue::num(2.0), "2"},  {CallValue::num(0.5), "0.50"}, {CallValue::num(-3), "-3"},
      {CallValue::ref(0), "none"}, {CallValue::ref(PLAYER_REF), "0x00000014 player"},
  };
  for (const auto& [v, want] : values) EXPECT_EQ(value_text(game, v), want);
  // Quotes around a name are taken off before the lookup.
  EXPECT_EQ(form_from_text(game, "\"CounterQuest\""), QUEST);
  EXPECT_EQ(form_from_text(game, "0xA"), 10u);
  EXPECT_EQ(cell_label(game.data, *game.sim.world_data, std::nullopt), "no cell");
  EXPECT_EQ(cell_label(game.data, *game.sim.world_data, sample::INTERIOR), "0x00002002 0x00002002");
  // An exterior cell is labelled by its worldspace and not by its own id. The name StartQuest
  // appears because that worldspace shares its id with the quest.
  EXPECT_EQ(cell_label(game.data, *game.sim.world_data, CELL), "0x00002000 StartQuest (exterior)");
}

// Lists the forms a reference text can take, with the id it leads to or the full error.
TEST(ConsoleRefs, FormTexts) {
  constexpr FormId SECOND = 0x9402;
  DataParts p = console_parts();
  // A second placed reference of the same base gives "scripted:CounterScript#2" something to find;
  // without a number the first one, REF, is meant.
  p.place(SECOND, BASE, "REFR", CELL);
  p.data.forms_by_editor_id.emplace("counterscript", SCRIPT);
  DataGame g(p);
  struct Case {
    const char* text;
    // The type held decides the outcome: a FormId expects success and a text expects that error.
    // The table therefore writes FormId{...} around the ids.
    std::variant<FormId, const char*> want;
  };
  // A hex id takes at most 8 digits, so 0x000000ABC with 9 is refused although its value would
  // fit. Numbers after # start at 1 and may carry a plus. In "placed:scripted:CounterScript#2" the
  // inner part gives a placed reference, which is no base, so nothing is found.
  const Case cases[] = {
      {"PLAYER", FormId{0x14}},
      {"PlayerRef", FormId{0x14}},
      {"player1", "no form named player1"},
      {"0x0000ABCD", FormId{0xABCD}},
      {"0X+1f", FormId{0x1F}},
      {"0x000000ABC", "not a hex FormID: 0x000000ABC"},
      {"0xZZ", "not a hex FormID: 0xZZ"},
      {"0x", "not a hex FormID: 0x"},
      {"lootchestref", FormId{sample::CHEST_REF}},
      {"counterquest", FormId{QUEST}},
      {"GameHour", FormId{sample::GAME_HOUR}},
      {"scripted:CounterScript", FormId{REF}},
      {"scripted:CounterScript#+2", FormId{SECOND}},
      {"scripted:CounterScript#3", "no placed reference number 3 runs CounterScript"},
      {"scripted:CounterScript#0", "bad index in CounterScript (1-based)"},
      {"scripted:CounterScript#-1", "bad index in CounterScript (1-based)"},
      {"scripted:CounterScript#", "bad index in CounterScript (1-based)"},
      {"scripted:Nothing#1", "no form named Nothing"},
      {"Scripted:CounterScript", "no form named Scripted:CounterScript"},  // prefixes keep their case
      {"placed:0x9300", FormId{REF}},
      {"placed:scripted:CounterScript#2", "no placed reference of scripted:CounterScript#2"},
      {"created:0x9300", "no reference of 0x9300 was created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<FormId> got = resolve_console_ref(g.game, c.text);
    // Tests which of the two types the row holds; a null pointer here means that an error is
    // expected.
    if (const FormId* id = std::get_if<FormId>(&c.want)) {
      ASSERT_TRUE(got.has_value()) << got.error().message;
      EXPECT_EQ(*got, *id);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, std::get<const char*>(c.want));
    }
  }
}

// Each prefix names the form of the text after it; past 32 of them the
// text is refused for its depth, not taken for a name that matches nothing.
TEST(ConsoleRefs, NestedPrefixesStopAtTheirLimit) {
  DataGame g(console_parts());
  Game& game = g.game;
  // Builds a text with the given number of prefixes: nested(2) is "placed:placed:0x9300".
  auto nested = [](int prefixes) {
    std::string text;
    for (int i = 0; i < prefixes; ++i) text += "placed:";
    return text + "0x9300";
  };
  // 0x9300 has a placed reference, which is no base of another.
  EXPECT_EQ(resolve_console_ref(game, nested(1)).value_or(0), REF);
  // The innermost prefix gives REF, and the next one finds nothing placed from REF. That error
  // names "placed:0x9300" and comes out unchanged through the 30 prefixes around it.
  EXPECT_EQ(resolve_console_ref(game, nested(32)).error().message, "no placed reference of placed:0x9300");
  // One prefix more and the depth is refused before any lookup error can arise; the message names
  // the text left after the prefixes.
  EXPECT_EQ(resolve_console_ref(game, nested(33)).error().message, "more than 32 nested prefixes before 0x9300");
  // The same refusal has to reach the user through "set" in its own words, not as a form that
  // could not be found.
  const Result<ConsoleLines> line = run_line(game, "set GameMonth to " + nested(33));
  ASSERT_FALSE(line.has_value());
  EXPECT_EQ(line.error().message, "more than 32 nested prefixes before 0x9300");
}

}  // namespace
}  // namespace ziz::game
