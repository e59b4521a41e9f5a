/*
 * Gathers matching ids from the game's tables by plain walks, so results keep the order of the
 * table or span they came from. The game and world are only read; the one thing a caller sees
 * change is the cursor of next_weapon_ref. Record types are looked up through the clone source,
 * which lets a clone pass for the form it was made from. The follower search works in single
 * steps: followers_of calls next_follower again from one id past each hit.
 */
#include "ziz/game/extender/gaps/list_operations.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/packages.hpp"

namespace ziz::game {

using script::ScriptValue;

namespace {

// The form type of an inventory item, a clone's that of its source; none for
// a record of any other type.
std::optional<std::int32_t> item_form_type(const Game& game, FormId item) {
  // A clone id is first traced to its source, since the type is looked up under that id. An id
  // without a type gives none, which equals no filter number in items_of_type.
  const auto type = game.data.record_types.find(clone_source(game, item));
  if (type == game.data.record_types.end()) return std::nullopt;
  return form_type_of_signature(type->second);
}

// A failed lookup counts as not enabled. available_radio_ids has to tell failure from disabled, so
// it calls ref_enabled itself.
bool enabled(const sim::World& world, FormId id) {
  const sim::SimResult<bool> on = sim::ref_enabled(world, id);
  return on && *on;
}

// Follow (type 1) and escort (type 7) packages.
constexpr std::uint8_t FOLLOW_PACKAGE = 1, ESCORT_PACKAGE = 7;
// Positions of the alternatives in the TargetKind variant; they must keep step with its
// declaration, as std::get below uses one of them.
constexpr std::size_t TARGET_SPECIFIC_REF = 0, TARGET_LINKED_REF = 3;

bool follows(const Game& game, FormId actor, const ActorEntry& entry, FormId leader) {
  if (actor == PLAYER_REF || actor == leader || entry.dead || !entry.current_package) return false;
  const snap::PackageData* package = package_record(game, *entry.current_package);
  if (package == nullptr) return false;
  const std::uint8_t type = package->package_type.index;
  if (type != FOLLOW_PACKAGE && type != ESCORT_PACKAGE) return false;
  if (!ref_is_enabled(game, actor) || !package->target) return false;
  const snap::TargetKind& kind = package->target->kind;
  if (kind.index() == TARGET_SPECIFIC_REF) return std::get<TARGET_SPECIFIC_REF>(kind) == leader;
  // The link followed is the actor's own; the package only says that a link is its target.
  if (kind.index() == TARGET_LINKED_REF) return linked_ref(game, actor) == leader;
  return false;
}

}  // namespace

ItemStackState item_stack_state(const sim::World& world, FormId reference, FormId item, bool equipped_only) {
  const sim::RefState* live = world.live_ref(reference);
  if (live == nullptr || live->deleted || !live->inventory) return {};
  const auto stacks = live->inventory->items.find(item);
  if (stacks == live->inventory->items.end()) return {};
  // The first stack that qualifies settles the answer, even if it has no condition. A none
  // condition with mods 2 is thus a found stack.
  for (const sim::ItemStack& stack : stacks->second)
    if (!equipped_only || stack.extra.equipped) return {stack.extra.condition, stack.extra.mods};
  return {};
}

std::vector<ScriptValue> items_of_type(std::span<const FormId> items, std::int32_t filter, const Game& game) {
  std::vector<ScriptValue> out;
  // Filter 0 is tested first and skips the type lookup, so ids of unknown type are kept too.
  // Repeated ids stay repeated.
  for (FormId item : items)
    if (filter == 0 || item_form_type(game, item) == filter) out.push_back(ScriptValue::ref(item));
  return out;
}

std::vector<ScriptValue> unprocessed_actor_refs(const Game& game, const std::set<FormId>& excluded) {
  std::vector<ScriptValue> out;
  for (const auto& [id, placed] : game.sim.world_data->refs)
    if (placed.is_actor() && !excluded.contains(id) && enabled(game.sim, id)) out.push_back(ScriptValue::ref(id));
  return out;
}

std::vector<ScriptValue> enabled_set_refs(const std::set<FormId>& ids, const sim::World& world) {
  std::vector<ScriptValue> out;
  for (FormId id : ids)
    if (enabled(world, id)) out.push_back(ScriptValue::ref(id));
  return out;
}

std::vector<FormId> forms_with_keyword(const Game& game, std::string_view keyword) {
  std::vector<FormId> out;
  for (const auto& [form, words] : game.form_keywords)
    if (words.contains(std::string(keyword))) out.push_back(form);
  return out;
}

std::vector<FormId> form_refs_in_cells(const Game& game, std::span<const FormId> cells, FormId form) {
  std::vector<FormId> out;
  for (FormId cell : cells)
    for (FormId ref : cell_references(game, cell, false))
      if (resolve_form_id(game, ref).value_or(ref) == form) out.push_back(ref);
  return out;
}

std::vector<FormId> available_radio_ids(const Game& game) {
  std::vector<FormId> out;
  const GapsState* m = game.modules.find<GapsState>();
  if (m == nullptr || !m->radio_stations) return out;
  for (const RadioStationEntry& e : *m->radio_stations) {
    if (e.active != 1 || e.level != 1) continue;
    const sim::SimResult<bool> on = sim::ref_enabled(game.sim, e.station);
    // The entry's own flag counts only when the lookup fails. A station the world reports as
    // disabled is left out even if fallback_disabled is 0.
    if (on ? *on : e.fallback_disabled == 0) out.push_back(e.station);
  }
  return out;
}

std::optional<FormId> next_follower(const Game& game, FormId from, FormId leader) {
  // lower_bound includes `from` itself, so a caller that wants the next hit must pass the last one
  // plus 1.
  for (auto it = game.extra.lower_bound(from); it != game.extra.end(); ++it)
    if (follows(game, it->first, it->second, leader)) return it->first;
  return std::nullopt;
}

std::vector<FormId> followers_of(const Game& game, FormId leader) {
  std::vector<FormId> out;
  // Adding 1 to UINT32_MAX would wrap to 0 and start the walk over without end, so that id ends
  // the loop.
  for (std::optional<FormId> next = next_follower(game, 0, leader); next;
       next = *next == UINT32_MAX ? std::nullopt : next_follower(game, *next + 1, leader))
    out.push_back(*next);
  return out;
}

std::optional<ScriptValue> next_weapon_ref(const Game& game, std::span<const FormId> ids, std::size_t& at) {
  while (at < ids.size()) {
    // The cursor moves before the test, past misses as well as hits. Repeated calls with the same
    // `at` therefore go on where the last one stopped, and after a none `at` is at least the
    // span's size.
    const FormId id = ids[at++];
    const sim::RefState* live = game.sim.live_ref(id);
    if (live != nullptr && has_record_type(game.data, clone_source(game, live->base), "WEAP"))
      return ScriptValue::ref(id);
  }
  return std::nullopt;
}

std::vector<ScriptValue> container_item_refs(std::span<const sim::ItemEntry> entries) {
  std::vector<ScriptValue> out;
  out.reserve(entries.size());
  for (const sim::ItemEntry& e : entries) out.push_back(ScriptValue::ref(e.item));
  return out;
}

std::vector<float> args_as_floats(std::span<const ScriptValue> args, std::size_t first, std::size_t count) {
  std::vector<float> out;
  out.reserve(count);
  // Positions past the arguments still add a 0, so the result has exactly `count` elements.
  for (std::size_t i = first; i < first + count; ++i) {
    const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
    out.push_back(n != nullptr ? static_cast<float>(n->value) : 0.0f);
  }
  return out;
}

}  // namespace ziz::game
