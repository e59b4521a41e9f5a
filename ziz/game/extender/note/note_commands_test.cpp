/*
 * Checks the note commands by running them by name on a small game with three notes and two
 * quests. The fixture builds that game, and steps runs a list of calls in order and compares the
 * answers, so later rows rely on the state earlier rows left behind. Other checks look straight at
 * the stored note data, take the game through a save and a load, and call the module directly to
 * see which names it takes.
 */
#include "ziz/game/extender/note/note_commands.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// OTHER is neither a note nor a quest in the test data, so it serves as the unknown id for both.
// As a sound it is still accepted, because that argument only has to be a non-null reference.
constexpr FormId SOUND_NOTE = 0x9A00, VOICE_NOTE = 0x9A01, TEXT_NOTE = 0x9A02, QUEST_A = 0x9A10,
                 QUEST_B = 0x9A11, SOUND = 0x9A20, SPEAKER = 0x9A21, TOPIC = 0x9A22, OTHER = 0x9A30;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

testing::DataParts parts() {
  testing::DataParts p;
  // The values follow the field order of NoteData: text_a, type, text_b, text_c, number_a,
  // number_b, quests. This is the one note with texts, an image and a quest, so it can show that
  // an edit keeps the fields it does not touch.
  p.data.notes[SOUND_NOTE] = snap::NoteData{"a", 0, "b", "img\\sound.dds", SOUND, std::nullopt, {QUEST_A}};
  p.data.notes[VOICE_NOTE] = snap::NoteData{{}, 3, {}, {}, SPEAKER, TOPIC, {}};
  // Type 1 is neither the sound type nor the speaker type, and it differs from the 0 a missing
  // note answers.
  p.data.notes[TEXT_NOTE] = snap::NoteData{{}, 1, {}, {}, std::nullopt, std::nullopt, {}};
  for (FormId q : {QUEST_A, QUEST_B}) {
    p.data.quests[q].form_id = q;
    p.set_type(q, "QUST");
  }
  for (FormId note : {SOUND_NOTE, VOICE_NOTE, TEXT_NOTE}) p.set_type(note, "NOTE");
  return p;
}

// One call and the answer it must give.
struct Step {
  std::string_view name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

class NoteCommands : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so edits and read flags from one test do
  // not reach the next.
  testing::DataGame g{parts()};
  // Goes through the lookup by name rather than straight to the module, so a command missing from
  // the dispatcher's lists would show up here too.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  void steps(const std::vector<Step>& list) {
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the printed name and arguments
    // tell which row it was. After one failed setter, later rows may fail as a result.
    for (const Step& st : list) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);
  }
  std::vector<ScriptValue> quest_list(FormId note) {
    // The answer carries an array id, so the entries are looked up in the game's arrays and their
    // values copied out in entry order.
    const CommandResult res = run("getnotequestlist", {r(note)});
    const auto* a = std::get<ScriptValue>(res.v).as_array();
    const script::ArrayEntry* entry = script::array_get(g.game.arrays, a->id);
    std::vector<ScriptValue> out;
    for (const auto& [key, value] : entry->entries) out.push_back(value);
    return out;
  }
};

// The override wins over the permanent set until a permanent call drops it.
TEST_F(NoteCommands, ReadFlagsTakeTheOverrideFirst) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The first write puts the note in the permanent set. The plain 0 then adds a false override
  // that hides it, and the permanent 0 removes both. Near the end the note is permanently read
  // again, and the call with a bare number would clear it if numbers were taken as notes, so the
  // closing 1 shows that the call was ignored.
  steps({
      {"getnoteread", {r(TEXT_NOTE)}, num(0)},
      {"setnoteread", {r(TEXT_NOTE), n(1), n(1)}, num(0)},
      {"getnoteread", {r(TEXT_NOTE)}, num(1)},
      {"setnoteread", {r(TEXT_NOTE), n(0)}, num(0)},
      {"getnoteread", {r(TEXT_NOTE)}, num(0)},
      {"setnoteread", {r(TEXT_NOTE), n(0), n(1)}, num(0)},
      {"getnoteread", {r(TEXT_NOTE)}, num(0)},
      {"setnoteread", {r(TEXT_NOTE), n(NaN)}, num(0)},  // NaN reads as set
      {"getnoteread", {r(TEXT_NOTE)}, num(1)},
      {"setnoteread", {r(TEXT_NOTE), s("1"), n(1)}, num(0)},  // a text is no flag: cleared for good
      {"getnoteread", {r(TEXT_NOTE)}, num(0)},
      {"setnoteread", {r(TEXT_NOTE), n(1), n(1)}, num(0)},
      {"getnoteread", {r(TEXT_NOTE)}, num(1)},
      // No note: nothing is recorded for the id.
      {"setnoteread", {r(OTHER), n(1), n(1)}, num(0)},
      {"getnoteread", {r(OTHER)}, num(0)},
      {"setnoteread", {n(TEXT_NOTE), n(0), n(1)}, num(0)},  // a number names no note
      {"getnoteread", {r(TEXT_NOTE)}, num(1)},
  });
}

