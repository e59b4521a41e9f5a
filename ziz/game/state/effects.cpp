/*
 * Ends, runs and casts magic effects, and answers questions about where references are and what
 * they are built from. An effect is known by its id, not by its position in game.effects, because
 * the scripts run here may change that list. Its script instance is filed under the same id and
 * goes when the effect does.
 */
#include "ziz/game/state/effects.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/effect_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool any_template_flag(const snap::ActorBaseData& r) {
  return r.template_traits || r.template_stats || r.template_factions || r.template_actor_effects ||
         r.template_ai_data || r.template_packages || r.template_model || r.template_base_data ||
         r.template_inventory || r.template_script;
}

// The live state wins over the placed data even when it names no cell, so a moved reference is not
// looked for where it was first placed.
std::optional<FormId> current_cell(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) return live->cell;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref)) return placed->cell;
  return std::nullopt;
}

std::vector<ActiveEffect>::iterator find_effect(Game& game, std::uint32_t id) {
  return std::ranges::find(game.effects, id, &ActiveEffect::id);
}

// The item's wearing-off modifier, entry 20 of the default objects, when it
// names an image-space modifier.
std::optional<FormId> chem_wear_off_modifier(const Game& game) {
  constexpr std::size_t ENTRY = 20;
  const auto& objects = game.data.default_objects;
  if (objects.size() <= ENTRY || !objects[ENTRY]) return std::nullopt;
  if (!game.data.flag_value_pairs_81.contains(*objects[ENTRY])) return std::nullopt;
  return *objects[ENTRY];
}

}  // namespace

void remove_active_effect(Game& game, std::uint32_t effect_id, bool run_finish) {
  constexpr std::int64_t CHEMS = 10;
  auto it = find_effect(game, effect_id);
  if (it == game.effects.end()) return;
  // The finish block must run before anything is undone or erased, since run_effect_block finds
  // the effect by its id in the list.
  if (run_finish && !it->inactive) run_effect_block(game, effect_id, std::nullopt, BLOCK_SCRIPT_EFFECT_FINISH, 0);
  revert_effect_value(game, effect_id);
  // The block and the revert may have changed the list.
  it = find_effect(game, effect_id);
  // If the block or the revert already ended this effect, stopping here keeps the ended event from
  // being recorded twice.
  if (it == game.effects.end()) return;
  // Copied because the erase destroys the entry, while the event and the chem check below still
  // need its fields.
  const ActiveEffect ended = *it;
  game.effects.erase(it);
  game.instances.erase(InstanceOwner::effect(effect_id));
  record_event(game, event::ActiveEffectEnded{ended.id, ended.target, ended.source});

  const std::optional<snap::IngestibleData> ingestible = ingestible_data(game, ended.source);
  if (!ingestible || ended.target != PLAYER_REF || ingestible->equip_type != CHEMS ||
      game.tweaks.bRemoveChemWarnOffIMOD)
    return;
  // With three effects of one chem on the player, the first two removals still find another from
  // the same source; only the third goes on to the modifier.
  const bool remains = std::ranges::any_of(game.effects, [&](const ActiveEffect& e) {
    return e.source == ended.source && e.target == PLAYER_REF;
  });
  if (remains) return;
  if (auto modifier = chem_wear_off_modifier(game)) fire_on_apply_imod(game, *modifier);
}

void run_effect_block(Game& game, std::uint32_t effect_id, std::optional<std::size_t> hint,
                      std::uint16_t block_type, double seconds) {
  std::size_t at = game.effects.size();
  // The hint saves a search but is trusted only if the id still matches. An id not in the list
  // gives the list's size, and the call does nothing.
  if (hint && *hint < game.effects.size() && game.effects[*hint].id == effect_id) at = *hint;
  else at = static_cast<std::size_t>(find_effect(game, effect_id) - game.effects.begin());
  if (at >= game.effects.size()) return;
  // A copy, since the script may add or remove effects and so invalidate a reference into the
  // list.
  const ActiveEffect effect = game.effects[at];
  if (!effect.script) return;
  const snap::CompiledScript* script = script_by_id(game.data, *effect.script);
  if (script == nullptr ||
      std::ranges::none_of(script->body.blocks, [&](const auto& b) { return b.event == block_type; }))
    return;
  // Saved and put back after the run, so a block that sets off another effect's block gets its own
  // seconds back.
  const double saved_seconds = game.effect_elapsed_seconds;
  game.effect_elapsed_seconds = seconds;
  if (block_type == BLOCK_SCRIPT_EFFECT_UPDATE) {
    ScriptInstance& instance = game.instances[InstanceOwner::effect(effect_id)];
    instance.run_prev = instance.run_last;
    // Rounds down to a step of 1/64: a time of 1.3 gives 83.2, then 83, stored as 1.296875. The
    // small addend keeps a product just under a whole number from losing a step.
    instance.run_last = std::floor(game.time * 64 + 0.000000001) / 64;
  }
  // The block's two arguments are the target and the caster, with 0 for an effect that has no
  // caster.
  const ScriptValue extra[] = {ScriptValue::ref(effect.target), ScriptValue::ref(effect.caster.value_or(0))};
  (void)run_block_scripts(game, BlockOwner{BlockOwner::Kind::Effect, effect_id, 0, 0}, *effect.script, block_type,
                          extra);
  game.effect_elapsed_seconds = saved_seconds;
}

std::vector<std::uint32_t> cast_magic_item(Game& game, FormId item, FormId caster, FormId target) {
  std::vector<std::uint32_t> ids;
  for (const CastEffect& e : apply_magic_item(game, item, caster, target, MagicOptions{}))
    if (!e.not_applied && e.actor_value) ids.push_back(e.effect_id);
  return ids;
}

bool ref_base_is_template_actor(const Game& game, FormId reference) {
  FormId base = 0;
  if (const sim::RefState* live = game.sim.live_ref(reference)) base = live->base;
  else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) base = placed->base;
  else return false;
  if (base_script(game.data, base)) return false;
  // A template id without any template flag does not count.
  if (auto it = game.data.actor_bases.find(base); it != game.data.actor_bases.end())
    return it->second.template_id && any_template_flag(it->second);
  return game.data.leveled_lists.contains(base);
}

std::vector<FormId> actors_in_cells(const Game& game, const std::set<FormId>& cells) {
  if (cells.empty()) return {};
  // The set lists an actor that is both placed in the cells and moved only once, and gives the
  // ascending order.
  std::set<FormId> candidates;
  const std::vector<FormId> cell_list(cells.begin(), cells.end());
  for (FormId r : sim::placed_actors_in_cells(*game.sim.world_data, cell_list)) candidates.insert(r);
  candidates.insert(game.moved.begin(), game.moved.end());
  std::vector<FormId> out;
  for (FormId r : candidates) {
    // Checked for both sources: a placed actor that has left is dropped, and a moved one counts
    // only if it is now in one of the cells.
    const std::optional<FormId> cell = current_cell(game, r);
    if (!cell || !cells.contains(*cell)) continue;
    if (const sim::RefState* live = game.sim.live_ref(r); live != nullptr && live->deleted) continue;
    out.push_back(r);
  }
  return out;
}

}  // namespace ziz::game
