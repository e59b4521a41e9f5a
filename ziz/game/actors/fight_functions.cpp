/*
 * Answers script calls about fighting, fleeing, knock-downs and deaths, and starts some of these
 * itself. The questions read the awareness table, the detections and the actor entries, and they
 * treat a combat record back at Normal as no fight. The commands change state in different ways:
 * fleeing writes a flight record and ends a talk with the player, a shot is queued in
 * pending_actions, a push goes to the combat code and a combat style is stored on the actor.
 * Except for pushing, the handlers need a calling reference and fail without one.
 */
#include "ziz/game/actors/fight_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "ziz/game/actors/nif_models.hpp"
#include "ziz/game/rules/attacks.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/flee.hpp"
#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/actors/dialogue_menu_entries.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// The flee record's mode once ForceFlee gave it a destination.
constexpr std::uint32_t FLEE_TO_DESTINATION = 2;

// Null both for an actor without a record and for one back at Normal, so targets left in such a
// record do not count. The pointer reaches into game.awareness: use it before anything changes
// that table.
const CombatState* fighting_state(const Game& game, FormId actor) {
  auto it = game.awareness.find(actor);
  if (it == game.awareness.end() || it->second.state == AwarenessLevel::Normal) return nullptr;
  return &it->second;
}

// The live position, else the placed one.
std::optional<Vec3> position_of(const Game& game, FormId ref) {
  if (const sim::RefState* s = game.sim.live_ref(ref)) return s->pos;
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(ref)) return p->pos;
  return std::nullopt;
}

// An actor in flight keeps away from the foes it knows.
std::set<FormId> flee_targets(const Game& game, FormId actor) { return combat_foes_of(game, actor); }

// The receiver's talk with the player ends when it takes flight: a line
// being said is cut, and the actor leaves.
void leave_conversation(Game& game, FormId actor) {
  if (!game.dialogue || game.dialogue->actor != actor) return;
  // Empties game.dialogue and keeps the old state in one step, as the events below still need its
  // line and line count.
  const DialogueState talk = *std::exchange(game.dialogue, std::nullopt);
  // The topic entries and entry transparencies scripts gave the dialogue
  // menu belong to the conversation, and end with it.
  if (DialogueMenuEntries* menu = game.modules.find<DialogueMenuEntries>()) {
    menu->extra_topic_entries.clear();
    menu->entry_alphas.clear();
  }
  // The cut line is logged before the leaving, and only if a line was being said.
  if (talk.line) record_event(game, event::ConversationDropped{actor, talk.line->info, true});
  record_event(game, event::ActorLeftConversation{"left", actor, talk.lines});
}

CallResult force_flee(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // The player is not made to flee. This return comes before leave_conversation, so the player's
  // own call does not end a talk either.
  if (actor == PLAYER_REF) return ZERO;
  leave_conversation(game, actor);

  // The threat is chosen in falling order: the player, if the actor is committed and has detected
  // it; the record's preferred target; the first of the known foes; and last the player again. A
  // committed actor that has detected both the player and a dog therefore flees the player.
  std::optional<FormId> threat;
  if (auto it = game.awareness.find(actor); it != game.awareness.end()) {
    const CombatState& record = it->second;
    auto player = record.targets.find(PLAYER_REF);
    if (record.committed && player != record.targets.end() && player->second.band == DetectionBand::Detected)
      threat = PLAYER_REF;
    else if (const auto preferred = preferred_target(record))
      threat = preferred->first;
  }
  if (!threat) {
    const std::set<FormId> foes = flee_targets(game, actor);
    // The set is ordered by form id, so this is the foe with the lowest id, not the nearest one.
    threat = foes.empty() ? PLAYER_REF : *foes.begin();
  }
  // A threat with neither a live nor a placed position is passed with a default Vec3.
  start_fleeing(game, actor, *threat, position_of(game, *threat).value_or(Vec3{}));

  // The destination is the second argument; the first is not read. This step has to follow
  // start_fleeing, because it writes into the flight record looked up here.
  if (const std::optional<FormId> to = arg_optional_form(args, 1)) {
    const std::optional<Vec3> at = position_of(game, *to);
    auto flight = game.flee_states.find(actor);
    // If the destination has no known position, the actor still flees, with the record as
    // start_fleeing left it.
    if (at && flight != game.flee_states.end()) {
      flight->second.destination = *at;
      flight->second.destination_kind = FLEE_TO_DESTINATION;
    }
  }
  return ZERO;
}

