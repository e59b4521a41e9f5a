/*
 * Answers the script commands that read and change notes. One table maps each command name to its
 * handler, and two handlers serve a pair of names each and tell them apart by call.name. Reads go
 * through note_data, which prefers an edited copy to the loaded record; field changes go through
 * store_edit, which keeps a whole edited copy in JgEditState. Read flags live in the same state
 * but apart from the copies, as a map of overrides and a permanent set.
 */
#include "ziz/game/extender/note/note_commands.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jg_edit_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;


// The note is always a reference value: a number naming a form is no note.
std::optional<FormId> note_arg(Args args) {
  if (args.empty()) return std::nullopt;
  const auto* r = args[0].as_ref();
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

// A flag as the read commands take it: any number but 0, NaN included.
bool flag_arg(Args args, std::size_t i) {
  // A missing argument or one of another type counts as false, so trailing flags can be left out
  // of a call.
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr && n->value != 0;
}

// A non-null reference argument; a number does not count.
std::optional<FormId> ref_arg(Args args, std::size_t i) {
  const auto* r = i < args.size() ? args[i].as_ref() : nullptr;
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

// Copies the note, lets `change` edit the copy (false refuses), and keeps
// the copy as the note's one edit.
template <class Change>
CommandResult store_edit(Game& game, std::optional<FormId> note, Change change) {
  if (!note) return number(0);
  // Starts from note_data rather than the loaded record, so edits add up: setting the type and
  // then the topic keeps both.
  const snap::NoteData* current = note_data(game, *note);
  if (current == nullptr) return number(0);
  snap::NoteData copy = *current;
  if (!change(copy)) return number(0);
  // Runs only once the change has accepted, so a refused edit leaves the earlier state as it was.
  // An existing entry for the note is replaced whole.
  jg_edit_state(game).note_edits.insert_or_assign(*note, std::move(copy));
  return number(1);
}

bool is_quest(const Game& game, std::optional<FormId> quest) { return quest && game.data.quests.contains(*quest); }

}  // namespace

// The pointer leads into one of two maps, so fetch it again after a set command: a first edit
// moves the current data from the loaded record to the copy.
const snap::NoteData* note_data(const Game& game, FormId note) {
  if (const JgEditState* state = game.modules.find<JgEditState>()) {
    auto it = state->note_edits.find(note);
    if (it != state->note_edits.end()) return &it->second;
  }
  auto it = game.data.notes.find(note);
  return it == game.data.notes.end() ? nullptr : &it->second;
}

namespace {

CommandResult get_note_read(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;

  if (data == nullptr) return number(0);
  const JgEditState* state = game.modules.find<JgEditState>();
  if (state == nullptr) return number(0);
  auto it = state->note_read_overrides.find(*note);
  // An override decides even when it is false: a note in read_notes still reads 0 while its
  // override says unread.
  if (it != state->note_read_overrides.end()) return number(it->second ? 1 : 0);
  return number(state->read_notes.contains(*note) ? 1 : 0);
}

CommandResult set_note_read(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;

  if (data == nullptr) return number(0);
  const bool read = flag_arg(call.args, 1);
  JgEditState& edits = jg_edit_state(game);
  // The third argument picks the store: absent or 0 writes the override and leaves the permanent
  // set alone, anything else writes the permanent set.
  if (!flag_arg(call.args, 2)) {
    edits.note_read_overrides[*note] = read;
  } else {
    // The override has to go here, or get_note_read would keep answering it and hide the permanent
    // value.
    edits.note_read_overrides.erase(*note);
    if (read) edits.read_notes.insert(*note);
    else edits.read_notes.erase(*note);
  }
  // The answer is 0 on success too, so unlike the other setters it does not tell whether anything
  // was stored.
  return number(0);
}

CommandResult get_note_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;
  // 0 is also a real type, so the answer alone does not tell a missing note from a note of type 0.
  return number(data != nullptr ? data->type : 0);
}

CommandResult set_note_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);

  const auto* k = call.args.size() > 1 ? call.args[1].as_num() : nullptr;
  const double kind = k != nullptr ? k->value : 0;
  // The negated range also refuses NaN, which fails both comparisons. It is tested before the cast
  // drops the fraction: 3.9 is refused, while 2.9 passes and is stored as 2.
  if (!(kind >= 0 && kind <= 3)) return number(0);
  return store_edit(game, note, [&](snap::NoteData& d) {
    d.type = saturate_cast<std::uint8_t>(kind);
    return true;
  });
}