TEST_F(NoteCommands, FieldEditsAreCopiesOfTheWholeNote) {
  // The rows on SOUND_NOTE form a chain: OTHER is stored as its sound, the type goes from 0 to 3,
  // and the same value then answers as speaker while the sound reads null. The refused -0.5 shows
  // that the range is tested on the raw number, since dropping the fraction first would give a
  // valid 0.
  steps({
      {"getnotetype", {r(SOUND_NOTE)}, num(0)},
      {"getnotesound", {r(SOUND_NOTE)}, ref(SOUND)},
      {"getnotespeaker", {r(SOUND_NOTE)}, ref(0)},
      {"getnotespeaker", {r(VOICE_NOTE)}, ref(SPEAKER)},
      {"getnotetopic", {r(VOICE_NOTE)}, ref(TOPIC)},
      {"getnoteimage", {r(SOUND_NOTE)}, str("img\\sound.dds")},
      // The speaker goes only on a voice note, the sound only on a sound note.
      {"setnotespeaker", {r(SOUND_NOTE), r(SPEAKER)}, num(0)},
      {"setnotesound", {r(VOICE_NOTE), r(SOUND)}, num(0)},
      {"setnotesound", {r(SOUND_NOTE), r(OTHER)}, num(1)},
      {"getnotesound", {r(SOUND_NOTE)}, ref(OTHER)},
      // Turned into a voice note, the one field reads as the speaker.
      {"setnotetype", {r(SOUND_NOTE), n(3.9)}, num(0)},  // above 3 before truncation
      {"setnotetype", {r(SOUND_NOTE), n(3)}, num(1)},
      {"getnotetype", {r(SOUND_NOTE)}, num(3)},
      {"getnotespeaker", {r(SOUND_NOTE)}, ref(OTHER)},
      {"getnotesound", {r(SOUND_NOTE)}, ref(0)},
      {"setnotetype", {r(SOUND_NOTE), n(4)}, num(0)},
      {"setnotetype", {r(SOUND_NOTE), n(-0.5)}, num(0)},
      {"setnotetype", {r(SOUND_NOTE), n(std::numeric_limits<double>::quiet_NaN())}, num(0)},
      {"getnotetype", {r(SOUND_NOTE)}, num(3)},
      {"setnotetype", {r(SOUND_NOTE), s("2")}, num(1)},  // no number: type 0
      {"getnotetype", {r(SOUND_NOTE)}, num(0)},
      {"setnotetype", {r(SOUND_NOTE), n(2.9)}, num(1)},
      {"getnotetype", {r(SOUND_NOTE)}, num(2)},
      // A number is no reference: the topic is cleared.
      {"setnotetopic", {r(VOICE_NOTE), n(TOPIC)}, num(1)},
      {"getnotetopic", {r(VOICE_NOTE)}, ref(0)},
      {"setnotetopic", {r(TEXT_NOTE), r(TOPIC)}, num(1)},
      {"getnotetopic", {r(TEXT_NOTE)}, ref(TOPIC)},
      {"setnoteimage", {r(TEXT_NOTE), s("x.dds")}, num(1)},
      {"getnoteimage", {r(TEXT_NOTE)}, str("x.dds")},
      {"setnoteimage", {r(SOUND_NOTE), s("")}, num(1)},
      {"getnoteimage", {r(SOUND_NOTE)}, str("")},
      // No note.
      {"setnotetopic", {r(OTHER), r(TOPIC)}, num(0)},
      {"getnotetopic", {r(OTHER)}, ref(0)},
      {"getnoteimage", {}, str("")},
      {"getnotetype", {r(0)}, num(0)},
  });
  // The untouched fields of an edited note stay as they were.
  const snap::NoteData* edited = note_data(g.game, SOUND_NOTE);
  // Has to stop the test on null, because the checks below read through the pointer.
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->text_a, "a");
  EXPECT_EQ(edited->text_b, "b");
  EXPECT_EQ(edited->quests, std::vector<FormId>{QUEST_A});
  // Reads the loaded record directly; note_data would answer the edited copy, whose type is 2 by
  // now.
  EXPECT_EQ(g.game.data.notes.at(SOUND_NOTE).type, 0);  // the game data is never changed
}