// Creatures and NPCs fire from their weapon; other references from the
// model's projectile node when it has one.
CallResult fire_weapon(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId weapon = ZIZ_TRY(arg_form(args, 0));
  std::optional<Vec3> node;
  if (actor != PLAYER_REF) {
    const std::optional<FormId> base = resolve_form_id(game, actor);
    // A base that cannot be resolved counts as no actor, so the model's node is tried for it too.
    const bool actor_base =
        base && (has_record_type(game.data, *base, "CREA") || has_record_type(game.data, *base, "NPC_"));
    if (!actor_base) node = nif_block_position(game, actor, "ProjectileNode");
  }
  // The shot is queued, not fired here. The flag tells a node that was found from the default Vec3
  // that fills its place otherwise.
  game.pending_actions.emplace_back(FireWeaponAction{actor, weapon, node.has_value(), node.value_or(Vec3{})});
  return ZERO;
}

// A call without receiver pushes with no pusher.
CallResult push_actor_away_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  // A missing force counts as 0. The outcome of the push is dropped, so the script gets 0 either
  // way.
  const double force = arg_number_or(args, 1, 0);
  const std::optional<FormId> pusher = calling_ref(call);
  (void)push_actor_away(game, pusher.has_value(), pusher.value_or(0), target, force);
  return ZERO;
}

CallResult set_combat_style(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId style = ZIZ_TRY(arg_form(args, 0));
  // Tested before the actor's entry is touched, so a refused style changes nothing. The id stored
  // below is the one the script gave: a clone of a style passes this test and keeps its own id.
  if (!combat_style_source(game, style).defined) return fail("0x{:08X} is not a combat style", style);
  actor_entry_mut(game, actor).combat_style = style;
  return ZERO;
}

CallResult is_combat_target(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  const CombatState* state = fighting_state(game, actor);
  return CallValue::yes_no(state != nullptr && state->targets.contains(target));
}

// Without a readable target the question is about the player.
CallResult get_should_attack(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId target = arg_optional_form(args, 0).value_or(PLAYER_REF);
  return CallValue::yes_no(should_attack_unless_ghost(game, actor, target));
}

CallResult get_group_member_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // Outside a fight the answer is 0. In a fight the actor itself is counted, so one fighting alone
  // answers 1.
  if (fighting_state(game, actor) == nullptr) return ZERO;
  return CallValue::num(static_cast<double>(combat_group_members(game, actor).size()));
}

CallResult get_group_target_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (fighting_state(game, actor) == nullptr) return ZERO;
  std::set<FormId> targets;
  // Merging into one set counts a shared foe once: if one member fights a dog and another the same
  // dog and a rock, the answer is 2.
  for (FormId member : combat_group_members(game, actor)) targets.merge(flee_targets(game, member));
  return CallValue::num(static_cast<double>(targets.size()));
}

CallResult exists_fn(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // More than one member means that somebody besides the actor is in the group. Outside a fight
  // the answer depends on whether context_actor is set to another actor.
  if (fighting_state(game, actor) != nullptr) return CallValue::yes_no(combat_group_members(game, actor).size() > 1);
  return CallValue::yes_no(game.context_actor && *game.context_actor != actor);
}

// Only the player sees a body that has just come into a loaded cell.
CallResult get_line_of_sight(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId viewer = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  // Death is tested first, so a detection left from the target's lifetime does not make a body
  // visible.
  if (const ActorEntry* e = actor_entry(game, target); e != nullptr && e->dead)
    return CallValue::yes_no(viewer == PLAYER_REF && recent_ref_in_loaded_cell(game, target));
  auto it = game.detections.find(FormPair{viewer, target});
  // The pair has a direction, viewer first. Level 2 alone counts as sight; level 1 answers no.
  return CallValue::yes_no(it != game.detections.end() && it->second.level == 2);
}

// Summed in 32-bit floats from negative zero, as the armour's ratings are
// kept, so that an actor wearing nothing answers -0.
CallResult get_armor_rating(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  constexpr CallValue NONE = CallValue::num(-0.0);
  auto live = sim::ref_mut(game.sim, actor);
  if (!live || *live == nullptr || !(*live)->inventory) return NONE;
  // Negative zero leaves any number added to it unchanged, and it survives the floor below when no
  // armour is found.
  float sum = -0.0f;
  for (FormId item : (*live)->inventory->equipped_index) {
    const snap::BaseItem* base = sim::base_data(game.sim, item);
    if (base == nullptr || base->kind != snap::ItemKind::Armor) continue;
    if (const std::optional<float> rating = sim::base_armour_rating(game.sim, item)) sum += *rating;
  }
  // Rounded down once, after the sum: ratings of 2.75 and 1.5 give 4, where rounding each first
  // would give 3.
  return CallValue::num(std::floor(static_cast<double>(sum)));
}

