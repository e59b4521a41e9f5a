/*
 * Answers which script a form runs, and looks up script variables, dialogue priorities and plugin
 * overrides in the loaded data. The script lookups build on each other: a reference leads to its
 * base, and the base leads through run-time overrides and clones to an authored script. Functions
 * that take a Game see those run-time changes, while those given only GameData see the authored
 * state. A failed lookup mostly gives an empty result, null or a default; only script_slot_target
 * returns an error text.
 */
#include "ziz/game/data/scripts.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/game_data_lookups.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t SET_TALKING_ACTIVATOR_ACTOR = 0x1171;

// Searches script statements for calls that give the speaker an actor. The first actor found
// becomes the candidate; meeting it again changes nothing, but a different one makes the search
// ambiguous. This state carries over between walks, so one search object must serve all scripts of
// a query.
struct TalkSearch {
  FormId speaker = 0;
  std::optional<FormId> candidate;
  bool ambiguous = false;

  void walk(const snap::CompiledScript& s, bool own, const std::vector<script::Stmt>& list) {
    for (const script::Stmt& stmt : list) {
      // Once two actors conflict, no later call can settle it, so the search stops.
      if (ambiguous) return;
      std::visit(
          [&](const auto& st) {
            using T = std::decay_t<decltype(st)>;
            if constexpr (std::is_same_v<T, script::Stmt::Call>) {
              consider(s, own, st.call);
            } else if constexpr (std::is_same_v<T, script::Stmt::If>) {
              // Every arm and the else body are searched whatever their conditions, because the
              // code is only read here, not run.
              for (const script::Arm& arm : st.arms) walk(s, own, arm.body);
              if (st.otherwise) walk(s, own, *st.otherwise);
            } else if constexpr (std::is_same_v<T, script::Stmt::While> ||
                                 std::is_same_v<T, script::Stmt::ForEach>) {
              walk(s, own, st.body);
            }
          },
          stmt.v);
    }
  }

  void consider(const snap::CompiledScript& s, bool own, const script::Call& call) {
    if (call.opcode != SET_TALKING_ACTIVATOR_ACTOR) return;
    // A call on a reference counts when its slot names the speaker. A call without one counts only
    // inside the speaker's own script.
    const bool receiver = call.on ? ref_list_form(s.header.refs, *call.on) == speaker : own;
    if (!receiver || call.args.empty()) return;
    const auto* arg = std::get_if<script::Arg::Ref>(&call.args.front().v);
    if (arg == nullptr) return;
    const std::optional<FormId> actor = ref_list_form(s.header.refs, arg->value);
    // A slot that yields no form is passed over and does not make the result ambiguous.
    if (!actor) return;
    if (!candidate) candidate = actor;
    else if (*candidate != *actor) ambiguous = true;
  }
};

}  // namespace

std::string form_label(const snap::GameData& data, FormId form) {
  if (auto it = data.editor_ids.find(form); it != data.editor_ids.end()) return it->second;
  // A form without an editor ID is shown as eight hex digits, so 0x1F gives 0x0000001F.
  return fmt::format("0x{:08X}", form);
}

std::optional<FormId> form_by_editor_id(const snap::GameData& data, std::string_view name) {
  return snap::form_by_editor_id(data.forms_by_editor_id, name);
}

std::optional<FormId> base_script(const snap::GameData& data, FormId base) {
  auto it = data.base_scripts.find(base);
  if (it == data.base_scripts.end()) return std::nullopt;
  // A script that the base names but the script table lacks counts as none, so a returned ID can
  // be looked up in the same data.
  if (script_by_id(data, it->second) == nullptr) return std::nullopt;
  return it->second;
}

std::optional<FormId> base_script(const Game& game, FormId base) {
  // An entry here ends the lookup whatever it holds, so the authored script is not consulted for
  // that base.
  if (auto it = game.script_overrides.find(base); it != game.script_overrides.end()) return it->second;
  // A clone owns no record: it runs the script its source was authored with.
  // A chain of clones that comes back on itself reaches no record.
  const CloneMap::ChainEnd source = game.instance_parents.chain_end(base);
  if (!source.ended) return std::nullopt;
  return base_script(game.data, source.reached);
}

