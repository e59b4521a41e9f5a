/*
 * Answers a group of script commands about actors, their gear, effects, detection, combat and
 * bases. A call enters through actor_detail_commands, which looks it up in COMMANDS and runs the
 * function listed there; on_actor wraps those that need a calling actor and gives a fixed answer
 * when there is none, so they may dereference the receiver unchecked. Those functions hand over to
 * the helpers above them, which read the game, the simulated world and the module states. Readers
 * look a module up with find and answer a default when it is null, while writers go through
 * jip_state. Bad arguments lead to a default answer, not to an error.
 */
#include "ziz/game/extender/actor_detail/actor_detail.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/actors/enable_state.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/furniture_functions.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/extender/jip_shared/list_helpers.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/jip_shared/weapon_mods.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;
CommandResult array_of(Game& game, const std::vector<FormId>& ids) { return CommandResult{refs_to_array(game, ids)}; }
const CommandResult NULL_REF = reference(std::nullopt);
// Array number 0, which stands for no list; array_of is used once there is a list to give.
const CommandResult NO_ARRAY{ScriptValue::array(0)};

using readers::finite_arg, readers::finite_nonzero;

bool has_type(const Game& game, FormId id, std::string_view type) {
  const std::optional<std::string> t = record_type(game.data, id);
  return t && *t == type;
}
// Both tests are needed: the form must have an actor base entry and its type must be NPC_, so a
// creature's base is refused.
bool is_npc_base(const Game& game, FormId base) {
  auto it = game.data.actor_bases.find(base);
  return it != game.data.actor_bases.end() && has_type(game, base, "NPC_");
}
// A form that does not resolve stands for itself, so callers get an id back in either case and
// test its type themselves.
FormId base_of(const Game& game, FormId ref) { return resolve_form_id(game, ref).value_or(ref); }

// When the world has no answer for the actor the list is empty, which callers treat like an actor
// wearing nothing.
std::vector<FormId> equipped_items(const Game& game, FormId actor) {
  return sim::worn_items(game.sim, actor).value_or(std::vector<FormId>{});
}
// Sorted for look-ups: the world's order need not be.
std::vector<FormId> sorted_equipped_items(const Game& game, FormId actor) {
  std::vector<FormId> worn = equipped_items(game, actor);
  std::ranges::sort(worn);
  return worn;
}

// ---- effects ----

std::uint8_t magic_item_kind(const Game& game, FormId item) {
  // The kinds are separate bits, 1, 2 and 4, so active_effects can test them against a filter with
  // one AND. A clone takes the kind of its source, and 0 matches no filter.
  const std::optional<std::string> t = record_type(game.data, clone_source(game, item));
  if (!t) return 0;
  if (*t == "ENCH") return 1;
  if (*t == "SPEL") return 2;
  if (*t == "ALCH" || *t == "INGR") return 4;
  return 0;
}

CommandResult active_effects(Game& game, FormId actor, Args args) {
  // Without a finite argument the filter is 7, which lets all three kinds through. A filter of 3
  // keeps ENCH (1) and SPEL (2) and drops ALCH and INGR (4); 0 gives an empty list.
  const std::optional<double> f = finite_arg(args, 0);
  const auto filter = f ? static_cast<std::uint32_t>(saturate_cast<std::int64_t>(*f)) : 7u;
  std::vector<FormId> items;
  HashSet<FormId> listed;  // an actor under thousands of spells lists them in one pass
  for (const ActiveEffect& e : game.effects) {
    if (e.target != actor || e.inactive) continue;
    if ((magic_item_kind(game, e.source) & filter) == 0) continue;
    // An item with several effects on the actor has several entries here; only the first adds its
    // source, so items stay in the order in which they first appear.
    if (listed.insert(e.source).second) items.push_back(e.source);
  }
  return array_of(game, items);
}

// Time must be left: an entry of duration 10 is temporary at 9 elapsed and no longer at 10.
bool is_temporary(const ActiveEffect& e) { return !e.permanent && e.duration - e.elapsed > 0; }

// The n-th temporary effect on the actor, counted over the entries that
// still count; the effect 0x14F is never one.
CommandResult remove_nth_temp_effect(Game& game, FormId actor, Args args) {
  const std::optional<double> n = finite_arg(args, 0);
  if (!n) return number(0);
  // Ids are gathered before anything ends, so the script's index counts only the matching entries
  // and the effect list is not changed while it is being walked.
  std::vector<std::uint32_t> ids;
  for (const ActiveEffect& e : game.effects)
    if (e.target == actor && !e.inactive && is_temporary(e) && e.effect != 0x14F) ids.push_back(e.id);
  // Saturating keeps a huge argument a large index, which then fails the range test. The negative
  // test must come before the cast to unsigned.
  const auto index = saturate_cast<std::int64_t>(*n);
  if (index < 0 || static_cast<std::uint64_t>(index) >= ids.size()) return number(0);
  return number(end_effects_by_id(game, actor, ids[static_cast<std::size_t>(index)]) ? 1 : 0);
}

