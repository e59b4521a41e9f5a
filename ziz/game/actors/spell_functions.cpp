/*
 * Script functions that give, take, cast, dispel and query magic on an actor, bound to their
 * opcodes in one table. A handler resolves the actor and its arguments first, so a bad call fails
 * before anything changes. Lasting state lives in the actor entry (spells, dispelled,
 * worn_dispelled), while game.effects holds what is running now. Most handlers call
 * refresh_for_magic before reading or changing effects, so both agree. In a co-op story, spells
 * given to or taken from the player are also noted in coop_story_spells.
 */
#include "ziz/game/actors/spell_functions.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/actors/perk_functions.hpp"
#include "ziz/game/actors/refresh.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/rules/area_effects.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/rules/item_use.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/rules/perk_abilities.hpp"
#include "ziz/game/rules/spell_abilities.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view MAGIC_TARGET = "ziz_game::functions::magic";

bool holds(const std::vector<FormId>& list, FormId id) { return std::ranges::find(list, id) != list.end(); }
// Keeps the dispelled lists free of duplicates, since an item can have several effects running and
// be dispelled more than once.
void add_once(std::vector<FormId>& list, FormId id) {
  if (!holds(list, id)) list.push_back(id);
}

// Before the spell functions read or change spells, the actor's perk
// abilities, abilities and worn enchantments are brought in line; a refresh
// started from inside one does nothing.
void refresh_for_magic(Game& game, FormId actor) { refresh_actor_equipment(game, actor); }

// An effect's own script ending its instance must not run its finish
// block from inside itself; the effect runner learns of it by the flag.
void end_effect_instances(Game& game, const ScriptCall& call, const std::vector<std::uint32_t>& ids) {
  for (std::uint32_t id : ids) {
    // True only when the calling script belongs to the very effect instance being removed. Another
    // instance of the same spell in the list is removed the normal way, with its finish block.
    const bool own = call.var_owner && call.var_owner->kind == OwnerKind::Effect && call.var_owner->id == id;
    if (own) game.self_dispelled = true;
    remove_active_effect(game, id, !own);
  }
}

std::vector<std::uint32_t> effects_where(const Game& game, auto pick) {
  std::vector<std::uint32_t> ids;
  for (const ActiveEffect& e : game.effects)
    if (pick(e)) ids.push_back(e.id);
  return ids;
}

// An actor entry that does not exist yet counts as holding no spells.
bool player_has_spell(const Game& game, FormId item) {
  const ActorEntry* e = actor_entry(game, PLAYER_REF);
  return e != nullptr && holds(e->spells, item);
}

CallResult add_spell_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(magic_item_argument(game, args));
  refresh_for_magic(game, actor);
  touch_actor(game, actor);
  // Giving an ability again lifts an earlier Dispel. If its id stayed in dispelled, the refresh
  // below would keep the ability off.
  if (auto it = game.extra.find(actor); it != game.extra.end()) std::erase(it->second.dispelled, item);
  // Must be asked before add_spell runs, since afterwards the player always holds the spell and
  // nothing would be recorded.
  if (actor == PLAYER_REF && coop_story_holds(game, call) && !player_has_spell(game, item)) {
    // A spell taken earlier in the story and given back leaves no change.
    auto [it, inserted] = game.coop_story_spells.try_emplace(item, 1);
    // The map stores 1 for a spell the story gave and 0 for one it took. If the player's own spell
    // was taken, the entry is 0; giving it back finds that 0 and erases it, so the record shows no
    // net change.
    if (!inserted && it->second == 0) game.coop_story_spells.erase(it);
    log::info(MAGIC_TARGET,
              fmt::format("co-op story: {} gave the player spell {}", call.unit(), form_label(game.data, item)));
  }
  (void)add_spell(game, actor, item);
  // Runs again now that the spell list has changed, so the new spell's effects are in place when
  // the call returns.
  refresh_for_magic(game, actor);
  return ZERO;
}

// A call without receiver takes the spell from the player.
CallResult remove_spell_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = calling_ref(call).value_or(PLAYER_REF);
  // Accepts any form, unlike add_spell_fn: taking something that is no magic item succeeds and
  // finds nothing to remove.
  const FormId spell = ZIZ_TRY(arg_form(args, 0));
  refresh_for_magic(game, actor);
  if (actor == PLAYER_REF && coop_story_holds(game, call) && player_has_spell(game, spell)) {
    auto it = game.coop_story_spells.find(spell);
    // The reverse of giving: a spell recorded as 1 came from the story, so taking it cancels the
    // entry. Otherwise the player had it before, and 0 records the loss.
    if (it != game.coop_story_spells.end() && it->second != 0) game.coop_story_spells.erase(it);
    else game.coop_story_spells.insert_or_assign(spell, 0);
    log::info(MAGIC_TARGET,
              fmt::format("co-op story: {} took spell {} from the player", call.unit(), form_label(game.data, spell)));
  }
  touch_actor(game, actor);
  if (auto it = game.extra.find(actor); it != game.extra.end()) {
    // Leaves the spell list before the effects end, so a later refresh has no entry to start them
    // from again.
    std::erase(it->second.spells, spell);
    std::erase(it->second.dispelled, spell);
  }
  // What a worn item gives stays while the item is worn.
  end_effect_instances(game, call, effects_where(game, [&](const ActiveEffect& e) {
                         return e.target == actor && e.source == spell && !e.worn;
                       }));
  return ZERO;
}

