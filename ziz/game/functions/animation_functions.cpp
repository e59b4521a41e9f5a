// What scripts ask of an actor's animation state, the animation groups,
// idles and idle picks they order, and the weapon use they order. The
// animation state itself is kept by the animation code.

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/rules/actor_actions.hpp"
#include "ziz/game/rules/group_requests.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// A group argument: a code, or a number clamped to the codes; none for a
// missing argument or one of another kind.
std::optional<std::uint16_t> group_code(CallArgs args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  // A code is taken as it stands, while a number goes through the clamp, so 7.8 gives 7 and 70000
  // gives 65535. Text and the other kinds fall through to none.
  if (const auto* c = std::get_if<CallArg::Code>(&args[i].v)) return c->value;
  if (const auto* n = std::get_if<CallArg::Number>(&args[i].v)) {
    // A number that stands for a reference carries its id in form_id, so that field is read in
    // place of value.
    const double x = n->is_ref ? static_cast<double>(n->form_id) : n->value;
    return saturate_cast<std::uint16_t>(x);
  }
  return std::nullopt;
}

// Looks the actor up with find, so a query never adds an entry. Null means that no state is kept
// for the actor, and callers must test for it.
const AnimationState* animation_state(const Game& game, FormId actor) {
  auto it = game.animation_states.find(actor);
  return it == game.animation_states.end() ? nullptr : &it->second;
}

// Answers from the group a script played if there is one, and from the animation's name otherwise.
// With no usable code the question becomes whether anything is playing at all.
CallResult is_anim_playing(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<std::uint16_t> code = group_code(args, 0);
  // This comes before the state lookup because a played group decides alone. With group 2 stored,
  // code 7 gives 0 even while the current animation is named "idle".
  if (auto played = game.played_groups.find(actor); played != game.played_groups.end())
    return CallValue::yes_no(!code || *code == played->second.first);
  const AnimationState* state = animation_state(game, actor);
  if (state == nullptr || !state->current) return ZERO;
  if (!code) return CallValue::num(1);  // no argument, or one that names no group
  const std::optional<std::string_view> name = game.data.script_library.script_var_name("anim_group", *code);
  // The name is compared without regard to case, so code 7 named "Idle" matches a current "idle".
  // A code the vocabulary has no name for gives 0.
  return CallValue::yes_no(name && iequals(*name, *state->current));
}

// The stored action code as scripts number the actions.
CallResult get_anim_action(Game& game, const ScriptCall& call, CallArgs) {
  // Indexed by the stored code. The two numberings agree up to 9 and then part: 10 gives 9, 11
  // gives 12, 12 gives 13 and 13 gives 17.
  constexpr std::int8_t ACTIONS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 12, 13, 17};
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const AnimationState* state = animation_state(game, actor);
  // Negative codes must leave here, since the cast to std::size_t below would turn them into huge
  // values. They all answer -1, the same as an actor with no state.
  if (state == nullptr || state->action < 0) return CallValue::num(-1);
  // A code past the end of the table is handed back unchanged, so 14 gives 14. This also keeps the
  // index below within bounds.
  if (static_cast<std::size_t>(state->action) >= std::size(ACTIONS)) return CallValue::num(state->action);
  return CallValue::num(ACTIONS[state->action]);
}

CallResult get_force_hit_reaction(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const AnimationState* state = animation_state(game, actor);
  return CallValue::yes_no(state != nullptr && state->force_hit_reaction);
}

CallResult pick_idle(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  request_idle_pick(game, actor);
  return ZERO;
}

CallResult play_group(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<std::uint16_t> code = group_code(args, 0);
  if (!code) return fail_text("parameter 1 is not an animation group");
  const std::int32_t asked = to_i32(arg_number_or(args, 1, 0));
  // Anything but 1 or 2 becomes 0, a missing argument included, so asking for 3 requests mode 0.
  const std::uint8_t mode = asked == 1 || asked == 2 ? static_cast<std::uint8_t>(asked) : 0;
  std::optional<std::string> name;
  // A code without a name is still requested, with the name left empty. The name is copied into a
  // string, so the request does not depend on the library's storage.
  if (auto n = game.data.script_library.script_var_name("anim_group", *code)) name = std::string(*n);
  play_anim_group(game, AnimGroupRequest{std::move(name), actor, *code, mode});
  return ZERO;
}