// The last effect of an item is never removed.
CommandResult remove_nth_effect(Game& game, Args args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  const std::optional<double> n = finite_arg(args, 1);
  // Failure answers -1, so a script can tell it from success, which answers the number of effects
  // that remain.
  if (!item || !n) return number(-1);
  const auto index = saturate_cast<std::int64_t>(*n);
  // The count guards the last effect: with one left the command refuses whatever the index.
  const std::size_t count = magic_item_effect_count(game, *item);
  if (index < 0 || count < 2) return number(-1);
  // The script's index runs over the item's effects as one list; this turns it into the place
  // where that effect is kept, and an index past the end gives none.
  const std::optional<EffectPosition> at = nth_magic_item_effect(game, *item, static_cast<std::size_t>(index));
  if (!at) return number(-1);
  // An effect of the item's own record is not deleted but marked by its index in removed_effects,
  // under the item's id. Effects added at run time are taken out of their own list, where the flag
  // tells the end list from the other one.
  if (at->source == EffectSource::base) {
    game.removed_effects[*item].insert(static_cast<std::uint32_t>(at->index));
  } else {
    remove_added_effect(game, *item, at->source == EffectSource::end, at->index);
  }
  return number(static_cast<double>(magic_item_effect_count(game, *item)));
}

// ---- detection and combat ----

CommandResult detected_actors(Game& game, FormId actor) {
  // A dead actor answers array 0, not a list of what it had detected. An actor without an entry
  // counts as not dead here.
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->dead) return NO_ARRAY;
  std::vector<FormId> out;
  // The map is ordered by pairs that start with the actor, so the walk begins at the actor's first
  // pair and stops at the next actor's. This relies on the key order. Only targets at level 2 are
  // listed, and the actor itself is left out.
  for (auto it = game.detections.lower_bound({actor, 0}); it != game.detections.end() && it->first.first == actor;
       ++it)
    if (it->first.second != actor && it->second.level == 2) out.push_back(it->first.second);
  return array_of(game, out);
}

CommandResult detection_value(Game& game, FormId actor, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  // The answer -100 stands for no reading: no target argument, an actor that fails the
  // not-disabled test, or no entry for the pair.
  if (!target || !reference_not_disabled(1, actor, game)) return number(-100);
  auto it = game.detections.find({actor, *target});
  if (it == game.detections.end()) return number(-100);
  // Rounds to the nearest whole number with halves going away from zero, so 2.5 gives 3 and -2.5
  // gives -3.
  return number(std::round(it->second.value));
}

CommandResult combat_list(Game& game, FormId actor, bool allies) {
  // The in-combat flag, which an actor that lost sight of its foes keeps.
  if (!game.awareness.contains(actor) || !is_in_combat(game, actor)) return NO_ARRAY;
  if (!allies) return array_of(game, combat_targets(game, actor));
  // The group may hold the actor itself, who is no ally of its own, so it is taken out before the
  // list is made.
  std::vector<FormId> out = combat_group_members(game, actor);
  std::erase(out, actor);
  return array_of(game, out);
}

// ---- equipment ----

CommandResult equipped_ex(Game& game, FormId actor, Args args) {
  const std::optional<FormId> list = arg_form_id(args, 0);
  if (!list) return NULL_REF;
  // The work of walking the list is charged before its members are fetched; when the budget
  // refuses, the answer is the same as for nothing found.
  if (!charge_work(game, form_list_work(game, *list))) return NULL_REF;
  // The worn items are sorted once so that each list member costs one binary search. The list's
  // order decides the answer: for a list of A then B with both worn, A is returned whichever was
  // put on first.
  const std::vector<FormId> worn = sorted_equipped_items(game, actor);
  for (FormId member : form_list_members(game, *list))
    if (std::ranges::binary_search(worn, member)) return reference(member);
  return NULL_REF;
}

CommandResult test_equipped_slots(Game& game, FormId actor, Args args) {
  const std::optional<FormId> f = arg_form_id(args, 0);
  if (!f) return number(0);
  // A form without biped flags reads as mask 0 and answers 0 before any worn item is looked at.
  const std::uint64_t mask = record_field_u64(game, *f, "BMDT", "biped_flags");
  if (mask == 0) return number(0);
  return number(first_armor_with_slots(equipped_items(game, actor), game, mask) ? 1 : 0);
}

CommandResult set_no_unequip(Game& game, std::optional<FormId> receiver, Args args) {
  // The receiver must be an inventory reference, since only that names both an owner and an item.
  // Without one nothing changes, and the command answers 0 in every case.
  const auto slot = receiver ? temp_inventory_pair(game, *receiver) : std::nullopt;
  if (!slot) return number(0);
  const auto [owner, item] = *slot;
  // A lock is only set or lifted on an item its owner is wearing, and the ignored results below
  // rest on this test.
  if (!std::ranges::binary_search(sorted_equipped_items(game, owner), item)) return number(0);
  // A non-zero argument sets the lock. Otherwise it is lifted only if it is a NoUnequip lock, so a
  // lock of another kind on the same item stays as it is.
  if (finite_nonzero(args, 0)) ziz::ignore(sim::set_equip_lock(game.sim, owner, item, sim::EquipLock::NoUnequip),
                                           "the item was found equipped on the owner just above");
  else if (sim::equip_lock_of(game.sim, owner, item) == sim::EquipLock::NoUnequip)
    ziz::ignore(sim::set_equip_lock(game.sim, owner, item, std::nullopt),
                "the item was found equipped on the owner just above");
  return number(0);
}

