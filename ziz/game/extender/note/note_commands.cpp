#include "ziz/game/extender/note/note_commands.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jg_edit_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

CommandResult number(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult reference(std::optional<FormId> id) { return CommandResult{ScriptValue::ref(id.value_or(0))}; }
CommandResult not_mine() { return CommandResult{CommandResult::NotMine{}}; }

// The note is always a reference value: a number naming a form is no note.
std::optional<FormId> note_arg(Args args) {
  if (args.empty()) return std::nullopt;
  const auto* r = args[0].as_ref();
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

// A flag as the read commands take it: any number but 0, NaN included.
bool flag_arg(Args args, std::size_t i) {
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
  const snap::NoteData* current = note_data(game, *note);
  if (current == nullptr) return number(0);
  snap::NoteData copy = *current;
  if (!change(copy)) return number(0);
  jg_edit_state(game).note_edits.insert_or_assign(*note, std::move(copy));
  return number(1);
}

bool is_quest(const Game& game, std::optional<FormId> quest) { return quest && game.data.quests.contains(*quest); }

}  // namespace

const snap::NoteData* note_data(const Game& game, FormId note) {
  if (const JgEditState* state = game.modules.find<JgEditState>()) {
    auto it = state->note_edits.find(note);
    if (it != state->note_edits.end()) return &it->second;
  }
  auto it = game.data.notes.find(note);
  return it == game.data.notes.end() ? nullptr : &it->second;
}

CommandResult note_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                            std::optional<FormId>, Args args) {
  const std::size_t n = name.size();
  if (n != 11 && n != 12 && n != 14 && n != 15 && n != 16) return not_mine();
  const std::optional<FormId> note = note_arg(args);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;

  if (name == "getnoteread") {
    if (data == nullptr) return number(0);
    const JgEditState* state = game.modules.find<JgEditState>();
    if (state == nullptr) return number(0);
    auto it = state->note_read_overrides.find(*note);
    if (it != state->note_read_overrides.end()) return number(it->second ? 1 : 0);
    return number(state->read_notes.contains(*note) ? 1 : 0);
  }
  if (name == "setnoteread") {
    if (data == nullptr) return number(0);
    const bool read = flag_arg(args, 1);
    JgEditState& edits = jg_edit_state(game);
    if (!flag_arg(args, 2)) {
      edits.note_read_overrides[*note] = read;
    } else {
      edits.note_read_overrides.erase(*note);
      if (read) edits.read_notes.insert(*note);
      else edits.read_notes.erase(*note);
    }
    return number(0);
  }
  if (name == "getnotetype") return number(data != nullptr ? data->type : 0);
  if (name == "setnotetype") {
    const auto* k = args.size() > 1 ? args[1].as_num() : nullptr;
    const double kind = k != nullptr ? k->value : 0;
    if (!(kind >= 0 && kind <= 3)) return number(0);
    return store_edit(game, note, [&](snap::NoteData& d) {
      d.type = saturate_cast<std::uint8_t>(kind);
      return true;
    });
  }
  if (name == "getnotesound") return reference(data != nullptr && data->type == 0 ? data->number_a : std::nullopt);
  if (name == "getnotespeaker") return reference(data != nullptr && data->type == 3 ? data->number_a : std::nullopt);
  if (name == "setnotesound" || name == "setnotespeaker") {
    const std::uint8_t kind = name == "setnotesound" ? 0 : 3;
    return store_edit(game, note, [&](snap::NoteData& d) {
      if (d.type != kind) return false;
      d.number_a = ref_arg(args, 1);
      return true;
    });
  }
  if (name == "getnotetopic") return reference(data != nullptr ? data->number_b : std::nullopt);
  if (name == "setnotetopic")
    return store_edit(game, note, [&](snap::NoteData& d) {
      d.number_b = ref_arg(args, 1);
      return true;
    });
  if (name == "getnoteimage")
    return CommandResult{ScriptValue::str(data != nullptr && data->text_c ? *data->text_c : std::string())};
  if (name == "setnoteimage")
    return store_edit(game, note, [&](snap::NoteData& d) {
      const auto* s = args.size() > 1 ? args[1].as_str() : nullptr;
      if (s != nullptr && !s->text.empty()) d.text_c = s->text;
      else d.text_c.reset();
      return true;
    });
  if (name == "getnotequestlist") {
    std::vector<ScriptValue> quests;
    if (data != nullptr)
      for (FormId q : data->quests) quests.push_back(ScriptValue::ref(q));
    return CommandResult{new_array_from_values(game, std::move(quests))};
  }
  if (name == "addnotequest" || name == "removenotequest") {
    const std::optional<FormId> quest = ref_arg(args, 1);
    if (!is_quest(game, quest)) return number(0);
    const bool add = name == "addnotequest";
    return store_edit(game, note, [&](snap::NoteData& d) {
      if (add) d.quests.push_back(*quest);
      else std::erase(d.quests, *quest);
      return true;
    });
  }
  return not_mine();
}

}  // namespace ziz::game
