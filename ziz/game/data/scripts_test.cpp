/*
 * Checks the script lookups on small made-up games, from form labels to the run-time record of a
 * quest. A builder fills a DataParts with scripts, bases, quests and placed references, DataGame
 * turns it into a game, and the lookups are asked about that game. Most script tests start from
 * parts(), which reaching_parts() extends with one more reference; the talking actor, plugin and
 * topic tests build data of their own. Where a running script is needed, a GameHost runs the unit
 * from reaching_unit() on the game, and results are read from the instances and the event log.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::call_stmt;
using testing::compiled_script;
using testing::DataGame;
using testing::DataParts;
using testing::sample::CELL;
namespace sample = testing::sample;

// The first two ids get a compiled script in parts(). MISSING_SCRIPT is named by a base and a
// quest but never added to the table, so lookups that end at it must give nothing.
constexpr FormId SCRIPT = 0x9100, QUEST_SCRIPT = 0x9101, MISSING_SCRIPT = 0x9102;
constexpr FormId QUEST = 0x9200, BROKEN_QUEST = 0x9201;
constexpr FormId BASE = 0x9300, BARE_BASE = 0x9301, NPC = 0x9302, TEMPLATE = 0x9303;
constexpr FormId REF = 0x9400, NPC_REF = 0x9401, SPEAKER = 0x9402;
constexpr FormId SPEAKER_BASE = 0x9500, SPEAKER_SCRIPT = 0x9501, TALKER = 0x9502, TALKER_2 = 0x9503;
// The call number the talking actor scripts put in their statements; talk_parts() and the test
// that uses it must agree on it.
constexpr std::uint16_t TALKING_ACTOR = 0x1171;

// The shared data set. Its forms come in pairs, one whose script is in the table and one whose
// script is not, so a test can tell a script that is merely named from one that is found.
DataParts parts() {
  DataParts p;
  // The indexes are deliberately not consecutive: 2 is undeclared, and 3 is declared with an empty
  // name. Later tests rely on both, and on index 0 being an integer and 1 a float.
  p.add_script(SCRIPT, compiled_script("RefScript", {{0, "count", true}, {1, "ratio", false}, {3, "", false}}));
  p.add_script(QUEST_SCRIPT, compiled_script("QuestScript", {{0, "stage", true}}));
  // This assignment replaces the whole map, so the entry for NPC further down has to be added
  // after it.
  p.data.base_scripts = {{BASE, SCRIPT}, {BARE_BASE, MISSING_SCRIPT}, {TEMPLATE, QUEST_SCRIPT}};
  snap::QuestData q;
  q.form_id = QUEST;
  q.script = QUEST_SCRIPT;
  p.data.quests.emplace(QUEST, q);
  snap::QuestData broken;
  broken.form_id = BROKEN_QUEST;
  broken.script = MISSING_SCRIPT;
  p.data.quests.emplace(BROKEN_QUEST, broken);
  p.data.editor_ids.emplace(QUEST, "MyQuest");
  // Keys of this map are stored lowered, because the lookup lowers the name it is given and then
  // wants an exact match. The label map above keeps the spelling "MyQuest".
  p.data.forms_by_editor_id.emplace("myquest", QUEST);
  p.data.forms_by_editor_id.emplace("caf\xc3\xa9", BASE);

  // The actor base and its template run different scripts: NPC has SCRIPT and TEMPLATE has
  // QUEST_SCRIPT. With template_script set the template must win, so the result shows which of the
  // two was used.
  snap::ActorBaseData templ;
  templ.signature = snap::NPC_SIGNATURE;
  snap::ActorBaseData npc = templ;
  npc.template_id = TEMPLATE;
  npc.template_script = true;
  p.data.actor_bases.emplace(NPC, npc);
  p.data.actor_bases.emplace(TEMPLATE, templ);
  p.data.base_scripts.emplace(NPC, SCRIPT);
  p.place(REF, BASE, "REFR", CELL);
  p.place(NPC_REF, NPC, "ACHR", CELL);
  return p;
}

TEST(ScriptLookups, FormLabelsAndEditorIds) {
  DataGame g(parts());
  const snap::GameData& d = g.game.data;
  EXPECT_EQ(form_label(d, QUEST), "MyQuest");
  EXPECT_EQ(form_label(d, 0xAB), "0x000000AB");
  EXPECT_EQ(form_by_editor_id(d, "MYQUEST"), QUEST);
  EXPECT_EQ(form_by_editor_id(d, "caf\xc3\xa9"), BASE);
  // The capital letter is the bytes C3 89 and the small one C3 A9. Lowering A to Z leaves both
  // bytes alone, so the name becomes "caf" with C3 89 and misses the stored key.
  EXPECT_EQ(form_by_editor_id(d, "CAF\xc3\x89"), std::nullopt);  // only A to Z fold
  EXPECT_EQ(script_source_name("console"), std::nullopt);
  EXPECT_EQ(script_source_name("query"), std::nullopt);
  // The unit labels are compared with case, so this spelling is an ordinary source name.
  EXPECT_EQ(script_source_name("Console"), "Console");
}

TEST(ScriptLookups, ReferenceScripts) {
  DataParts p = parts();
  p.place(0x9405, BARE_BASE, "REFR", CELL);
  DataGame g(p);
  Game& game = g.game;
  EXPECT_EQ(reference_script(game, REF), SCRIPT);
  EXPECT_EQ(reference_script(game, 0x9405), std::nullopt);  // its script is not in the table
  EXPECT_EQ(reference_script(game, NPC_REF), QUEST_SCRIPT);  // the template supplies the script
  EXPECT_EQ(reference_script(game, 0xDEAD), std::nullopt);
  // The player without a live or placed record runs base 7's script.
  EXPECT_EQ(reference_script(game, PLAYER_REF), std::nullopt);
  // PLAYER_REF has no record to take a base from, so an override keyed by PLAYER_BASE takes effect
  // only if the lookup falls back to that base.
  game.script_overrides[PLAYER_BASE] = SCRIPT;
  EXPECT_EQ(reference_script(game, PLAYER_REF), SCRIPT);
  // An entry that holds nothing differs from no entry at all: it says the script was removed, and
  // must stop the lookup from going on to base_scripts, where BASE still has SCRIPT.
  game.script_overrides[BASE] = std::nullopt;  // RemoveScript
  EXPECT_EQ(reference_script(game, REF), std::nullopt);
}

TEST(ScriptLookups, QuestScripts) {
  DataGame g(parts());
  Game& game = g.game;
  // Kind 1 marks a quest and kind 0 a reference; script_owner_instance() picks the instance by it.
  EXPECT_EQ(quest_script(game, QUEST), (ScriptOwner{1, QUEST, QUEST_SCRIPT}));
  EXPECT_EQ(quest_script(game, BROKEN_QUEST), std::nullopt);  // never taken as a reference
  EXPECT_EQ(quest_script(game, REF), (ScriptOwner{0, REF, SCRIPT}));
}

// A running unit whose reference list holds every kind of slot: 1 the
// quest, 2 a placed reference, 3 its local variable 5, 4 the chance
// global, 5 an unmapped form, 6 a reference whose script is not in the
// script table, 7 the quest whose script is missing.
constexpr FormId BARE_REF = 0x9405;
// An index among the unit's variables, not a slot number. Slot 3 leads to this variable, while
// slot 5 is the unmapped one.
constexpr std::uint16_t LOCAL_TARGET = 5;

// Slots count from 1 but the vector from 0, so refs[2] is slot 3 and refs[4] is slot 5. The zeros
// in the list only hold those places until the two lines below overwrite them.
snap::CompiledScript reaching_unit() {
  snap::CompiledScript unit = compiled_script("Reacher", {{LOCAL_TARGET, "target", false}},
                                              {QUEST, REF, 0, sample::CHANCE_GLOBAL, 0, BARE_REF, BROKEN_QUEST});
  unit.header.refs[2] = script::RefSlot(script::RefSlot::Local{LOCAL_TARGET});
  unit.header.refs[4] = script::RefSlot(script::RefSlot::Unmapped{0x0A000123});
  return unit;
}

// Adds the reference behind slot 6. Its base names MISSING_SCRIPT, so the slot yields a form but
// no script.
DataParts reaching_parts() {
  DataParts p = parts();
  p.place(BARE_REF, BARE_BASE, "REFR", CELL);
  return p;
}

// Follows a slot to its form and on to the script that form runs, and checks that a failure at
// either step gives its own message.
TEST(ScriptLookups, TheOwnerAReferenceSlotReaches) {
  DataGame g(reaching_parts());
  const snap::CompiledScript unit = reaching_unit();
  const ScriptOwner quest{1, QUEST, QUEST_SCRIPT}, ref{0, REF, SCRIPT};
  struct Case {
    const char* what;
    std::uint16_t slot;
    std::optional<script::Value> local;  // what the local variable holds
    // Either the owner reached or the exact error text.
    std::variant<ScriptOwner, std::string> outcome;
  };
  // A number in the local variable counts as an id only when it is whole and fits 32 bits. So 7.5,
  // -1 and 4294967296, one past the largest id, are reported as an empty slot, just like the null
  // reference and a variable never written.
  const Case cases[] = {
      {"a quest slot", 1, std::nullopt, quest},
      {"a reference slot", 2, std::nullopt, ref},
      {"a local holding the reference", 3, script::Value::ref(REF), ref},
      {"a local holding the id as a whole number", 3, script::Value::num(REF), ref},
      {"a local holding the quest", 3, script::Value::ref(QUEST), quest},
      {"a local holding a fraction", 3, script::Value::num(7.5), std::string("reference slot 3 is empty")},
      {"a local holding the null reference", 3, script::Value::ref(0), std::string("reference slot 3 is empty")},
      {"a local never written", 3, std::nullopt, std::string("reference slot 3 is empty")},
      {"a local holding a negative number", 3, script::Value::num(-1), std::string("reference slot 3 is empty")},
      {"a local holding a number past 32 bits", 3, script::Value::num(4294967296.0),
       std::string("reference slot 3 is empty")},
      {"a global variable runs no script", 4, std::nullopt, std::string("0x0000003A runs no script")},
      {"an unmapped slot", 5, std::nullopt, std::string("reference slot 5 holds unmapped FormID 0x0A000123")},
      {"a reference whose script is missing", 6, std::nullopt, std::string("0x00009405 runs no script")},
      {"a quest whose script is missing", 7, std::nullopt, std::string("0x00009201 runs no script")},
      {"slot 0", 0, std::nullopt, std::string("reference slot 0 is not in the list")},
      {"a slot past the list", 8, std::nullopt, std::string("reference slot 8 is not in the list")},
  };
  // The cases share one game, since the lookup takes it as const, but each gets new locals and a
  // new host so that no value carries over.
  for (const Case& c : cases) {
    LocalsMap locals;
    // Without a value the map stays empty, which is how the case of a local never written arises.
    if (c.local) locals.emplace(LOCAL_TARGET, *c.local);
    GameHost host(g.game, unit, LocalFrame::own(locals));
    const Result<ScriptOwner> target = script_slot_target(host, g.game, c.slot);
    if (const auto* owner = std::get_if<ScriptOwner>(&c.outcome)) {
      // The assertion comes before the dereference on the next line, because a failed result holds
      // no owner to compare.
      ASSERT_TRUE(target) << c.what << ": " << target.error().message;
      EXPECT_EQ(*target, *owner) << c.what;
    } else {
      ASSERT_FALSE(target) << c.what;
      EXPECT_EQ(target.error().message, std::get<std::string>(c.outcome)) << c.what;
    }
  }
}

// A script's write and read of another owner's variable, through the
// host: the target script's declaration decides the stored type, and an
// undeclared variable is reported once, by the store.
TEST(ScriptLookups, VariablesOfAnotherOwnerThroughItsSlot) {
  using event::ScriptVariableNote;
  // COUNT and RATIO are the integer and the float that SCRIPT declares, and QUEST_SCRIPT also
  // declares an integer at 0. ADDED is 0x8000 plus 1, the second entry of the list of variables
  // added at run time.
  constexpr std::uint16_t COUNT = 0, RATIO = 1, UNDECLARED = 9, ADDED = 0x8001;
  struct Case {
    const char* what;
    std::uint16_t slot, index;
    // The letter the access is compiled with. It settles the stored type only when the target
    // script does not declare the variable: 2.5 at index 9 is stored as 2 with the short letter
    // and as 2.5 with the float one.
    bool float_letter;
    std::optional<double> written;  // none: a read
    InstanceOwner owner;
    std::variant<ScriptVarValue, std::string> outcome;  // stored (or read), or the error
    std::vector<ScriptVariableNote> notes;
  };
  const InstanceOwner ref = InstanceOwner::ref(REF), quest = InstanceOwner::quest(QUEST);
  // The note names the running unit as the source, but the owner of the variable as the place.
  const ScriptVariableNote undeclared{"Reacher", "ref:0x00009400", UNDECLARED};
  // A declared integer drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3. A number
  // beyond the 32-bit range, such as 3e9, becomes -2147483648 instead of wrapping or stopping at
  // the highest integer.
  const Case cases[] = {
      {"an integer variable truncates", 2, COUNT, false, 3.9, ref, ScriptVarValue::num(3), {}},
      {"an integer variable truncates a float write", 2, COUNT, true, -3.9, ref, ScriptVarValue::num(-3), {}},
      {"an integer variable takes the lowest integer out of range", 2, COUNT, false, 3e9, ref,
       ScriptVarValue::num(-2147483648.0), {}},
      {"a float variable keeps the fraction", 2, RATIO, false, 2.5, ref, ScriptVarValue::num(2.5), {}},
      {"an added variable keeps the fraction", 2, ADDED, false, 2.5, ref, ScriptVarValue::num(2.5), {}},
      {"a quest's integer variable", 1, COUNT, true, 7.9, quest, ScriptVarValue::num(7), {}},
      {"an undeclared write is noted and stored as an integer", 2, UNDECLARED, false, 2.5, ref,
       ScriptVarValue::num(2), {undeclared}},
      {"an undeclared float write is noted and kept", 2, UNDECLARED, true, 2.5, ref, ScriptVarValue::num(2.5),
       {undeclared}},
      {"an undeclared read is noted", 2, UNDECLARED, false, std::nullopt, ref, ScriptVarValue::num(0),
       {undeclared}},
      {"a write through an unmapped slot", 5, COUNT, false, 1, ref,
       std::string("reference slot 5 holds unmapped FormID 0x0A000123"), {}},
  };
  // Each case gets its own game, as a stored value or a logged note from one case would otherwise
  // show up in the next.
  for (const Case& c : cases) {
    DataGame g(reaching_parts());
    // Position 0 is an empty entry and position 1 is "added", so 0x8001 is a known variable and
    // 0x8000 is not.
    g.game.jip10.added_vars[SCRIPT] = {"", "added"};
    const snap::CompiledScript unit = reaching_unit();
    const script::VarRef var{c.slot, script::VarSlot::Local{c.index, c.float_letter ? script::VarLetter::Float
                                                                                      : script::VarLetter::Short}};
    std::variant<ScriptVarValue, std::string> got;
    {
      GameHost host(g.game, unit, LocalFrame::own());
      if (c.written) {
        // The value is read back from the expected owner's instance, not through the host, which
        // shows that the write landed there and not on the running script. A failed access leaves
        // its error in the host, to be fetched with take_var_failure().
        if (host.set_var(var, script::Value::num(*c.written))) got = find_script_var(g.game, c.owner, c.index);
        else got = host.take_var_failure();
      } else {
        const script::VarRead read = host.get_var(var);
        if (read) got = *read;
        else got = host.take_var_failure();
      }
    }
    EXPECT_EQ(got, c.outcome) << c.what;
    std::vector<ScriptVariableNote> notes;
    for (const LoggedEvent& e : g.game.event_log) {
      if (const auto* n = e.event.as<ScriptVariableNote>()) notes.push_back(*n);
      // An undeclared variable must appear as a note alone; a warning beside it would report the
      // same access twice.
      EXPECT_EQ(e.event.as<event::ScriptWarning>(), nullptr) << c.what;
    }
    EXPECT_EQ(notes, c.notes) << c.what;
  }
}

// A run's own variable in an instance frame goes by the script the game
// records for the owner, which may be one compiled while the game runs;
// without one, the variable's letter decides.
TEST(ScriptLookups, AnInstanceFrameStoresByTheScriptOnRecord) {
  // OWNER is not placed in the world and RUN_TIME is not in the game data's script table, so the
  // type can come only from the instance's record and the game's own compiled scripts.
  constexpr FormId RUN_TIME = 0xFF000010, OWNER = 0x9406;
  constexpr std::uint16_t INDEX = 2;
  struct Case {
    const char* what;
    std::optional<bool> declared_integer;  // none: the owner has no instance yet
    bool float_letter;
    ScriptVarValue stored;
  };
  // In the last two cases the letter contradicts the declaration: a short letter on a float
  // variable keeps 2.5, and a float letter on an integer variable stores 2. The declaration wins
  // whenever a script is on record.
  const Case cases[] = {
      {"no script on record, a short letter", std::nullopt, false, ScriptVarValue::num(2)},
      {"no script on record, a float letter", std::nullopt, true, ScriptVarValue::num(2.5)},
      {"a run-time script's float variable", false, false, ScriptVarValue::num(2.5)},
      {"a run-time script's integer variable", true, true, ScriptVarValue::num(2)},
  };
  for (const Case& c : cases) {
    DataGame g(parts());
    const InstanceOwner owner = InstanceOwner::ref(OWNER);
    if (c.declared_integer) {
      // The script goes into the game's compiled_scripts, where scripts made during play are kept,
      // and the instance points to it by id.
      g.game.compiled_scripts.emplace(RUN_TIME, compiled_script("RunTime", {{INDEX, "v", *c.declared_integer}}));
      g.game.instances[owner].script = RUN_TIME;
    }
    const snap::CompiledScript unit = reaching_unit();
    {
      GameHost host(g.game, unit, LocalFrame::instance(owner));
      // No slot means the variable belongs to the running script itself, here the instance that
      // the frame names.
      const script::VarRef var{std::nullopt, script::VarSlot::Local{INDEX, c.float_letter ? script::VarLetter::Float
                                                                                        : script::VarLetter::Short}};
      ASSERT_TRUE(host.set_var(var, script::Value::num(2.5))) << c.what;
    }
    EXPECT_EQ(find_script_var(g.game, owner, INDEX), c.stored) << c.what;
    EXPECT_TRUE(g.game.event_log.empty()) << c.what;
  }
}

TEST(ScriptLookups, StoredVariablesTakeTheirDeclaredType) {
  DataGame g(parts());
  Game& game = g.game;
  const InstanceOwner owner = InstanceOwner::ref(REF);
  game.jip10.added_vars[SCRIPT] = {"", "added"};
  // as_integer is the fallback for variables the script does not declare. The rows set it against
  // the declaration where they can, to show that a declared type ignores it.
  struct Case {
    std::uint16_t index;
    ScriptVarValue value;
    bool as_integer;
    ScriptVarValue stored;
    bool reported;
  };
  // 2147483648 is one above the highest 32-bit integer and already gives the lowest one, while
  // -2147483648 still fits and stays as it is. A reference put in an integer variable is stored as
  // its id number: 0x1234 fits, but 0xF0000000 is too large and gives the lowest integer too.
  const Case cases[] = {
      {0, ScriptVarValue::num(3.9), false, ScriptVarValue::num(3), false},
      {0, ScriptVarValue::num(-3.9), false, ScriptVarValue::num(-3), false},
      {0, ScriptVarValue::num(3e9), false, ScriptVarValue::num(-2147483648.0), false},
      {0, ScriptVarValue::num(2147483648.0), false, ScriptVarValue::num(-2147483648.0), false},
      {0, ScriptVarValue::num(-2147483648.0), false, ScriptVarValue::num(-2147483648.0), false},
      {0, ScriptVarValue::ref(0xF0000000), false, ScriptVarValue::num(-2147483648.0), false},
      {0, ScriptVarValue::ref(0x1234), false, ScriptVarValue::num(0x1234), false},
      {1, ScriptVarValue::num(2.5), true, ScriptVarValue::num(2.5), false},     // declared float
      {0x8001, ScriptVarValue::num(2.5), true, ScriptVarValue::num(2.5), false},  // added: as it is
      {0x8000, ScriptVarValue::num(2.5), true, ScriptVarValue::num(2), true},     // an empty entry
      {9, ScriptVarValue::num(2.5), false, ScriptVarValue::num(2.5), true},
  };
  for (const Case& c : cases) {
    // The cases share one game and its log grows, so the count is taken before the store and only
    // the difference is checked.
    const std::size_t events = game.event_log.size();
    set_script_var(game, owner, SCRIPT, c.index, c.value, "SetRefVariable", c.as_integer);
    EXPECT_EQ(game.instances.at(owner).vars.at(c.index), c.stored) << c.index;
    ASSERT_EQ(game.event_log.size(), events + (c.reported ? 1 : 0)) << c.index;
    if (c.reported) {
      const auto* e = game.event_log.back().event.as<event::ScriptVariableNote>();
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(*e, (event::ScriptVariableNote{"SetRefVariable", "ref:0x00009400", c.index}));
    }
  }
  // The script passed to the stores is now on the instance's record.
  EXPECT_EQ(game.instances.at(owner).script, SCRIPT);
  // Without a script nothing is looked up and nothing is reported.
  set_script_var(game, InstanceOwner::effect(4), std::nullopt, 2, ScriptVarValue::num(-7.5), "console", true);
  // With no script the flag alone decides, so -7.5 is cut to -7.
  EXPECT_EQ(game.instances.at(InstanceOwner::effect(4)).vars.at(2), ScriptVarValue::num(-7));
  // An instance the game already holds keeps the script it has on record,
  // none included: a store does not make its owner run another script.
  game.instances[InstanceOwner::ref(NPC_REF)];
  // The script passed in still gives the type, although the instance has none on record: index 0
  // of SCRIPT is an integer, so 1.5 is stored as 1 even with the flag off.
  set_script_var(game, InstanceOwner::ref(NPC_REF), SCRIPT, 0, ScriptVarValue::num(1.5), "fos_convert", false);
  EXPECT_EQ(game.instances.at(InstanceOwner::ref(NPC_REF)).script, std::nullopt);
  EXPECT_EQ(game.instances.at(InstanceOwner::ref(NPC_REF)).vars.at(0), ScriptVarValue::num(1));

  // A declared variable with an empty name gives an empty string, whereas an empty added entry and
  // an index that nobody declared give no name at all.
  EXPECT_EQ(script_var_name(game, SCRIPT, 1), "ratio");
  EXPECT_EQ(script_var_name(game, SCRIPT, 3), "");
  EXPECT_EQ(script_var_name(game, SCRIPT, 0x8001), "added");
  EXPECT_EQ(script_var_name(game, SCRIPT, 0x8000), std::nullopt);
  EXPECT_EQ(script_var_name(game, SCRIPT, 7), std::nullopt);
}

TEST(ScriptLookups, EventSourceTexts) {
  EXPECT_EQ(event_source_text(InstanceOwner::ref(0x14)), "ref:0x00000014");
  EXPECT_EQ(event_source_text(InstanceOwner::quest(0xABC)), "quest:0x00000ABC");
  // The holder is the first argument but comes last in the text. Form ids are written as eight
  // hexadecimal digits; an effect number is written in decimal.
  EXPECT_EQ(event_source_text(InstanceOwner::held_item(0x14, 0x1F)), "item:0x0000001F@0x00000014");
  EXPECT_EQ(event_source_text(InstanceOwner::effect(12)), "effect:12");
  EXPECT_EQ(event_source_text(InstanceOwner::challenge(0x77)), "challenge:0x00000077");
}

// Scripts naming talking actors: the speaker's own script calls the
// function without a receiver; others name the speaker in their reference
// list.
DataParts talk_parts(std::vector<snap::CompiledScript> others) {
  // Builds a speaker whose own script names TALKER, plus the given scripts. They get ids from
  // 0x9600 upwards in the order passed, which the override test uses to pick the first.
  DataParts p;
  p.data.base_scripts.emplace(SPEAKER_BASE, SPEAKER_SCRIPT);
  p.place(SPEAKER, SPEAKER_BASE, "REFR", CELL);
  // Receiver 0 means the call is made on the script's own reference, and the argument is slot 1,
  // which holds TALKER.
  p.add_script(SPEAKER_SCRIPT, compiled_script("SpeakerScript", {}, {TALKER}, {},
                                               {call_stmt(TALKING_ACTOR, 0, {1})}));
  FormId id = 0x9600;
  for (auto& s : others) p.add_script(id++, std::move(s));
  return p;
}

TEST(ScriptLookups, TalkingActivatorActors) {
  using script::Stmt;
  // Nested inside a conditional and a loop, on the speaker by reference.
  script::Stmt::If nested;
  // The search has to go into the arms of a conditional and the bodies of loops; a scan of the top
  // statements alone would miss this call.
  script::Arm arm;
  arm.body = {Stmt::While{script::XExpr::Num{1, "1"}, {call_stmt(TALKING_ACTOR, 1, {2})}}};
  nested.arms.push_back(arm);
  auto same = compiled_script("Same", {}, {SPEAKER, TALKER}, {script::ScriptBlock{0, std::nullopt, {Stmt(nested)}}});
  auto differ = compiled_script("Differ", {}, {SPEAKER, TALKER_2}, {},
                                {call_stmt(TALKING_ACTOR, 1, {2})});
  // This call has no receiver and sits in a script the speaker does not run, so it must not count
  // for the speaker.
  auto foreign = compiled_script("Foreign", {}, {TALKER_2}, {}, {call_stmt(TALKING_ACTOR, 0, {1})});
  // The receiver is right, but the argument slot names no form, so the call contributes no actor
  // and no conflict.
  auto local_arg = compiled_script("LocalArg", {}, {SPEAKER, 0}, {}, {call_stmt(TALKING_ACTOR, 1, {2})});
  // One argument lies past the one-entry list and the other is slot 0, which is no slot; both
  // calls must be passed over.
  auto past = compiled_script("Past", {}, {SPEAKER}, {}, {call_stmt(TALKING_ACTOR, 1, {5}), call_stmt(TALKING_ACTOR, 1, {0})});
  {
    DataGame g(talk_parts({same, foreign, local_arg, past}));
    EXPECT_EQ(talking_activator_actor(g.game, SPEAKER), TALKER);  // the same actor twice
  }
  {
    DataGame g(talk_parts({same, differ}));
    EXPECT_EQ(talking_activator_actor(g.game, SPEAKER), std::nullopt);  // two different actors
  }
  {
    DataGame g(talk_parts({}));
    EXPECT_EQ(talking_activator_actor(g.game, 0xDEAD), std::nullopt);  // no script is its own
  }
  {
    // The speaker's own script is the one the running game gave its base:
    // SetScript makes another script its own, RemoveScript leaves it none.
    DataGame g(talk_parts({foreign}));
    // 0x9600 is the foreign script. Once it is the speaker's own, its call without a receiver
    // counts and the one in SPEAKER_SCRIPT no longer does, so the answer changes from TALKER to
    // TALKER_2 instead of becoming a conflict.
    g.game.script_overrides[SPEAKER_BASE] = 0x9600;
    EXPECT_EQ(talking_activator_actor(g.game, SPEAKER), TALKER_2);
    g.game.script_overrides[SPEAKER_BASE] = std::nullopt;
    EXPECT_EQ(talking_activator_actor(g.game, SPEAKER), std::nullopt);
  }
}

// Three plugins; the override lists hold their load-order indexes.
constexpr FormId OVERRIDDEN = 0x00000A01, SINGLE = 0x01000A02, UNLISTED = 0x02000A03, MADE = 0xFE000A04;
// The top byte of both ids would name a plugin, 1 and 2, but UNKNOWN gets no type in
// plugin_parts() and so stays an unknown form.
constexpr FormId EMPTY_LIST = 0x01000A05, UNKNOWN = 0x02000A06;

DataParts plugin_parts() {
  DataParts p;
  p.data.plugin_names = {"FalloutNV.esm", "Mod.esp", "Late.esp"};
  // Each list runs in load order and its last entry is the last plugin to touch the form:
  // OVERRIDDEN comes from plugin 0 and was last changed by plugin 2.
  p.data.plugin_overrides = {{OVERRIDDEN, {0, 2}}, {SINGLE, {1}}, {EMPTY_LIST, {}}};
  for (FormId id : {OVERRIDDEN, SINGLE, UNLISTED, MADE, EMPTY_LIST}) p.set_type(id, "MISC");
  return p;
}

TEST(ScriptLookups, ThePluginHistoryOfAForm) {
  DataGame g(plugin_parts());
  const snap::GameData& d = g.game.data;
  const struct {
    FormId form;
    std::optional<std::uint8_t> index;
  } indexes[] = {
      {OVERRIDDEN, 2},           {SINGLE, 1},
      {UNLISTED, 0x02},          // no list: the id's own plugin
      {EMPTY_LIST, 0x01},        // an empty list counts as none
      {MADE, std::nullopt},      // made at run time
      {UNKNOWN, std::nullopt},
  };
  for (const auto& c : indexes) EXPECT_EQ(form_override_index(d, c.form), c.index) << std::hex << c.form;

  // The named plugin's index is compared with the last entry of the list. For OVERRIDDEN, ending
  // in 2, "Mod.esp" with index 1 gives true even though it is not in the list, and "Late.esp" with
  // index 2 gives false. A form with one entry or no list is not overridden, even when its plugin
  // loads after the named one.
  const struct {
    FormId form;
    std::string_view plugin;
    bool overridden;
  } overrides[] = {
      {OVERRIDDEN, "falloutnv.ESM", true},  // a later plugin changes it
      {OVERRIDDEN, "Mod.esp", true},        // the last toucher loads after the named one
      {OVERRIDDEN, "Late.esp", false},      // the last to touch it
      {SINGLE, "FalloutNV.esm", false},     // one plugin only
      {UNLISTED, "FalloutNV.esm", false},
      {OVERRIDDEN, "", false},
      {OVERRIDDEN, "Other.esp", false},
  };
  for (const auto& c : overrides)
    EXPECT_EQ(is_form_overridden(d, c.form, c.plugin), c.overridden) << std::hex << c.form << " " << c.plugin;
}

TEST(ScriptLookups, TopicInfosFollowTheirQuestsPriority) {
  constexpr FormId TOPIC = 0xB000, PLAIN_TOPIC = 0xB001, HIGH = 0xB100, LOW = 0xB101, MISSING = 0xB102;
  constexpr FormId I_LOW = 0xB200, I_NONE = 0xB201, I_HIGH = 0xB202, I_MISSING = 0xB203, I_UNKNOWN = 0xB204,
                   I_HIGH_2 = 0xB205;
  DataParts p;
  for (auto [quest, priority] : {std::pair{HIGH, 70}, std::pair{LOW, 20}}) {
    snap::QuestData q;
    q.form_id = quest;
    q.priority = static_cast<std::uint8_t>(priority);
    p.data.quests.emplace(quest, q);
  }
  // I_UNKNOWN is left out on purpose: it stands in the topic's list without an info record.
  // MISSING never enters the quest table either.
  for (auto [info, quest] : {std::pair<FormId, std::optional<FormId>>{I_LOW, LOW}, {I_NONE, std::nullopt},
                             {I_HIGH, HIGH}, {I_MISSING, MISSING}, {I_HIGH_2, HIGH}}) {
    snap::DialogueInfo i;
    i.link_a = quest;
    p.data.dialogue_entries.emplace(info, i);
  }
  p.data.topic_infos[TOPIC] = {I_LOW, I_NONE, I_HIGH, I_MISSING, I_UNKNOWN, I_HIGH_2};
  p.data.fallback_topic_infos[TOPIC] = {I_LOW};  // `topic_infos` wins
  p.data.fallback_topic_infos[PLAIN_TOPIC] = {I_LOW, I_HIGH};
  DataGame g(std::move(p));
  const snap::GameData& d = g.game.data;
  for (auto [info, priority] : {std::pair{I_LOW, 20}, std::pair{I_NONE, 0}, std::pair{I_HIGH, 70},
                                std::pair{I_MISSING, 0}, std::pair{I_UNKNOWN, 0}})
    EXPECT_EQ(info_quest_priority(d, info), priority) << std::hex << info;
  // The listed priorities are 20, 0, 70, 0, 0 and 70. The two infos at 70 move to the front in
  // their listed order and the three at 0 keep theirs, which a sort that is not stable would not
  // ensure.
  EXPECT_EQ(topic_infos_by_priority(d, TOPIC), (std::vector<FormId>{I_HIGH, I_HIGH_2, I_LOW, I_NONE, I_MISSING, I_UNKNOWN}));
  EXPECT_EQ(topic_infos_by_priority(d, PLAIN_TOPIC), (std::vector<FormId>{I_HIGH, I_LOW}));
  EXPECT_TRUE(topic_infos_by_priority(d, 0xBEEF).empty());
}

TEST(ScriptLookups, AQuestsRunTimeRecordIsMadeOnFirstUse) {
  DataGame g(parts());
  // Confirms that the record is absent beforehand, so the next call really has to make it.
  EXPECT_FALSE(g.game.quests.contains(QUEST));
  QuestProgress& made = quest_state_mut(g.game, QUEST);
  EXPECT_EQ(made, QuestProgress{});
  made.running = true;
  made.stages_done.insert(10);
  // A second use finds the same record and keeps what it holds.
  EXPECT_EQ(&quest_state_mut(g.game, QUEST), &g.game.quests.at(QUEST));
  EXPECT_TRUE(g.game.quests.at(QUEST).running);
  EXPECT_TRUE(g.game.quests.at(QUEST).stages_done.contains(10));
}

}  // namespace
}  // namespace ziz::game
