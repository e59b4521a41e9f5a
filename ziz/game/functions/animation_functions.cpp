// What scripts ask of an actor's animation state, and the idle picks they
// order. The animation state itself is kept by the animation code.

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// A group argument: a code, or a number clamped to the codes; none for a
// missing argument or one of another kind.
std::optional<std::uint16_t> group_code(CallArgs args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const auto* c = std::get_if<CallArg::Code>(&args[i].v)) return c->value;
  if (const auto* n = std::get_if<CallArg::Number>(&args[i].v)) {
    const double x = n->is_ref ? static_cast<double>(n->form_id) : n->value;
    return static_cast<std::uint16_t>(std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 65535.0));
  }
  return std::nullopt;
}

const AnimationState* animation_state(const Game& game, FormId actor) {
  auto it = game.animation_states.find(actor);
  return it == game.animation_states.end() ? nullptr : &it->second;
}

CallResult is_anim_playing(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<std::uint16_t> code = group_code(args, 0);
  if (auto played = game.played_groups.find(actor); played != game.played_groups.end())
    return CallValue::yes_no(!code || *code == played->second.first);
  const AnimationState* state = animation_state(game, actor);
  if (state == nullptr || !state->current) return ZERO;
  if (!code) return CallValue::num(1);  // no argument, or one that names no group
  const std::optional<std::string_view> name = game.data.script_library.script_var_name("anim_group", *code);
  return CallValue::yes_no(name && iequals(*name, *state->current));
}

// The stored action code as scripts number the actions.
CallResult get_anim_action(Game& game, const ScriptCall& call, CallArgs) {
  constexpr std::int8_t ACTIONS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 12, 13, 17};
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const AnimationState* state = animation_state(game, actor);
  if (state == nullptr || state->action < 0) return CallValue::num(-1);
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
  if (std::ranges::find(game.idle_pick_requests, actor) == game.idle_pick_requests.end())
    game.idle_pick_requests.push_back(actor);
  return ZERO;
}

constexpr FunctionBinding ANIMATION_FUNCTIONS[] = {
    {0x1128, is_anim_playing},
    {0x10DB, get_anim_action},
    {0x1259, get_force_hit_reaction},
    {0x1064, pick_idle},
};

}  // namespace

FunctionFamily animation_functions() { return ANIMATION_FUNCTIONS; }

}  // namespace ziz::game