const snap::CompiledScript* script_by_id(const snap::GameData& data, FormId script) {
  return snap::indexed_script(data.scripts, data.script_index, script);
}

std::optional<FormId> reference_script(const Game& game, FormId reference) {
  FormId base = 0;
  // The live state comes first, then the placed record. PLAYER_REF gets its fixed base only when
  // neither knows it.
  if (const sim::RefState* live = game.sim.live_ref(reference)) base = live->base;
  else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) base = placed->base;
  else if (reference == PLAYER_REF) base = PLAYER_BASE;
  else return std::nullopt;
  // An actor may take its script from a template. The base must be swapped before base_script
  // runs, so that overrides and clones are followed from the template's base; without a record the
  // actor's own base stays.
  if (game.data.actor_bases.contains(base)) {
    const TemplateAnswer t = template_source(game, base, reference, TemplateAspect::Script);
    if (t.record != nullptr) base = t.base;
  }
  return base_script(game, base);
}

std::optional<FormId> talking_activator_actor(const Game& game, FormId speaker) {
  // The speaker's own script is the one its base runs now: a script SetScript
  // gave it, none after RemoveScript, a clone's source's.
  std::optional<FormId> own_script;
  if (const std::optional<FormId> base = resolve_form_id(game, speaker)) own_script = base_script(game, *base);
  TalkSearch search{speaker, std::nullopt, false};
  // Walk the scripts in the script table's order: the compiled-script list.
  std::vector<std::pair<std::uint64_t, FormId>> order;
  order.reserve(game.data.script_index.size());
  // The position goes first in the pair because pairs compare their first member first. The ID
  // only breaks ties.
  for (const auto& [script_id, position] : game.data.script_index) order.emplace_back(position, script_id);
  std::ranges::sort(order);
  for (const auto& [position, script_id] : order) {
    if (position >= game.data.scripts.size()) continue;
    const snap::CompiledScript& s = game.data.scripts[position];
    // With no script for the speaker, own_script is empty and equals no ID, so calls without a
    // reference are then ignored in every script.
    const bool own = own_script == script_id;
    // Statements outside the blocks are searched as well as the block bodies.
    search.walk(s, own, s.body.top);
    for (const script::ScriptBlock& block : s.body.blocks) search.walk(s, own, block.body);
    if (search.ambiguous) return std::nullopt;
  }
  return search.candidate;
}

std::optional<ScriptOwner> quest_script(const Game& game, FormId id) {
  // A quest is never taken for a reference, with or without its script.
  if (game.data.quests.contains(id)) {
    // The leading 1 marks a quest as owner; references get 0 below.
    if (const std::optional<FormId> script = snap::quest_script_of(game.data, id)) return ScriptOwner{1, id, *script};
    return std::nullopt;
  }
  if (const std::optional<FormId> script = reference_script(game, id)) return ScriptOwner{0, id, *script};
  return std::nullopt;
}

std::optional<std::string> script_source_name(std::string_view label) {
  // These two labels name no script as the source. The match is exact, so any other spelling is
  // returned as a name.
  if (label == "console" || label == "query") return std::nullopt;
  return std::string(label);
}

Result<ScriptOwner> script_slot_target(script::ScriptHost& host, const Game& game, std::uint16_t slot) {
  const script::HostResult<script::Value> value = host.ref_slot(slot);
  if (!value) return fail_text(value.error());
  FormId id = 0;
  if (value->is_ref()) {
    id = value->form_id;
  } else {
    const double n = value->number;
    // A number serves as a form ID only from 1 up and when the cast accepts it. Anything else,
    // such as 0.5 or NaN, leaves 0 and fails below as an empty slot.
    if (n >= 1) id = exact_cast<FormId>(n).value_or(0);
  }
  if (id == 0) return fail("reference slot {} is empty", slot);
  if (const std::optional<ScriptOwner> owner = quest_script(game, id)) return *owner;
  return fail("{} runs no script", form_label(game.data, id));
}

const script::VarDecl* var_declaration(const snap::CompiledScript& script, std::uint32_t index) {
  for (const script::VarDecl& d : script.header.vars)
    if (d.index == index) return &d;
  return nullptr;
}

