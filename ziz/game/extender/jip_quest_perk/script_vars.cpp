// Variables added to quest scripts at run time, scripts and script blocks
// switched off, a block run as if its event had happened, and the clearing
// of JIP LN's saved data.

#include <algorithm>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/jip/added_vars.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::jip_quest_perk {

namespace {

constexpr std::uint16_t ADDED_VAR_FIRST = 0x8000;
// Added variables take the indices 0x8000 and up of a 16-bit index.
constexpr std::size_t ADDED_VAR_CAP = 0x8000;

// The quest of a variable command and its script: the argument, else the
// receiver; only a quest with a script of the game data's script table.
std::optional<ScriptOwner> quest_target(Call& call, std::size_t index) {
  std::optional<FormId> id = arg_form_id(call.args, index);
  if (!id) id = call.receiver;
  if (!id) return std::nullopt;
  std::optional<ScriptOwner> owner = quest_script(call.game, *id);
  if (!owner || owner->kind != 1) return std::nullopt;
  return owner;
}

void drop_values(Game& game, const InstanceOwner& owner, FormId script, std::size_t first, std::size_t count) {
  auto it = game.instances.find(owner);
  if (it == game.instances.end() || it->second.script != std::optional<FormId>(script)) return;
  for (std::size_t i = first; i < first + count; ++i)
    it->second.vars.erase(static_cast<std::uint16_t>(ADDED_VAR_FIRST + i));
}

}  // namespace

CommandResult variable_command(Call& call) {
  const std::string* raw = text_arg(call.args, 0);
  if (raw == nullptr) return number(0);
  const std::string_view name = trim_white_space(*raw);
  if (name.empty()) return number(0);
  const std::optional<ScriptOwner> target = quest_target(call, 1);
  if (!target) return number(0);
  const std::optional<std::uint16_t> added = added_script_variable(call.game, target->script, name);
  if (call.name == "hasvariableadded") return number(added ? 1 : 0);
  if (call.name == "removescriptvariable") {
    if (!added) return number(0);
    const std::size_t p = *added - ADDED_VAR_FIRST;
    call.game.jip10.added_vars[target->script][p].clear();
    drop_values(call.game, InstanceOwner::quest(target->form), target->script, p, 1);
    return number(1);
  }
  if (added) return number(1);
  if (const snap::CompiledScript* unit = script_by_id(call.game.data, target->script))
    for (const script::VarDecl& v : unit->header.vars)
      if (iequals(v.name, name)) return number(0);
  std::vector<std::string>& names = call.game.jip10.added_vars[target->script];
  if (names.size() >= ADDED_VAR_CAP) return number(0);
  names.emplace_back(name);
  return number(1);
}

CommandResult remove_all_added(Call& call) {
  const std::optional<ScriptOwner> target = quest_target(call, 0);
  if (!target) return number(0);
  auto it = call.game.jip10.added_vars.find(target->script);
  if (it == call.game.jip10.added_vars.end()) return number(0);
  const std::size_t n = it->second.size();
  call.game.jip10.added_vars.erase(it);
  drop_values(call.game, InstanceOwner::quest(target->form), target->script, 0, n);
  return number(0);
}

namespace {

// The members of a form list that has some, else the form itself.
std::vector<FormId> forms_of(const Game& game, FormId form) {
  std::vector<FormId> members = form_list_members(game, form);
  if (members.empty()) members.push_back(form);
  return members;
}

// The words of a text parted by Unicode white space; empty pieces dropped.
std::vector<std::string_view> white_space_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const std::optional<char32_t> cp = next_utf8(text, pos);
    if (cp && is_white_space(*cp)) {
      if (at > start) words.push_back(text.substr(start, at - start));
      start = pos;
    }
  }
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

std::optional<std::uint16_t> block_type_by_name(const Game& game, std::string_view name) {
  const std::string_view wanted = trim_white_space(name);
  for (const auto& [code, block] : game.data.script_library.block_names)
    if (iequals(block, wanted)) return code;
  return std::nullopt;
}

}  // namespace

CommandResult set_script_disabled(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const std::optional<double> d = finite_num(call.args, 1);
  // Each member of a list is set: the run pays for them.
  if (!form || !d || !charge_work(call.game, form_list_work(call.game, *form))) return number(0);
  for (FormId f : forms_of(call.game, *form)) {
    if (!call.game.data.script_index.contains(f)) continue;
    if (*d != 0) call.game.disabled_scripts.insert(f);
    else call.game.disabled_scripts.erase(f);
  }
  return number(0);
}