// The item a reference stands for and its health: an inventory reference's
// stack in its owner's inventory, else the reference's own base with the
// condition of its live state, else of its placed record.
std::optional<std::pair<FormId, double>> item_and_condition(const Game& game, FormId ref) {
  if (const auto slot = temp_inventory_pair(game, ref)) {
    // Full health is the starting value and stands when the owner is not live, has no such stack,
    // or its first entry carries no condition.
    double health = 1;
    if (const sim::RefState* owner = game.sim.live_ref(slot->first); owner != nullptr && owner->inventory)
      if (auto it = owner->inventory->items.find(slot->second);
          it != owner->inventory->items.end() && !it->second.empty() && it->second.front().extra.condition)
        health = *it->second.front().extra.condition;
    return std::pair(slot->second, health);
  }
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base) return std::nullopt;
  double health = 1;
  // A live state settles the matter: if it has no condition the health stays 1, and the placed
  // record is not asked. The record counts only for a reference without a live state.
  if (const sim::RefState* state = game.sim.live_ref(ref)) {
    if (state->extra.condition) health = *state->extra.condition;
  } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref);
             placed != nullptr && placed->extras->health) {
    health = *placed->extras->health;
  }
  return std::pair(*base, health);
}

// The armour condition penalty in force: SetArmorConditionPenalty's, else
// the game's own.
double armour_condition_penalty(const Game& game) {
  // Without the module there is no penalty at all. The override is optional, so a script's 0
  // counts as set and is not replaced by the game's own value.
  const JipRecordEdits* m = game.modules.find<JipRecordEdits>();
  if (m == nullptr) return 0;
  return m->armor_condition_penalty_override.value_or(m->armor_condition_penalty);
}

// Shared by the DR and DT commands, which differ only in the field they name. Anything that is not
// armour answers 0.
CommandResult armour_effective(Game& game, FormId ref, std::string_view field) {
  const auto item = item_and_condition(game, ref);
  if (!item || !is_armor_record(game, item->first)) return number(0);
  const double value = form_field_plain_number(game, item->first, "DNAM", field).value_or(0);
  // Condition is held between 0 and 1 and the penalty at 0 or more, so bad values cannot raise the
  // result above the authored one.
  const double c = std::clamp(item->second, 0.0, 1.0);
  const double p = std::max(0.0, armour_condition_penalty(game));
  // Only condition below one half costs anything. With a value of 20, penalty 1 and condition 0.25
  // the factor is 1 - 1 x 0.25 = 0.75, giving 15; with penalty 4 it is 0, and the outer max keeps
  // larger penalties from turning the result negative.
  return number(value * std::max(0.0, 1 - p * std::max(0.0, 0.5 - c)));
}

// Mod effects 11 "Silence", 14 "Increase Zoom" and 16 "Suppressor" of the
// installed slots, then the weapon's own scope or sound level.
CommandResult weapon_mod_answer(Game& game, FormId actor, bool scoped) {
  // The answers are 2 when an installed mod gives the property, 1 when the weapon itself has it
  // and 0 when neither does. Mods are tested first, so a weapon with both answers 2.
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return number(0);
  // Stays 0, meaning no installed mods, when the actor has no live state or no inventory.
  std::uint8_t mods = 0;
  if (const sim::RefState* state = game.sim.live_ref(actor); state != nullptr && state->inventory)
    mods = sim::equipped_mods(*state->inventory, *weapon);
  static constexpr std::string_view SCOPES[] = {"Increase Zoom"};
  static constexpr std::string_view SILENCERS[] = {"Silence", "Suppressor"};
  const std::span<const std::string_view> effects = scoped ? std::span<const std::string_view>(SCOPES) : SILENCERS;
  if (any_installed_mod_name_in(mods, game, *weapon, effects)) return number(2);
  if (scoped) {
    const std::uint64_t flags1 = record_field_u64(game, *weapon, "DNAM", "flags1");
    const std::uint64_t flags2 = record_field_u64(game, *weapon, "DNAM", "flags2");
    // Both conditions must hold: flags1 of 0x4 with flags2 of 0 gives 1, while the same flags1
    // with 0x2000 set in flags2 gives 0.
    return number((flags1 & 0x4) != 0 && (flags2 & 0x2000) == 0 ? 1 : 0);
  }
  // The field is optional, and a missing one does not compare equal to 2, so a weapon without it
  // answers 0.
  return number(form_field_plain_number(game, *weapon, "VNAM", "") == 2 ? 1 : 0);
}

