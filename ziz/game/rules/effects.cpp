/*
 * Ends active effects, runs their script blocks and answers a few queries about them. An effect is
 * ended either by remove_active_effect, which erases its entry at once, or through EffectWalk,
 * which may only mark the entry and close the gaps later in settle. Both paths raise the same
 * ActiveEffectEnded event and share the test for the chem's wearing-off modifier. Blocks and
 * reverts may change game.effects, so entries are named by id and looked up again after such a
 * call instead of being held by iterator.
 */
#include "ziz/game/rules/effects.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effect_start.hpp"
#include "ziz/game/runs/effect_ops.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::game {

namespace {

// A template link alone is not enough for ref_base_is_template_actor: at least one kind of data
// must be taken through it.
bool any_template_flag(const snap::ActorBaseData& r) {
  return r.template_traits || r.template_stats || r.template_factions || r.template_actor_effects ||
         r.template_ai_data || r.template_packages || r.template_model || r.template_base_data ||
         r.template_inventory || r.template_script;
}

std::vector<ActiveEffect>::iterator find_effect(Game& game, std::uint32_t id) {
  return std::ranges::find(game.effects, id, &ActiveEffect::id);
}

// The item's wearing-off modifier, entry 20 of the default objects, when it
// names an image-space modifier.
std::optional<FormId> chem_wear_off_modifier(const Game& game) {
  constexpr std::size_t ENTRY = 20;
  const std::optional<FormId> modifier = snap::default_object(game.data.default_objects, ENTRY);
  if (!modifier || !game.data.image_space_modifiers.contains(*modifier)) return std::nullopt;
  return modifier;
}

// Whether the ended effect may be the last of a chem on the player, whose
// end shows the item's wearing-off modifier.
bool chem_wears_off(const Game& game, const ActiveEffect& ended) {
  constexpr std::int64_t CHEMS = 10;
  // Only a first test: the callers still check that no other effect of the same item remains on
  // the player.
  if (ended.target != PLAYER_REF || game.tweaks.bRemoveChemWarnOffIMOD) return false;
  const std::optional<snap::IngestibleData> ingestible = ingestible_data(game, ended.source);
  return ingestible && ingestible->equip_type == CHEMS;
}

bool same_chem_on_player(const ActiveEffect& e, const ActiveEffect& ended) {
  return e.source == ended.source && e.target == PLAYER_REF;
}

}  // namespace

void remove_active_effect(Game& game, std::uint32_t effect_id, bool run_finish) {
  auto it = find_effect(game, effect_id);
  if (it == game.effects.end()) return;
  // The block runs while the entry is still listed, because run_effect_block finds it there by id.
  // An inactive effect gets no finish block here; reevaluate_conditions already runs one when it
  // switches an effect off.
  if (run_finish && !it->inactive) run_effect_block(game, effect_id, std::nullopt, BLOCK_SCRIPT_EFFECT_FINISH, 0);
  revert_effect_value(game, effect_id);
  // The block and the revert may have changed the list.
  it = find_effect(game, effect_id);
  if (it == game.effects.end()) return;
  // Copied because the erase destroys the entry, while the event and the chem test still need its
  // id, target and source.
  const ActiveEffect ended = *it;
  game.effects.erase(it);
  game.instances.erase(InstanceOwner::effect(effect_id));
  record_event(game, event::ActiveEffectEnded{ended.id, ended.target, ended.source});

  if (!chem_wears_off(game, ended)) return;
  // The ended entry has already left the list, so a match here is another effect of the item.
  if (std::ranges::any_of(game.effects, [&](const ActiveEffect& e) { return same_chem_on_player(e, ended); })) return;
  if (auto modifier = chem_wear_off_modifier(game)) fire_on_apply_imod(game, *modifier);
}

bool end_effects_by_id(Game& game, FormId target, std::uint32_t effect_id) {
  bool ended = false;
  // A finish block that casts again makes entries of new ids: the list's
  // length bounds the passes all the same.
  for (std::size_t passes = game.effects.size(); passes > 0; --passes) {
    const auto it = find_effect(game, effect_id);
    if (it == game.effects.end() || it->target != target) break;
    remove_active_effect(game, effect_id, true);
    ended = true;
  }
  return ended;
}

// Searches from from_ to the end and then wraps to the front. With from_ at 3 and six entries the
// order is 3, 4, 5, 0, 1, 2, so a poor starting point costs time but misses nothing.
std::optional<std::size_t> EffectWalk::find(std::uint32_t id) {
  const std::vector<ActiveEffect>& list = game_.effects;
  const std::size_t n = list.size();
  auto found = [&](std::size_t at) -> std::optional<std::size_t> {
    if (marked(at)) return std::nullopt;  // ended, gone from the list
    from_ = at;
    return at;
  };
  for (std::size_t at = std::min(from_, n); at < n; ++at)
    if (list[at].id == id) return found(at);
  for (std::size_t at = 0; at < std::min(from_, n); ++at)
    if (list[at].id == id) return found(at);
  return std::nullopt;
}

// The binary search relies on marked_ being ascending, which end keeps up by settling before it
// would add a lower position.
bool EffectWalk::marked(std::size_t at) const { return std::ranges::binary_search(marked_, at); }

bool EffectWalk::ends_quietly(const ActiveEffect& e) const {
  if (game_.runs) return false;
  if (!e.inactive && effect_has_block(game_, e, BLOCK_SCRIPT_EFFECT_FINISH)) return false;
  // Only a modifier with something applied has a change to take back; a change per second stays
  // with the target when its effect ends.
  const bool takes_back = e.change && e.change->kind == EffectChangeKind::Modifier && e.change->applied != 0;
  return !takes_back || value_change_is_contained(game_, e.target, e.change->code);
}