CallResult is_limb_gone(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::int32_t first = to_i32(ZIZ_TRY(arg_number(args, 0)));
  // Without a second argument the range is the one limb asked about. Both ends belong to the
  // range.
  const std::int32_t last = to_i32(arg_number_or(args, 1, first));
  if (last < first) return ZERO;
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr) return ZERO;
  // Finds the lowest lost limb not below first. With limb 3 gone, the range 1 to 4 finds it and
  // answers yes; the range 2 to 2 also lands on 3, which lies past the end, and answers no. The
  // key's presence decides, as the stored value is not read.
  auto it = e->limbs_gone.lower_bound(first);
  return CallValue::yes_no(it != e->limbs_gone.end() && it->first <= last);
}

CallResult get_concussed(Game& game, const ScriptCall& call, CallArgs) {
  const ActorEntry* e = actor_entry(game, ZIZ_TRY(required_calling_ref(call)));
  // The end time itself is already outside: a concussion until 50 is over at time 50.
  return CallValue::yes_no(e != nullptr && e->concussed_until && game.time < *e->concussed_until);
}

// A knocked-out actor that is getting up, or was only pushed, lies no more.
CallResult get_knocked_state(Game& game, const ScriptCall& call, CallArgs) {
  const ActorEntry* e = actor_entry(game, ZIZ_TRY(required_calling_ref(call)));
  if (e == nullptr || !e->knocked_out || e->knocked_out->rising || e->knocked_out->pushed) return ZERO;
  switch (e->knocked_out->cause) {
    case KnockOutCause::Essential: return CallValue::num(1);
    case KnockOutCause::Fatigue: return CallValue::num(-1);
    case KnockOutCause::Pushed: return ZERO;
    case KnockOutCause::KnockedDown: return CallValue::num(2);
    case KnockOutCause::Paralyzed: return CallValue::num(1);
  }
  return ZERO;
}

// The killing weapon's animation type names the cause: unarmed, melee,
// guns, thrown and placed, and the last type apart.
std::int32_t cause_of_weapon(const Game& game, FormId weapon) {
  // Type 1 gives 3, type 10 gives 0, and a type above 13, such as 20, gives -1 just like an
  // unknown one.
  const std::optional<std::int64_t> type = weapon_animation_code(game, weapon);
  if (!type) return -1;
  const std::int64_t kind = *type;
  if (kind == 0) return 4;
  if (kind == 1 || kind == 2) return 3;
  if (kind >= 3 && kind <= 8) return 1;
  if (kind >= 9 && kind <= 12) return 0;
  if (kind == 13) return 5;
  return -1;
}

CallResult get_cause_of_death(Game& game, const ScriptCall& call, CallArgs) {
  const ActorEntry* e = actor_entry(game, ZIZ_TRY(required_calling_ref(call)));
  if (e == nullptr || !e->dead) return CallValue::num(-1);
  // A cause stored on the actor goes before anything the killing hit would tell.
  if (e->death_cause) return CallValue::num(*e->death_cause);
  // The explosion is tested before the weapon, so a blast answers -1 even when its weapon is
  // known.
  if (!e->killing_hit || e->killing_hit->explosion) return CallValue::num(-1);
  // A hit without a weapon gets the same 4 as animation type 0.
  if (!e->killing_hit->weapon) return CallValue::num(4);
  return CallValue::num(cause_of_weapon(game, *e->killing_hit->weapon));
}

CallResult get_killing_blow_limb(Game& game, const ScriptCall& call, CallArgs) {
  const ActorEntry* e = actor_entry(game, ZIZ_TRY(required_calling_ref(call)));
  // A living actor answers -1 even if a killing hit is on record.
  if (e == nullptr || !e->dead || !e->killing_hit) return CallValue::num(-1);
  return CallValue::num(e->killing_hit->location);
}

// Pairs each opcode with its handler; a handler that is not listed here cannot be reached through
// fight_functions.
constexpr FunctionBinding BINDINGS[] = {
    {0x10F5, force_flee},
    {0x11E2, fire_weapon},
    {0x118A, push_actor_away_fn},
    {0x10B1, set_combat_style},
    {0x1203, is_combat_target},
    {0x1042, get_should_attack},
    {0x11A0, get_group_member_count},
    {0x11A1, get_group_target_count},
    {0x119F, exists_fn},
    {0x101B, get_line_of_sight},
    {0x1051, get_armor_rating},
    {0x118E, is_limb_gone},
    {0x11E9, get_concussed},
    {0x106B, get_knocked_state},
    {0x118D, get_cause_of_death},
    {0x11F0, get_killing_blow_limb},
};

}  // namespace

FunctionFamily fight_functions() { return BINDINGS; }

}  // namespace ziz::game