CommandResult equipped_weapon_poison(Game& game, FormId actor) {
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return NULL_REF;
  // The player's poisons are kept with the player by weapon, every other
  // actor's by actor and weapon.
  if (actor != PLAYER_REF) {
    const JgLiveState* m = game.modules.find<JgLiveState>();
    if (m == nullptr) return NULL_REF;
    auto it = m->jg10.weapon_poisons.find({actor, *weapon});
    return it == m->jg10.weapon_poisons.end() ? NULL_REF : reference(it->second);
  }
  // The player's entry is a struct whose poison field holds the form; for other actors the stored
  // value is the form itself.
  auto it = game.player.weapon_poisons.find(*weapon);
  return it == game.player.weapon_poisons.end() ? NULL_REF : reference(it->second.poison);
}

// ---- actor bases ----

CommandResult set_base_faction_rank(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<FormId> faction = arg_form_id(args, 0);
  const std::optional<double> rank = finite_arg(args, 1);
  if (!faction || !rank) return number(0);
  // A base named by the third argument wins over the calling actor's. With neither, nothing is
  // changed.
  std::optional<FormId> base = arg_form_id(args, 2);
  if (!base && receiver) base = base_of(game, *receiver);
  if (!base || !is_npc_base(game, *base) || !has_type(game, *faction, "FACT")) return number(0);
  // The rank is stored under the base that the factions are taken from, so it reaches the other
  // actors that use the same template and not just the one named.
  const FormId final_base = template_base(game.data, *base, TemplateAspect::Factions);
  // The clamp keeps the rank inside a signed byte, so the cast below loses nothing: 200 becomes
  // 127 and -5 becomes -1.
  const auto r = std::clamp<std::int64_t>(saturate_cast<std::int64_t>(*rank), -1, 127);
  game.base_faction_ranks[{final_base, *faction}] = static_cast<std::int8_t>(r);
  // Must follow the write, or answers cached from the old ranks would go on being given.
  reset_faction_caches(game);
  return number(0);
}

std::optional<FormId> unarmed_effect_of(const Game& game, FormId base) {
  // An override is looked up first, under the same base id that set_unarmed_effect writes. Callers
  // must therefore pass a base already resolved through its template.
  const JipModuleState* m = game.modules.find<JipModuleState>();
  if (m != nullptr)
    if (auto it = m->unarmed_effect_overrides.find(base); it != m->unarmed_effect_overrides.end())
      return it->second;
  const std::optional<ScriptValue> v = get_form_field(game, base, "EITM", "");
  // A field that is no reference, or one that holds form 0, counts as having no effect.
  if (v)
    if (const ScriptValue::Ref* r = v->as_ref(); r != nullptr && r->id != 0) return r->id;
  return std::nullopt;
}

CommandResult get_unarmed_effect(Game& game, std::optional<FormId> receiver, Args args) {
  // A form argument is taken as a base and wins over the calling actor. This path resolves the
  // template from the base alone.
  if (const std::optional<FormId> f = arg_form_id(args, 0))
    return reference(unarmed_effect_of(game, template_base(game.data, *f, TemplateAspect::ActorEffects)));
  if (!receiver) return NULL_REF;
  // For a calling actor the reference goes along with its base, so the template answer can depend
  // on that very actor. A base of 0 in the answer means there is none, and the actor's own base is
  // used.
  const TemplateAnswer t = template_source(game, base_of(game, *receiver), *receiver, TemplateAspect::ActorEffects);
  return reference(unarmed_effect_of(game, t.base != 0 ? t.base : base_of(game, *receiver)));
}

CommandResult set_unarmed_effect(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<FormId> effect = arg_form_id(args, 0);
  // This test also has to refuse a missing argument, since the effect is dereferenced below
  // without another check.
  if (!is_spell_or_enchantment(effect, game)) return number(0);
  std::optional<FormId> base = arg_form_id(args, 1);
  if (!base && receiver) base = base_of(game, *receiver);
  if (!base || !is_npc_base(game, *base)) return number(0);
  // Stored under the template base for ActorEffects, the aspect get_unarmed_effect resolves as
  // well; using another aspect in one of the two would make them miss each other.
  jip_state(game).unarmed_effect_overrides[template_base(game.data, *base, TemplateAspect::ActorEffects)] =
      *effect;
  return number(1);
}

// ---- hardcore stages ----

CommandResult get_stage_effect(Game& game, Args args) {
  const std::optional<FormId> stage = arg_form_id(args, 0);
  // Only a form with a row among the need stages is accepted, both here and in the setter.
  const auto* row = stage ? need_stage_row(game.data, *stage) : nullptr;
  if (row == nullptr) return NULL_REF;
  // An entry wins even if it holds no spell: a stage whose effect was cleared answers the null
  // reference and not its authored spell.
  if (auto it = game.stage_spell_overrides.find(*stage); it != game.stage_spell_overrides.end())
    return reference(it->second);
  return reference((*row)[2]);
}

CommandResult set_stage_effect(Game& game, Args args) {
  const std::optional<FormId> stage = arg_form_id(args, 0);
  if (!stage || need_stage_row(game.data, *stage) == nullptr) return number(0);
  // The stage alone clears its effect by storing an empty entry. That differs from erasing the
  // entry, which would bring the authored spell back.
  if (args.size() < 2) {
    game.stage_spell_overrides[*stage] = std::nullopt;
    return number(0);
  }
  const std::optional<FormId> spell = arg_form_id(args, 1);
  // A second argument that is no spell leaves the stage as it was and does not clear it. The type
  // is tested on a clone's source, but the clone's own id is stored.
  if (spell && has_type(game, clone_source(game, *spell), "SPEL")) game.stage_spell_overrides[*stage] = *spell;
  return number(0);
}

