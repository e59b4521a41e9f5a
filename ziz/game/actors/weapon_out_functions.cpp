#include "ziz/game/actors/weapon_out_functions.hpp"

#include <array>
#include <optional>

#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/weapon_out.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// A dead actor's weapon is never out, nor that of a creature that wields
// none; the player answers from the weapon it has drawn or its own flag.
CallResult is_weapon_out(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, actor);
  if (e != nullptr && e->dead) return ZERO;
  if (const std::optional<FormId> base = resolve_form_id(game, actor);
      base && has_record_type(game.data, *base, "CREA") && !has_equipped_weapon(game, actor))
    return ZERO;
  if (actor != PLAYER_REF) return CallValue::yes_no(weapon_out_state(game, actor));
  e = actor_entry(game, actor);
  return CallValue::yes_no(game.player_weapon_override.value_or(0) != 0 || (e != nullptr && e->weapon_out));
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1065, is_weapon_out},
};

}  // namespace

FunctionFamily weapon_out_functions() { return BINDINGS; }

}  // namespace ziz::game