CommandResult get_note_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;
  // number_a holds the sound on a type 0 note and the speaker on a type 3 note, so the type
  // decides which of the two getters may show it.
  return reference(data != nullptr && data->type == 0 ? data->number_a : std::nullopt);
}

CommandResult get_note_speaker(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;
  return reference(data != nullptr && data->type == 3 ? data->number_a : std::nullopt);
}

CommandResult set_note_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);

  // The table sends setnotespeaker here as well, and that name selects kind 3.
  const std::uint8_t kind = call.name == "setnotesound" ? 0 : 3;
  return store_edit(game, note, [&](snap::NoteData& d) {
    if (d.type != kind) return false;
    // An argument that is missing, null or no reference clears the field, and the call still
    // answers 1.
    d.number_a = ref_arg(call.args, 1);
    return true;
  });
}

CommandResult get_note_topic(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;
  return reference(data != nullptr ? data->number_b : std::nullopt);
}

CommandResult set_note_topic(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  return store_edit(game, note, [&](snap::NoteData& d) {
        d.number_b = ref_arg(call.args, 1);
        return true;
      });
}

CommandResult get_note_image(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;
  return CommandResult{ScriptValue::str(data != nullptr && data->text_c ? *data->text_c : std::string())};
}

CommandResult set_note_image(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  return store_edit(game, note, [&](snap::NoteData& d) {
        const auto* s = call.args.size() > 1 ? call.args[1].as_str() : nullptr;
        // Empty text clears the field just as a missing or non-text argument does, and the getter
        // then answers an empty string.
        if (s != nullptr && !s->text.empty()) d.text_c = s->text;
        else d.text_c.reset();
        return true;
      });
}

CommandResult get_note_quest_list(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;

  std::vector<ScriptValue> quests;
  if (data != nullptr)
    for (FormId q : data->quests) quests.push_back(ScriptValue::ref(q));
  return CommandResult{new_array_from_values(game, std::move(quests))};
}

CommandResult add_note_quest(Game& game, const DispatchCall& call) {
  const std::optional<FormId> note = note_arg(call.args);

  const std::optional<FormId> quest = ref_arg(call.args, 1);
  // Covers removal as well as adding, so an id that names no quest answers 0 either way.
  if (!is_quest(game, quest)) return number(0);
  const bool add = call.name == "addnotequest";
  return store_edit(game, note, [&](snap::NoteData& d) {
    // Adding does not look for repeats, while erasing drops each equal entry: B, B, A without B
    // becomes A. Removing a quest that is not listed still stores a copy and answers 1.
    if (add) d.quests.push_back(*quest);
    else std::erase(d.quests, *quest);
    return true;
  });
}

constexpr ModuleCommand COMMANDS[] = {
    {"getnoteread", get_note_read},
    {"setnoteread", set_note_read},
    {"getnotetype", get_note_type},
    {"setnotetype", set_note_type},
    {"getnotesound", get_note_sound},
    {"setnotesound", set_note_sound},
    {"getnotespeaker", get_note_speaker},
    {"setnotespeaker", set_note_sound},
    {"getnotetopic", get_note_topic},
    {"setnotetopic", set_note_topic},
    {"getnoteimage", get_note_image},
    {"setnoteimage", set_note_image},
    {"getnotequestlist", get_note_quest_list},
    {"addnotequest", add_note_quest},
    {"removenotequest", add_note_quest},
};
// Packed from the same table that picks the handlers, so a new row reaches both the name list and
// the lookup.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames NOTE_COMMAND_NAMES = PACKED.names();

std::span<const ModuleCommand> note_command_list() { return COMMANDS; }

CommandResult note_commands(Game& game, const DispatchCall& call) { return run_listed_command(COMMANDS, game, call); }

}  // namespace ziz::game