// ---- other readings ----

CommandResult clear_dead_actors(Game& game, Args args) {
  const bool skip_flagged = finite_nonzero(args, 0);
  // The ids are gathered first, so that disabling actors does not happen during the walk over
  // game.extra. The player is left out even when dead.
  std::vector<FormId> dead;
  for (const auto& [id, entry] : game.extra)
    if (entry.dead && id != PLAYER_REF) dead.push_back(id);
  for (FormId id : dead) {
    const sim::RefState* state = game.sim.live_ref(id);
    // Bodies outside the loaded cells are left alone, as are entries without a live state or a
    // cell.
    if (state == nullptr || !state->cell || !game.loaded_cells.contains(*state->cell)) continue;
    const sim::SimResult<bool> enabled = sim::ref_enabled(game.sim, id);
    // An actor that is already disabled needs no work, and one that is a quest item itself must
    // stay. The same goes below for one that carries a quest item, which would go out of reach
    // with the body.
    if (!enabled || !*enabled || sim::is_quest_item(game.sim, state->base)) continue;
    if (state->inventory &&
        std::ranges::any_of(state->inventory->items, [&](const auto& e) { return sim::is_quest_item(game.sim, e.first); }))
      continue;
    // With a non-zero argument, bodies whose base flags include 0x8 are spared; without it the
    // flags are not read.
    if (skip_flagged) {
      // The actor's own flag override, else the flags its template gives.
      const std::uint32_t flags = actor_base_flags_override(game, state->base)
                                      .value_or(actor_base_flags(game, template_base(game.data, state->base,
                                                                                     TemplateAspect::BaseData)));
      if ((flags & 0x8) != 0) continue;
    }
    ziz::ignore(disable_reference(game, id, false),
                "an actor that cannot be disabled is left as it is; the command answers the same");
  }
  return number(0);
}

CommandResult velocity_alt(Game& game, FormId ref, Args args) {
  const std::optional<Placement> at = ref_placement(game, ref);
  // A reference without a placement answers the plain number 0, so a script cannot count on
  // getting an array back.
  if (!at) return number(0);
  const std::array<float, 6>& motion = motion_record(game, ref);
  // Elements 3 to 5 of the motion record are the velocity along x, y and z.
  const double vx = motion[3], vy = motion[4], vz = motion[5];
  double x = vx, y = vy;
  // A non-zero argument turns the horizontal part by the reference's z rotation. At a quarter
  // turn, velocity (0, 1) becomes (-1, 0); the vertical part is the same either way.
  if (finite_nonzero(args, 0)) {
    const double a = at->rot[2];
    x = vx * std::cos(a) - vy * std::sin(a);
    y = vx * std::sin(a) + vy * std::cos(a);
  }
  return CommandResult{new_array_from_values(game, {ScriptValue::num(x), ScriptValue::num(y), ScriptValue::num(vz)})};
}

CommandResult movement_flags(const Game& game, FormId actor) {
  // Starts as all zeros, so an actor without a movement state answers 0.
  std::array<std::uint8_t, 7> m{};
  if (auto it = game.movement_states.find(actor); it != game.movement_states.end()) m = it->second;
  // Each test adds its own bit: turn code 2 while moving without running and sneaking gives 0x20 +
  // 0x100 + 0x400 = 0x520.
  std::uint32_t bits = 0;
  // The animation state keeps no movement direction yet: its bits stay 0.
  if (m[GameActors::MOVE_TURN] == 1) bits |= 0x10;
  if (m[GameActors::MOVE_TURN] == 2) bits |= 0x20;
  // Moving sets exactly one of two bits, 0x200 when running and 0x100 otherwise; standing still
  // sets neither.
  if (m[GameActors::MOVE_CODE] != 0) bits |= movement_running(game, actor) ? 0x200 : 0x100;
  if (m[GameActors::MOVE_SNEAK] != 0) bits |= 0x400;
  // Only the lowest bit of the swim value counts here, unlike the sneak value, where anything but
  // 0 does.
  if ((m[GameActors::MOVE_SWIM] & 1) != 0) bits |= 0x800;
  return number(bits);
}

CommandResult radiation_alt(Game& game, FormId actor) {
  // The player's level is kept in a field of its own and is answered as it stands, without the
  // resistance step below.
  if (actor == PLAYER_REF) return number(game.player_radiation);
  double r = 0;
  if (auto it = game.radiation_overrides.find(actor); it != game.radiation_overrides.end()) r = it->second;
  // With no radiation the answer is known, so the actor value is not worked out.
  if (r <= 0) return number(0);
  const Result<double> resistance = actor_value(game, actor, 20);
  // Actor value 20 is used as a percentage and capped at 85, so at least 15 percent gets through:
  // a level of 10 gives 5 at resistance 50 and 1.5 at 100. A value that cannot be read counts as
  // no resistance.
  const double rr = std::clamp(resistance ? *resistance : 0.0, 0.0, 85.0);
  return number(std::max(0.0, r * (1 - rr / 100)));
}