void EffectWalk::end(std::uint32_t id) {
  std::optional<std::size_t> at = find(id);
  if (!at) return;
  // Marks must ascend. With positions 0 and 5 marked, ending the entry at 3 first drops those two,
  // after which it stands at 2 and is looked up again.
  if (!marked_.empty() && marked_.back() > *at) {
    settle();
    at = find(id);
  }
  if (!ends_quietly(game_.effects[*at])) {
    // The finish block, revert or handlers may read the list, so earlier marked entries have to be
    // gone before they run.
    settle();
    at = find(id);
    remove_active_effect(game_, id, true);
    from_ = *at;  // where the next entry now stands
    return;
  }
  take_back_effect_change(game_, id, *at);
  const ActiveEffect ended = game_.effects[*at];
  // From here on the walk treats the entry as ended, though it keeps its place so that other
  // positions stay valid.
  marked_.push_back(*at);
  game_.instances.erase(InstanceOwner::effect(id));
  record_event(game_, event::ActiveEffectEnded{ended.id, ended.target, ended.source});

  if (!chem_wears_off(game_, ended)) return;
  const std::vector<ActiveEffect>& list = game_.effects;
  // Marked entries, including the one just ended, are still in the list and must not count as
  // remaining effects of the chem.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (same_chem_on_player(list[i], ended) && !marked(i)) return;
  if (auto modifier = chem_wear_off_modifier(game_)) {
    settle();
    fire_on_apply_imod(game_, *modifier);
  }
}

void EffectWalk::settle() {
  if (marked_.empty()) return;
  std::vector<ActiveEffect>& list = game_.effects;
  // Unmarked entries slide down in order, starting from the first gap. Six entries with marks 0
  // and 5 keep the old 1 to 4 at positions 0 to 3.
  std::size_t kept = marked_.front();
  std::size_t next_mark = 0;
  for (std::size_t at = marked_.front(); at < list.size(); ++at) {
    if (next_mark < marked_.size() && marked_[next_mark] == at) {
      ++next_mark;
      continue;
    }
    list[kept++] = list[at];
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
  // Moves from_ back by the number of marks below it: from_ 3 with marks 0 and 5 becomes 2, the
  // same entry's new place.
  from_ -= static_cast<std::size_t>(std::ranges::lower_bound(marked_, from_) - marked_.begin());
  marked_.clear();
}

bool effect_has_block(const Game& game, const ActiveEffect& effect, std::uint16_t block_type) {
  if (!effect.script) return false;
  const snap::CompiledScript* script = script_by_id(game.data, *effect.script);
  return script != nullptr &&
         std::ranges::any_of(script->body.blocks, [&](const auto& b) { return b.event == block_type; });
}

void run_effect_block(Game& game, std::uint32_t effect_id, std::optional<std::size_t> hint,
                      std::uint16_t block_type, double seconds) {
  std::size_t at = game.effects.size();
  // The hint is trusted only if the id at that position matches; otherwise the list is searched,
  // and a missing id gives the list's length and ends the call.
  if (hint && *hint < game.effects.size() && game.effects[*hint].id == effect_id) at = *hint;
  else at = static_cast<std::size_t>(find_effect(game, effect_id) - game.effects.begin());
  if (at >= game.effects.size()) return;
  // A copy, since the script may change the list while it runs.
  const ActiveEffect effect = game.effects[at];
  if (!effect_has_block(game, effect, block_type)) return;
  // Saved and put back so that a block run from inside another block leaves the outer one its own
  // seconds.
  const double saved_seconds = game.effect_elapsed_seconds;
  game.effect_elapsed_seconds = seconds;
  if (block_type == BLOCK_SCRIPT_EFFECT_UPDATE) {
    ScriptInstance& instance = game.instances[InstanceOwner::effect(effect_id)];
    instance.run_prev = instance.run_last;
    // Rounds the time down to a 64th of a second: 1.03 gives 65 / 64 = 1.015625. The small addend
    // keeps a time just under a step through rounding error from losing that step.
    instance.run_last = std::floor(game.time * 64 + 0.000000001) / 64;
  }
  const ScriptValue extra[] = {ScriptValue::ref(effect.target), ScriptValue::ref(effect.caster.value_or(0))};
  (void)run_block_scripts(game, BlockOwner{BlockOwner::Kind::Effect, effect_id, 0, 0}, *effect.script, block_type,
                          extra);
  game.effect_elapsed_seconds = saved_seconds;
}

std::vector<std::uint32_t> cast_magic_item(Game& game, const MagicCast& cast) {
  std::vector<std::uint32_t> ids;
  // Results that were not applied or have no actor value are left out, so the list can be shorter
  // than the item's effects.
  for (const CastEffect& e : apply_magic_item(game, cast, MagicOptions{}))
    if (!e.not_applied && e.actor_value) ids.push_back(e.effect_id);
  return ids;
}

bool ref_base_is_template_actor(const Game& game, FormId reference) {
  FormId base = 0;
  if (const sim::RefState* live = game.sim.live_ref(reference)) base = live->base;
  else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) base = placed->base;
  else return false;
  // The script the running game set on the base comes first; a clone runs
  // its source's script and is its source's record.
  if (const std::optional<FormId> script = base_script(game, base); script && script_by_id(game.data, *script))
    return false;
  // The script test comes before this step because it must see the base as the game holds it,
  // whereas the template data belongs to the clone's source.
  base = clone_source(game, base);
  if (auto it = game.data.actor_bases.find(base); it != game.data.actor_bases.end())
    return it->second.template_id && any_template_flag(it->second);
  return game.data.leveled_lists.contains(base);
}

}  // namespace ziz::game