// The actor is both caster and target, and also the centre of the item's area effect. The spell
// list is not touched, so what this starts is a cast and not something the actor keeps.
CallResult cast_immediate_on_self(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(magic_item_argument(game, args));
  (void)apply_magic_item(game, {.item = item, .caster = actor, .target = actor}, MagicOptions{});
  (void)apply_area_effect(game, actor, item, actor);
  return ZERO;
}

// Dispelling an ability keeps it off the actor until it is given again;
// dispelling a worn item's effect keeps that item's enchantment off while
// it stays worn. Spell-list entries of other items stand.
CallResult dispel(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  refresh_for_magic(game, actor);
  const bool ability = equip_type(game, item) == ABILITY_EQUIP_TYPE;
  // Only an ability that is in force now is recorded as dispelled. Dispelling one the actor lacks
  // leaves no mark that could hold it back later.
  const bool ability_standing = ability && std::ranges::any_of(game.effects, [&](const ActiveEffect& e) {
                                  return is_spell_list_entry(e, actor) && e.source == item;
                                });
  std::vector<FormId> worn;
  // Collected before the effects are removed, because the link from enchantment to worn item
  // exists only on the running effects. Two worn items with the same enchantment are both
  // recorded.
  for (const ActiveEffect& e : game.effects)
    if (e.target == actor && e.source == item && e.worn) worn.push_back(*e.worn);
  if (ability_standing || !worn.empty()) {
    ActorEntry& entry = actor_entry_mut(game, actor);
    if (ability_standing) add_once(entry.dispelled, item);
    for (FormId w : worn) add_once(entry.worn_dispelled, w);
  }
  // For an ability every instance goes, the spell-list one included. For other items only casts
  // and worn effects go.
  end_effect_instances(game, call, effects_where(game, [&](const ActiveEffect& e) {
                         return e.target == actor && e.source == item && (ability || !is_spell_list_entry(e, actor));
                       }));
  return ZERO;
}

// Worn items' effects end too; what the spell list gives stands.
CallResult dispel_all_spells(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  end_effect_instances(game, call, effects_where(game, [&](const ActiveEffect& e) {
                         return e.target == actor && !is_spell_list_entry(e, actor);
                       }));
  return ZERO;
}

// Asks by source item, and a spell-list entry, a cast and a worn enchantment all count.
// has_magic_effect asks by the single effect instead.
CallResult is_spell_target(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  refresh_for_magic(game, actor);
  return CallValue::yes_no(
      std::ranges::any_of(game.effects, [&](const ActiveEffect& e) { return e.target == actor && e.source == item; }));
}

CallResult has_magic_effect(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId effect = ZIZ_TRY(arg_form(args, 0));
  refresh_for_magic(game, actor);
  return CallValue::yes_no(
      std::ranges::any_of(game.effects, [&](const ActiveEffect& e) { return e.target == actor && e.effect == effect; }));
}

CallResult get_spell_usage_num(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  return CallValue::num(spell_usage_count(game, actor, item));
}

// The elapsed time is one value shared by the whole game, so it is handed out only to a script
// owned by an effect; others get 0.
CallResult script_effect_elapsed_seconds(Game& game, const ScriptCall& call, CallArgs) {
  const bool in_effect = call.var_owner && call.var_owner->kind == OwnerKind::Effect;
  return CallValue::num(in_effect ? game.effect_elapsed_seconds : 0.0);
}

// The handlers are local to this namespace and reached only through these pairs, so a new one does
// nothing until it is listed here.
constexpr FunctionBinding BINDINGS[] = {
    {0x101C, add_spell_fn},
    {0x101D, remove_spell_fn},
    {0x11D9, cast_immediate_on_self},
    {0x1142, dispel},
    {0x1148, dispel_all_spells},
    {0x10DF, is_spell_target},
    {0x10D6, has_magic_effect},
    {0x122B, get_spell_usage_num},
    {0x10BA, script_effect_elapsed_seconds},
};

}  // namespace

double spell_usage_count(const Game& game, FormId actor, FormId item) {
  auto it = std::ranges::find_if(game.effects, [&](const ActiveEffect& e) {
    return e.target == actor && e.source == item && e.effect == USAGE_BASE_EFFECT;
  });
  return it == game.effects.end() ? 0.0 : it->usage;
}

// The effect list is looked up under the clone's source, but the clone's own id is returned.
// Effects and spell entries thus carry the clone's id, and dispelling the clone leaves its source
// alone.
Result<FormId> magic_item_argument(const Game& game, CallArgs args) {
  const FormId id = ZIZ_TRY(arg_form(args, 0));
  if (!game.data.effect_lists.contains(clone_source(game, id)))
    return fail("{} is not a spell, enchantment or ingestible", form_label(game.data, id));
  return id;
}

FunctionFamily spell_functions() { return BINDINGS; }

}  // namespace ziz::game