CommandResult base_actor_value_alt(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<std::uint16_t> code = actor_value_code_arg(game, args, 0);
  if (!code) return number(0);
  std::optional<FormId> ref = receiver;
  if (const std::optional<FormId> f = arg_form_id(args, 1)) {
    // A form argument replaces the calling actor completely: if it leads to no reference the
    // answer is 0, not the caller's value.
    ref.reset();
    // A live reference or the player is used directly. Any other form is taken as a base and
    // stands for the first placed reference found with it, which can mean walking all placed
    // references.
    if (game.sim.is_live(*f) || *f == PLAYER_REF) ref = *f;
    else
      for (const auto& [id, placed] : game.sim.world_data->refs)
        if (placed.base == *f) {
          ref = id;
          break;
        }
  }
  if (!ref) return number(0);
  const Result<double> v = base_actor_value(game, *ref, *code);
  return number(v ? *v : 0);
}

CommandResult target_unreachable(const Game& game, FormId actor) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  if (m == nullptr) return number(0);
  auto it = m->unreachable_targets.find(actor);
  if (it == m->unreachable_targets.end()) return number(0);
  // Having an entry is not enough for 1: the stored value is weighed against the game days passed,
  // which count as 0 when they cannot be read.
  return number(any_value_above(game_days_passed(game).value_or(0), it->second) ? 1 : 0);
}

CommandResult dive_breath(Game& game, FormId actor) {
  // Breath is answered for the player alone; any other actor gets 0.
  if (actor != PLAYER_REF) return number(0);
  // The state's first part is the current breath. Until there is a state the player counts as
  // having the full breath.
  if (const JipModuleState* m = game.modules.find<JipModuleState>(); m != nullptr && m->dive_breath_state)
    return number(m->dive_breath_state->first);
  return number(max_dive_breath(game, PLAYER_REF));
}

// ---- the commands that take no receiver, or do without one ----

CommandResult remove_nth_effect_command(Game& game, const DispatchCall& call) {
  return remove_nth_effect(game, call.args);
}

CommandResult clear_dead_actors_command(Game& game, const DispatchCall& call) {
  return clear_dead_actors(game, call.args);
}

CommandResult set_no_unequip_command(Game& game, const DispatchCall& call) {
  return set_no_unequip(game, call.receiver, call.args);
}

CommandResult set_base_faction_rank_command(Game& game, const DispatchCall& call) {
  return set_base_faction_rank(game, call.receiver, call.args);
}

// Answers the null reference in every case, with or without an actor, so it needs no wrapper in
// the table.
CommandResult get_interrupt_package(Game&, const DispatchCall&) {
  return NULL_REF;
}

CommandResult get_actor_velocity_alt(Game& game, const DispatchCall& call) {
  // Without a calling actor the command answers for the player, which is why the table lists it
  // unwrapped.
  return velocity_alt(game, call.receiver.value_or(PLAYER_REF), call.args);
}

CommandResult get_base_actor_value_alt(Game& game, const DispatchCall& call) {
  return base_actor_value_alt(game, call.receiver, call.args);
}

CommandResult get_actor_unarmed_effect(Game& game, const DispatchCall& call) {
  return get_unarmed_effect(game, call.receiver, call.args);
}

CommandResult set_actor_unarmed_effect(Game& game, const DispatchCall& call) {
  return set_unarmed_effect(game, call.receiver, call.args);
}

CommandResult get_hardcore_stage_effect(Game& game, const DispatchCall& call) {
  return get_stage_effect(game, call.args);
}

CommandResult set_hardcore_stage_effect(Game& game, const DispatchCall& call) {
  return set_stage_effect(game, call.args);
}

// A missing or non-finite argument leaves the penalty as it was. Negative values become 0, and
// values too large for a float become the largest finite one.
CommandResult set_condition_damage_penalty(Game& game, const DispatchCall& call) {
  // Held in the float range: an infinite penalty would make a weapon's
  // full-condition damage 0 x infinity.
  if (const std::optional<double> p = finite_arg(call.args, 0))
    jip_state(game).condition_damage_penalty =
        shape::to_f32(std::clamp(*p, 0.0, static_cast<double>(std::numeric_limits<float>::max())));
  return number(0);
}

// ---- the commands on the calling actor ----

// What a command on the calling actor answers without one.
enum class NoActor { zero, one, null_ref, no_array, undetected };
// Makes a plain command function out of F for the table. F runs only with a receiver, so functions
// wrapped this way may dereference it, and one listed without the wrapper must not do so
// unchecked. The second parameter picks the answer for a call without an actor.
template <CommandModule F, NoActor None = NoActor::zero>
CommandResult on_actor(Game& game, const DispatchCall& call) {
  if (call.receiver) return F(game, call);
  switch (None) {
    case NoActor::one: return number(1);
    case NoActor::null_ref: return NULL_REF;
    case NoActor::no_array: return NO_ARRAY;
    case NoActor::undetected: return number(-100);
    case NoActor::zero: break;
  }
  return number(0);
}