TEST_F(NoteCommands, QuestListsKeepRepeatsAndRemoveEveryOne) {
  steps({
      {"addnotequest", {r(TEXT_NOTE), r(QUEST_B)}, num(1)},
      {"addnotequest", {r(TEXT_NOTE), r(QUEST_B)}, num(1)},
      {"addnotequest", {r(TEXT_NOTE), r(QUEST_A)}, num(1)},
      {"addnotequest", {r(TEXT_NOTE), r(OTHER)}, num(0)},  // no quest
      {"addnotequest", {r(TEXT_NOTE), n(QUEST_A)}, num(0)},
  });
  // Entries stay in the order they were added, with the repeat kept and the two refused calls
  // leaving no trace.
  EXPECT_EQ(quest_list(TEXT_NOTE), (std::vector<ScriptValue>{r(QUEST_B), r(QUEST_B), r(QUEST_A)}));
  steps({
      {"removenotequest", {r(TEXT_NOTE), r(QUEST_B)}, num(1)},
      {"removenotequest", {r(VOICE_NOTE), r(QUEST_B)}, num(1)},  // not listed: still stored
      {"removenotequest", {r(TEXT_NOTE), r(OTHER)}, num(0)},
  });
  // A single removal took out both entries of QUEST_B.
  EXPECT_EQ(quest_list(TEXT_NOTE), std::vector<ScriptValue>{r(QUEST_A)});
  EXPECT_TRUE(quest_list(VOICE_NOTE).empty());
  // Every call makes a new array, a missing note too.
  const CommandResult a = run("getnotequestlist", {r(OTHER)}), b = run("getnotequestlist", {r(OTHER)});
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::get<ScriptValue>(a.v).is_array());
}

// Note edits and read flags belong to the running game: a loaded game
// answers the game data again.
TEST_F(NoteCommands, ALoadedGameHasNoNoteEdits) {
  // Puts something in each store before saving: the permanent set, the override map, and edited
  // copies with a changed type and an added quest.
  steps({
      {"setnoteread", {r(TEXT_NOTE), n(1), n(1)}, num(0)},
      {"setnoteread", {r(VOICE_NOTE), n(1)}, num(0)},
      {"setnotetype", {r(SOUND_NOTE), n(2)}, num(1)},
      {"addnotequest", {r(TEXT_NOTE), r(QUEST_B)}, num(1)},
  });
  Result<GameSnapshot> saved = save_game_taking_refs(g.game);
  ASSERT_TRUE(saved) << saved.error().message;
  // The world is rebuilt from the saved simulation first, because load_game takes a finished world
  // along with the snapshot.
  auto world = sim::build_world_taking_refs(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world) << world.error().message;
  Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  // The fixture's run is tied to g.game, so the loaded game needs its own caller.
  auto on_loaded = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(*loaded, CommandContext{}, name, false, 0, args);
  };
  // The expected values are those of the test data: both notes unread, type 0 for SOUND_NOTE and
  // no quests on TEXT_NOTE.
  EXPECT_EQ(on_loaded("getnoteread", {r(TEXT_NOTE)}), num(0));
  EXPECT_EQ(on_loaded("getnoteread", {r(VOICE_NOTE)}), num(0));
  EXPECT_EQ(on_loaded("getnotetype", {r(SOUND_NOTE)}), num(0));
  EXPECT_EQ(note_data(*loaded, TEXT_NOTE)->quests, std::vector<FormId>{});
}

TEST_F(NoteCommands, OnlyTheListedNamesAreTheModules) {
  const ScriptValue args[] = {r(TEXT_NOTE)};
  // Calls the module itself, so NotMine comes from its own table and not from the search through
  // the dispatcher.
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
      note_commands(g.game, DispatchCall{{}, "getnotefont", false, 0, std::nullopt, args}).v));
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
      note_commands(g.game, DispatchCall{{}, "getnotetitle1", false, 0, std::nullopt, args}).v));
  // The same direct route with a listed name gives the type of TEXT_NOTE, so the refusals above
  // are due to the names and not to the way the call is built.
  EXPECT_EQ(note_commands(g.game, DispatchCall{{}, "getnotetype", false, 0, std::nullopt, args}), num(1));
}

// Every command the module takes is listed, so the dispatcher finds it.
TEST_F(NoteCommands, EveryListedNameIsAnswered) {
  // Has to change along with the command table whenever a row is added or removed.
  EXPECT_EQ(NOTE_COMMAND_NAMES.size(), 15u);
  // The commands run without arguments, so this also checks that each handler copes with an empty
  // list and gives an answer of its own.
  for (std::string_view name : NOTE_COMMAND_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(run(name).v)) << name;
}

}  // namespace
}  // namespace ziz::game