CommandResult set_event_disabled(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const std::string* text = text_arg(call.args, 1);
  const std::optional<double> d = finite_num(call.args, 2);
  if (!form || text == nullptr || !d) return number(0);
  std::vector<std::uint16_t> types;
  for (std::string_view word : white_space_words(*text))
    if (std::optional<std::uint16_t> t = block_type_by_name(call.game, word)) types.push_back(*t);
  // A type named twice is set once; each member of a list takes every type
  // named, and the run pays for the text and the pairs.
  std::ranges::sort(types);
  types.erase(std::unique(types.begin(), types.end()), types.end());
  const std::uint64_t members = std::max<std::uint64_t>(form_list_work(call.game, *form), 1);
  if (!charge_work(call.game, text->size() + members * std::max<std::size_t>(types.size(), 1))) return number(0);
  for (FormId f : forms_of(call.game, *form)) {
    std::set<std::uint16_t>& set = call.game.disabled_blocks[f];
    for (std::uint16_t t : types) {
      if (*d != 0) set.insert(t);
      else set.erase(t);
    }
    if (set.empty()) call.game.disabled_blocks.erase(f);
  }
  return number(0);
}

CommandResult get_event_disabled(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const std::string* text = text_arg(call.args, 1);
  if (!form || text == nullptr) return number(0);
  const std::optional<std::uint16_t> t = block_type_by_name(call.game, *text);
  auto it = call.game.disabled_blocks.find(*form);
  return number(t && it != call.game.disabled_blocks.end() && it->second.contains(*t) ? 1 : 0);
}

CommandResult fake_event(Call& call) {
  const std::string* text = text_arg(call.args, 0);
  if (text == nullptr || !call.receiver) return number(0);
  const std::optional<std::uint16_t> c = block_type_by_name(call.game, *text);
  if (!c || *c == 2) return number(0);
  const std::optional<FormId> target = arg_form_id(call.args, 1);
  const FormId r = *call.receiver;
  std::optional<FormId> script;
  InstanceOwner owner = InstanceOwner::ref(r);
  if (const auto pair = temp_inventory_pair(call.game, r)) {
    const auto [container, item] = *pair;
    script = form_script(call.game, item);
    owner = InstanceOwner::held_item(container, item);
  } else {
    script = reference_script(call.game, r);
  }
  if (!script) return number(0);
  const BlockArg argument = target ? BlockArg::ref(*target) : BlockArg::none();
  const bool was = call.game.force_blocks;
  call.game.force_blocks = true;
  const bool ran = run_block_scripts(call.game, owner, *script, *c, argument, RunContext{r, std::nullopt, std::nullopt});
  call.game.force_blocks = was;
  return number(ran ? 1 : 0);
}

namespace {

// Mode 2 takes every public entry, mode 1 those private to the calling mod:
// the text after the mark is the key the host wrote for that mod's unit
// (lower case), so a caller without a key owns no private entry.
bool cleared_name(std::string_view entry, std::int64_t mode, const std::optional<std::string>& caller) {
  const std::size_t mark = entry.find('\x01');
  if (mode == 2) return mark == std::string_view::npos;
  if (mode == 1) return caller && mark != std::string_view::npos && entry.substr(mark + 1) == *caller;
  return false;
}

}  // namespace

CommandResult clear_saved_data(Call& call) {
  Game& game = call.game;
  if (truthy(call.args, 0)) {
    for (const auto& [script, names] : game.jip10.added_vars)
      for (auto& [owner, instance] : game.instances)
        if (instance.script == std::optional<FormId>(script))
          for (std::size_t i = 0; i < names.size(); ++i)
            instance.vars.erase(static_cast<std::uint16_t>(ADDED_VAR_FIRST + i));
    game.jip10.added_vars.clear();
  }
  if (call.args.size() >= 2 && truthy(call.args, 1)) game.linked_ref_overrides.clear();
  const auto mode = [&](std::size_t i) {
    const std::optional<double> x = finite_num(call.args, i);
    return x ? saturate_cast<std::int64_t>(*x) : std::int64_t{0};
  };
  const std::int64_t m1 = mode(2);
  const std::int64_t m2 = mode(3);
  const std::optional<std::string>& caller = call.mod_key;
  if (m1 == 1 || m1 == 2)
    for (auto& [owner, vars] : game.arrays.jip.aux)
      std::erase_if(vars, [&](const auto& e) { return cleared_name(e.first, m1, caller); });
  if (m2 == 1 || m2 == 2)
    std::erase_if(game.arrays.jip.refmaps, [&](const auto& e) { return cleared_name(e.first, m2, caller); });
  return number(0);
}

CommandResult get_script_disabled(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  return number(form && call.game.disabled_scripts.contains(*form) ? 1 : 0);
}

}  // namespace ziz::game::jip_quest_perk