CommandResult get_kill_xp(Game& game, const DispatchCall& call) {
  return number(kill_xp_reward(game, *call.receiver));
}

CommandResult get_actor_alpha(Game& game, const DispatchCall& call) {
  auto it = game.actor_alphas.find(*call.receiver);
  // An actor without an entry is fully opaque at 1.0, and the table gives the same answer when
  // there is no actor.
  return number(it == game.actor_alphas.end() ? 1.0 : it->second);
}

CommandResult reset_fall_time(Game& game, const DispatchCall& call) {
  // The actor is only noted here; the entry in fall_times, which get_fall_time_remaining reads, is
  // not touched.
  jip_state(game).fall_time_resets.insert(*call.receiver);
  return number(0);
}

CommandResult get_equipped_ex(Game& game, const DispatchCall& call) {
  return equipped_ex(game, *call.receiver, call.args);
}

CommandResult get_combat_allies(Game& game, const DispatchCall& call) {
  return combat_list(game, *call.receiver, true);
}

CommandResult get_combat_targets(Game& game, const DispatchCall& call) {
  return combat_list(game, *call.receiver, false);
}

CommandResult get_active_effects(Game& game, const DispatchCall& call) {
  return active_effects(game, *call.receiver, call.args);
}

CommandResult remove_nth_temp_effect_command(Game& game, const DispatchCall& call) {
  return remove_nth_temp_effect(game, *call.receiver, call.args);
}

CommandResult get_detected_actors(Game& game, const DispatchCall& call) {
  return detected_actors(game, *call.receiver);
}

CommandResult get_detection_value(Game& game, const DispatchCall& call) {
  return detection_value(game, *call.receiver, call.args);
}

CommandResult force_actor_detection_value(Game& game, const DispatchCall& call) {
  const FormId ref = *call.receiver;
  auto& forced = jip_state(game).forced_detection_values;
  const std::optional<double> v = finite_arg(call.args, 0);
  // The test for 0 comes before the rounding: 0 or a missing argument drops the forced value,
  // while 0.4 is kept as a forced 0.
  if (!v || *v == 0) forced.erase(ref);
  else forced[ref] = {std::round(*v), true};
  return number(0);
}

CommandResult test_equipped_slots_command(Game& game, const DispatchCall& call) {
  return test_equipped_slots(game, *call.receiver, call.args);
}

CommandResult get_actor_dive_breath(Game& game, const DispatchCall& call) {
  return dive_breath(game, *call.receiver);
}

CommandResult set_actor_dive_breath(Game& game, const DispatchCall& call) {
  const std::optional<double> b = finite_arg(call.args, 0);
  JipModuleState& jip = jip_state(game);
  // Taken only for the player, and only while there is a breath state whose flag is set; otherwise
  // the call does nothing. The value is held as pending, at least 0, and get_actor_dive_breath
  // goes on reading the state rather than this.
  if (*call.receiver == PLAYER_REF && b && jip.dive_breath_state && jip.dive_breath_state->second)
    jip.pending_dive_breath = shape::to_f32(std::max(0.0, *b));
  return number(0);
}

CommandResult get_current_stable_package(Game& game, const DispatchCall& call) {
  return reference(current_package(game, *call.receiver));
}

CommandResult get_actor_gravity_mult(Game& game, const DispatchCall& call) {
  const GapsState* m = game.modules.find<GapsState>();
  if (m == nullptr) return number(0);
  // The map SetActorGravityMult writes.
  auto it = m->gravity_mults.find(*call.receiver);
  // An actor without an entry answers 0, the same as when the module is absent, and not a neutral
  // multiplier of 1.
  return number(it == m->gravity_mults.end() ? 0 : it->second);
}

CommandResult get_actor_leveled_list(Game& game, const DispatchCall& call) {
  // The receiver's base is answered only when it is itself a leveled list; an actor with an
  // ordinary base gives the null reference.
  const std::optional<FormId> base = resolve_form_id(game, *call.receiver);
  if (is_leveled_actor_list(base, game)) return reference(base);
  return NULL_REF;
}

CommandResult get_actor_light_amount(Game& game, const DispatchCall& call) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  if (m == nullptr) return number(0);
  auto it = m->actor_light_amounts.find(*call.receiver);
  return number(it == m->actor_light_amounts.end() ? 0 : it->second);
}

CommandResult get_armour_penetrated(Game& game, const DispatchCall& call) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  if (m == nullptr) return number(0);
  auto it = m->armour_penetrated.find(*call.receiver);
  return number(it != m->armour_penetrated.end() && it->second ? 1 : 0);
}

CommandResult get_armor_effective_dr(Game& game, const DispatchCall& call) {
  return armour_effective(game, *call.receiver, "dr");
}

CommandResult get_armor_effective_dt(Game& game, const DispatchCall& call) {
  return armour_effective(game, *call.receiver, "dt");
}

CommandResult get_target_unreachable(Game& game, const DispatchCall& call) {
  return target_unreachable(game, *call.receiver);
}

