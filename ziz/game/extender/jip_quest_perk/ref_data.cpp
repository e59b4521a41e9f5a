// Small values that scripts attach to a reference, kept apart per plugin
// (slots 0 to 17 numbers and references, 18 and 19 texts), and the
// references scripts marked for the map.

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game::jip_quest_perk {

namespace {

// set_extra refuses to write under this value, so a call without a calling script stores nothing.
constexpr std::uint8_t NO_PLUGIN = 0xFF;

// The plugin of the calling script; 0xFF for the console and queries.
std::uint8_t caller_plugin(const Game& game) {
  const CoreCommandTables* state = game.modules.find<CoreCommandTables>();
  if (state == nullptr || !state->calling_script) return NO_PLUGIN;
  // The top byte of a form id names its plugin: script 0x0A001234 gives 0x0A.
  return static_cast<std::uint8_t>(*state->calling_script >> 24);
}

// Lets the reading commands look at another plugin's values; without a finite number they look at
// the caller's own. A number too large for a byte is held at 255.
std::uint8_t plugin_arg(const Game& game, Args args, std::size_t i) {
  const std::optional<double> x = finite_num(args, i);
  if (!x) return caller_plugin(game);
  return saturate_cast<std::uint8_t>(*x);
}

bool is_text_slot(std::int64_t slot) { return slot == 18 || slot == 19; }

// The answer keeps the type of the slot: a text for slots 18 and 19, a number for all others,
// those out of range included.
CommandResult empty_slot(std::int64_t slot) {
  return is_text_slot(slot) ? CommandResult{ScriptValue::str("")} : number(0);
}

}  // namespace

CommandResult get_extra(Call& call) {
  const std::optional<double> s = finite_num(call.args, 0);
  if (!call.receiver || !s) return number(0);
  const std::int64_t slot = saturate_cast<std::int64_t>(*s);
  // This must come before the cast to a byte, where 256 would wrap to 0 and read slot 0.
  if (slot < 0 || slot > 255) return empty_slot(slot);
  const std::uint8_t plugin = plugin_arg(call.game, call.args, 1);
  const auto& extra = call.game.jip10.extra;
  if (auto r = extra.find(*call.receiver); r != extra.end())
    if (auto p = r->second.find(plugin); p != r->second.end())
      if (auto v = p->second.find(static_cast<std::uint8_t>(slot)); v != p->second.end())
        return CommandResult{v->second};
  return empty_slot(slot);
}

namespace {

// Drops a plugin's map once it is empty, then the reference's map if that left it empty too. The
// inner one has to go first, or the outer would still look filled.
void prune(Game& game, FormId ref, std::uint8_t plugin) {
  auto r = game.jip10.extra.find(ref);
  if (r == game.jip10.extra.end()) return;
  if (auto p = r->second.find(plugin); p != r->second.end() && p->second.empty()) r->second.erase(p);
  if (r->second.empty()) game.jip10.extra.erase(r);
}

}  // namespace

CommandResult set_extra(Call& call) {
  // Writes go only under the calling script's own plugin; no argument names another, as it can in
  // get_extra.
  const std::uint8_t plugin = caller_plugin(call.game);
  if (!call.receiver || plugin == NO_PLUGIN) return number(0);
  const FormId ref = *call.receiver;
  auto& extra = call.game.jip10.extra;
  const std::optional<double> s = finite_num(call.args, 0);
  // Without a finite slot number, all that this plugin stored on the reference is cleared.
  if (!s) {
    if (auto r = extra.find(ref); r != extra.end()) r->second.erase(plugin);
    prune(call.game, ref, plugin);
    return number(0);
  }
  const std::int64_t slot = saturate_cast<std::int64_t>(*s);
  if (slot < 0 || slot > 19) return number(0);
  const auto key = static_cast<std::uint8_t>(slot);
  // A slot given without a value clears just that slot.
  if (call.args.size() < 2) {
    if (auto r = extra.find(ref); r != extra.end())
      if (auto p = r->second.find(plugin); p != r->second.end()) p->second.erase(key);
    prune(call.game, ref, plugin);
    return number(0);
  }
  const ScriptValue& value = call.args[1];
  // A number the save cannot hold (NaN, an infinity) changes nothing.
  const auto* number_value = value.as_num();
  const bool fits = is_text_slot(slot) ? value.is_str()
                                       : ((number_value != nullptr && std::isfinite(number_value->value)) ||
                                          value.as_ref() != nullptr);
  // The nested maps are created only here, after the value has passed, so a refused value leaves
  // no empty maps.
  if (fits) extra[ref][plugin].insert_or_assign(key, value);
  return number(0);
}

CommandResult has_extra(Call& call) {
  if (!call.receiver) return number(0);
  const std::uint8_t plugin = plugin_arg(call.game, call.args, 0);
  const auto& extra = call.game.jip10.extra;
  auto r = extra.find(*call.receiver);
  if (r == extra.end()) return number(0);
  auto p = r->second.find(plugin);
  return number(p != r->second.end() && !p->second.empty() ? 1 : 0);
}

CommandResult map_marker(Call& call) {
  if (!call.receiver) return number(0);
  const FormId ref = *call.receiver;
  // A temporary reference that stands for an item in a container can neither be marked nor
  // reported as marked.
  if (temp_inventory_pair(call.game, ref)) return number(0);
  if (call.name == "refhasmapmarker") {
    const CoreCommandTables* state = call.game.modules.find<CoreCommandTables>();
    return number(state != nullptr && state->ref_map_markers.contains(ref) ? 1 : 0);
  }
  std::set<FormId>& markers = core_command_tables(call.game).ref_map_markers;
  // Past the query above, one name adds and any other name removes.
  if (call.name == "addrefmapmarker") markers.insert(ref);
  else markers.erase(ref);
  return number(0);
}

}  // namespace ziz::game::jip_quest_perk