// The player's actions: 2 and 4 two phases of one, 9 one that counts only
// out of combat.
CallResult is_player_action_active(Game& game, const ScriptCall&, CallArgs args) {
  const std::int32_t action = to_i32(arg_number_or(args, 0, 0));
  const AnimationState* state = animation_state(game, PLAYER_REF);
  if (state == nullptr) return ZERO;
  switch (action) {
    // Both phases need flag_b, and flag_c tells them apart, so 2 and 4 never hold together.
    case 2: return CallValue::yes_no(state->flag_b && !state->flag_c);
    case 4: return CallValue::yes_no(state->flag_b && state->flag_c);
    case 9: return CallValue::yes_no(state->flag_a && !is_in_combat(game, PLAYER_REF));
    default: return ZERO;
  }
}

// The procedure kind of a package that counts as playing an idle.
constexpr std::uint8_t IDLE_PROCEDURE = 3;

CallResult is_idle_playing(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr) return ZERO;
  const bool idle = e->playing_idle.has_value();
  // Null both when the actor has no current package and when the id has no record. Either way the
  // answer rests on the idle alone.
  const snap::PackageData* package = e->current_package ? package_record(game, *e->current_package) : nullptr;
  if (package != nullptr) return CallValue::yes_no(package->package_type.index == IDLE_PROCEDURE || idle);
  return CallValue::yes_no(idle);
}

CallResult play_idle(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  FormId idle = 0;
  // Text is looked up as an editor id, and any other argument must be a form. Both paths end in
  // the same request.
  if (!args.empty() && std::holds_alternative<CallArg::Text>(args[0].v)) {
    const std::string& name = std::get<CallArg::Text>(args[0].v).text;
    const std::optional<FormId> named = form_by_editor_id(game.data, name);
    if (!named) return fail("no form named {}", name);
    idle = *named;
  } else {
    idle = ZIZ_TRY(arg_form(args, 0));
  }
  // What becomes of the request is not reported to the script: an idle that names no usable
  // animation file still returns 0 here.
  request_idle(game, actor, idle, IDLE_BY_SCRIPT, IDLE_MODE_DEFAULT);
  return ZERO;
}

// An order's second actor counts only when it is not the one ordered.
CallResult use_weapon(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> weapon = arg_optional_form(args, 0);
  std::optional<FormId> source = arg_optional_form(args, 1);
  // An empty source never equals the actor, so only a source that was given and names the actor
  // itself is cleared.
  if (source == actor) source.reset();
  const FormId target = ZIZ_TRY(arg_form(args, 2));
  // The fraction is dropped and a negative count becomes 0, so 2.9 gives 2 shots and -1 gives
  // none.
  const std::uint32_t shots = to_u32(ZIZ_TRY(arg_number(args, 3)));
  const std::array<bool, 4> flags{arg_flag_or(args, 4, true), arg_flag_or(args, 5, true), arg_flag_or(args, 6, false),
                                  arg_flag_or(args, 7, false)};
  const std::optional<FormId> extra = arg_optional_form(args, 8);

  // The weapon is drawn from the actor's own items; what the world refuses
  // leaves the order as it is.
  if (weapon)
    if (const auto ref = sim::ref_mut(game.sim, actor); ref && (*ref)->inventory) {
      const sim::Inventory& inv = *(*ref)->inventory;
      // A weapon already equipped is left alone, and one the actor has no unit of is ordered
      // without being drawn.
      if (sim::item_units(inv, *weapon) >= 1 && !sim::is_equipped(inv, *weapon))
        ziz::ignore(sim::equip_item(game.sim, actor, *weapon, sim::StackFilter{}, false),
                    "the weapon is held and unequipped, checked just above");
    }

  UseWeaponOrder order;
  order.weapon = weapon;
  order.source = source;
  order.extra = extra;
  order.target = target;
  order.shots = shots;
  order.shots_left = shots;
  order.flags = flags;
  // An order for no shots is stored as finished from the start.
  order.finished = shots == 0;
  order.count_a = 1;
  order.count_b = 1;
  order.state = 2;
  // The order is stored even when nothing was drawn. It replaces the actor's earlier one and takes
  // the next serial.
  set_actor_action(game, actor, std::move(order));
  return ZERO;
}

// Ties each function's code to its handler. A wrong code would still compile and would send
// scripts to another handler.
constexpr FunctionBinding ANIMATION_FUNCTIONS[] = {
    {0x1128, is_anim_playing},
    {0x10DB, get_anim_action},
    {0x1259, get_force_hit_reaction},
    {0x1064, pick_idle},
    {0x1013, play_group},
    {0x1170, is_player_action_active},
    {0x1070, is_idle_playing},
    {0x1190, play_idle},
    {0x119C, use_weapon},
};

}  // namespace

// The table is a constant at namespace scope, so it lasts as long as the program.
FunctionFamily animation_functions() { return ANIMATION_FUNCTIONS; }

}  // namespace ziz::game