CommandResult get_radiation_level_alt(Game& game, const DispatchCall& call) {
  return radiation_alt(game, *call.receiver);
}

CommandResult get_fall_time_remaining(Game& game, const DispatchCall& call) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  if (m == nullptr) return number(0);
  auto it = m->fall_times.find(*call.receiver);
  // A time that has run below zero is answered as 0.
  return number(it == m->fall_times.end() ? 0 : std::max(0.0, it->second));
}

CommandResult get_actor_movement_flags(Game& game, const DispatchCall& call) {
  return movement_flags(game, *call.receiver);
}

CommandResult is_equipped_weapon_scoped(Game& game, const DispatchCall& call) {
  return weapon_mod_answer(game, *call.receiver, true);
}

CommandResult is_equipped_weapon_silenced(Game& game, const DispatchCall& call) {
  return weapon_mod_answer(game, *call.receiver, false);
}

CommandResult get_equipped_weapon_poison(Game& game, const DispatchCall& call) {
  return equipped_weapon_poison(game, *call.receiver);
}

// The names are in lower case, and each new command needs an entry here to be found. One whose
// function dereferences the receiver must be wrapped in on_actor, with an answer of the kind the
// command gives otherwise, such as no_array for one that gives arrays.
constexpr ModuleCommand COMMANDS[] = {
    {"getkillxp", on_actor<get_kill_xp>},
    {"setnounequip", set_no_unequip_command},
    {"getactoralpha", on_actor<get_actor_alpha, NoActor::one>},
    {"resetfalltime", on_actor<reset_fall_time>},
    {"getequippedex", on_actor<get_equipped_ex, NoActor::null_ref>},
    {"getcombatallies", on_actor<get_combat_allies, NoActor::no_array>},
    {"getcombattargets", on_actor<get_combat_targets, NoActor::no_array>},
    {"removentheffect", remove_nth_effect_command},
    {"cleardeadactors", clear_dead_actors_command},
    {"getactiveeffects", on_actor<get_active_effects, NoActor::no_array>},
    {"removenthtempeffect", on_actor<remove_nth_temp_effect_command>},
    {"getdetectedactors", on_actor<get_detected_actors, NoActor::no_array>},
    {"getdetectionvalue", on_actor<get_detection_value, NoActor::undetected>},
    {"forceactordetectionvalue", on_actor<force_actor_detection_value>},
    {"testequippedslots", on_actor<test_equipped_slots_command>},
    {"getactordivebreath", on_actor<get_actor_dive_breath>},
    {"setactordivebreath", on_actor<set_actor_dive_breath>},
    {"setbasefactionrank", set_base_faction_rank_command},
    {"getinterruptpackage", get_interrupt_package},
    {"getcurrentstablepackage", on_actor<get_current_stable_package, NoActor::null_ref>},
    {"getactorgravitymult", on_actor<get_actor_gravity_mult>},
    {"getactorleveledlist", on_actor<get_actor_leveled_list, NoActor::null_ref>},
    {"getactorlightamount", on_actor<get_actor_light_amount>},
    {"getactorvelocityalt", get_actor_velocity_alt},
    {"getarmoreffectivedr", on_actor<get_armor_effective_dr>},
    {"getarmoreffectivedt", on_actor<get_armor_effective_dt>},
    {"getarmourpenetrated", on_actor<get_armour_penetrated>},
    {"gettargetunreachable", on_actor<get_target_unreachable>},
    {"getbaseactorvaluealt", get_base_actor_value_alt},
    {"getradiationlevelalt", on_actor<get_radiation_level_alt>},
    {"getfalltimeremaining", on_actor<get_fall_time_remaining>},
    {"getactormovementflags", on_actor<get_actor_movement_flags>},
    {"getactorunarmedeffect", get_actor_unarmed_effect},
    {"setactorunarmedeffect", set_actor_unarmed_effect},
    {"isequippedweaponscoped", on_actor<is_equipped_weapon_scoped>},
    {"isequippedweaponsilenced", on_actor<is_equipped_weapon_silenced>},
    {"getequippedweaponpoison", on_actor<get_equipped_weapon_poison, NoActor::null_ref>},
    {"gethardcorestageeffect", get_hardcore_stage_effect},
    {"sethardcorestageeffect", set_hardcore_stage_effect},
    {"setconditiondamagepenalty", set_condition_damage_penalty},
};
// The size is worked out from the table first, because it has to be a template argument; both
// steps run at compile time, so the names cannot drift from COMMANDS.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

double condition_damage_penalty(const Game& game) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  // The default of 0.67 holds while the module is absent or no script has set a penalty. The test
  // asks whether a value is present, so a penalty set to 0 is kept as 0.
  return m != nullptr && m->condition_damage_penalty ? *m->condition_damage_penalty : 0.67f;
}

// Initialised at compile time, so code that runs during the start-up of other units can already
// read the names.
constinit const CommandNames ACTOR_DETAIL_NAMES = PACKED.names();

std::span<const ModuleCommand> actor_detail_command_list() { return COMMANDS; }

// Runs from the same table that the name list and actor_detail_command_list expose, so a command
// listed there is also one that can be run.
CommandResult actor_detail_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