// Declared names are tried before those added at run time, so a declared variable wins when both
// lists hold the name. Letter case is ignored.
std::optional<VarAddress> script_var_by_name(const Game& game, std::string_view name, const InstanceOwner& owner,
                                             FormId script) {
  if (const snap::CompiledScript* s = script_by_id(game.data, script))
    for (const script::VarDecl& d : s->header.vars)
      if (d.index <= 0xFFFF && iequals(d.name, name)) return VarAddress{owner, script, static_cast<std::uint16_t>(d.index)};
  if (auto it = game.jip10.added_vars.find(script); it != game.jip10.added_vars.end()) {
    const std::vector<std::string>& names = it->second;
    // The bound on p keeps 0x8000 + p within 16 bits: the last position, 0x7FFF, gives 0xFFFF.
    // Unnamed positions are skipped but still count, so position 3 is 0x8003 whatever comes before
    // it.
    for (std::size_t p = 0; p < names.size() && p <= 0x7FFF; ++p)
      if (!names[p].empty() && iequals(names[p], name))
        return VarAddress{owner, script, static_cast<std::uint16_t>(0x8000 + p)};
  }
  return std::nullopt;
}

// An info without a linked quest, or whose quest is not in the data, gets 0 and so sorts with the
// lowest priorities.
std::uint8_t info_quest_priority(const snap::GameData& data, FormId info) {
  auto it = data.dialogue_entries.find(info);
  if (it == data.dialogue_entries.end() || !it->second.link_a) return 0;
  auto quest = data.quests.find(*it->second.link_a);
  return quest == data.quests.end() ? 0 : quest->second.priority;
}

std::vector<FormId> topic_infos_by_priority(const snap::GameData& data, FormId topic) {
  const std::span<const FormId> listed = topic_info_ids(data, topic);
  std::vector<FormId> infos(listed.begin(), listed.end());
  // The highest priority comes first, and the stable sort keeps the listed order among equals.
  // Priorities 10, 50, 10 give the 50, then the first 10, then the second.
  std::ranges::stable_sort(infos, std::greater<>{}, [&](FormId info) { return info_quest_priority(data, info); });
  return infos;
}

std::optional<std::uint8_t> form_override_index(const snap::GameData& data, FormId form) {
  // The last entry of the override list wins. Without a list, a known record's top byte names its
  // plugin, so 0x05001234 gives 5.
  if (auto it = data.plugin_overrides.find(form); it != data.plugin_overrides.end() && !it->second.empty()) return it->second.back();
  // Ids from 0xFE000000 up are made at run time and belong to no plugin.
  if (form < 0xFE000000u && data.record_types.contains(form)) return static_cast<std::uint8_t>(form >> 24);
  return std::nullopt;
}

bool is_form_overridden(const snap::GameData& data, FormId form, std::string_view plugin) {
  if (plugin.empty()) return false;
  auto named = std::ranges::find_if(data.plugin_names, [&](const std::string& p) { return iequals(p, plugin); });
  if (named == data.plugin_names.end()) return false;
  const auto position = static_cast<std::size_t>(named - data.plugin_names.begin());
  auto it = data.plugin_overrides.find(form);
  // A single entry is never an override. With entries 2 and 5, the form is overridden for the
  // plugin at position 2 but not for the one at 5.
  return it != data.plugin_overrides.end() && it->second.size() >= 2 && it->second.back() > position;
}

// Indexing adds a default entry for a quest that has none, so even a call made only to read can
// change the game's state.
QuestProgress& quest_state_mut(Game& game, FormId quest) { return game.quests[quest]; }

std::string event_source_text(const InstanceOwner& owner) {
  switch (owner.kind) {
    case OwnerKind::Ref: return fmt::format("ref:0x{:08X}", owner.id);
    case OwnerKind::Quest: return fmt::format("quest:0x{:08X}", owner.id);
    // An item needs two IDs to be told apart: the item's own comes before the @ and the owner's
    // after it. Item 0x10 with owner 0x14 gives item:0x00000010@0x00000014.
    case OwnerKind::Item: return fmt::format("item:0x{:08X}@0x{:08X}", owner.item, owner.id);
    case OwnerKind::Effect: return fmt::format("effect:{}", owner.id);
    case OwnerKind::Challenge: return fmt::format("challenge:0x{:08X}", owner.id);
  }
  // This is reached only when kind holds a value outside the cases above.
  return {};
}

}  // namespace ziz::game
