/*
 * Answers questions about forms, editor ids and scripts from a loaded GameData without changing
 * it. Each optional result is empty when a link in the chain of tables is absent, so callers get
 * no partial answer.
 */
#include "ziz/snap/game_data_lookups.hpp"

#include <algorithm>

namespace ziz::snap {

std::optional<FormMatch> lookup_form_id(const GameData& data, FormId form) {
  const auto it = data.record_types.find(form);
  if (it == data.record_types.end()) return std::nullopt;
  return FormMatch{form, it->second};
}

// Takes two steps, name to form and then form to type, so a name whose form has no entry in
// record_types also gives nothing.
std::optional<FormMatch> lookup_editor_id(const GameData& data, std::string_view name) {
  const std::optional<FormId> form = form_by_editor_id(data.forms_by_editor_id, name);
  if (!form) return std::nullopt;
  return lookup_form_id(data, *form);
}

std::optional<std::string> editor_id_of(const GameData& data, FormId form) {
  const auto it = data.editor_ids.find(form);
  if (it == data.editor_ids.end()) return std::nullopt;
  return it->second;
}

bool is_known_form(const GameData& data, FormId form) { return data.record_types.contains(form); }

std::optional<FormId> quest_script_of(const GameData& data, FormId quest) {
  const auto it = data.quests.find(quest);
  if (it == data.quests.end() || !it->second.script) return std::nullopt;
  // A quest may name a script that was never indexed; such an id is withheld.
  if (!data.script_index.contains(*it->second.script)) return std::nullopt;
  return it->second.script;
}

std::optional<std::vector<script::VarDecl>> script_vars_of(const GameData& data,
                                                           const AddedVarNames& added,
                                                           FormId script) {
  const auto at = data.script_index.find(script);
  // The stored position comes straight from the stream, so it is tested against the list before
  // use.
  if (at == data.script_index.end() || at->second >= data.scripts.size()) return std::nullopt;
  std::vector<script::VarDecl> out = data.scripts[static_cast<std::size_t>(at->second)].header.vars;
  if (const auto names = added.find(script); names != added.end()) {
    // Added variables take the upper half of a 16-bit index: a name past it
    // has no index to be reached by.
    const std::size_t reachable = std::min<std::size_t>(names->second.size(), 0x10000 - FIRST_ADDED_VAR);
    // The index follows the place in the list: names "a", "", "b" yield FIRST_ADDED_VAR and
    // FIRST_ADDED_VAR + 2.
    for (std::size_t k = 0; k < reachable; ++k) {
      if (names->second[k].empty()) continue;  // the index stays taken
      out.push_back(script::VarDecl{FIRST_ADDED_VAR + static_cast<std::uint32_t>(k),
                                    names->second[k], script::VarType::FloatOrRef{}});
    }
  }
  return out;
}

}  // namespace ziz::snap
