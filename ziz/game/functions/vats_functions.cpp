// The player's VATS targeting as scripts read it, and the actors marked as
// VATS targets.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/log.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

CallResult get_vats_mode(Game& game, const ScriptCall&, CallArgs) { return CallValue::num(game.vats_mode); }

CallResult get_vats_target_height(Game& game, const ScriptCall&, CallArgs) {
  return CallValue::num(game.vats ? game.vats->target_height : 0.0);
}

// The value a code compares with: a form id, a code or a whole number;
// none for a missing argument or one of another kind.
std::optional<std::int64_t> vats_value(CallArgs args) {
  if (args.size() < 2) return std::nullopt;
  const CallArg& a = args[1];
  if (const auto* c = std::get_if<CallArg::Code>(&a.v)) return c->value;
  const auto* n = std::get_if<CallArg::Number>(&a.v);
  if (n == nullptr) return std::nullopt;
  if (n->is_ref) return n->form_id;
  return saturate_cast<std::int64_t>(n->value);
}

// A walk of the list the condition names, paid from the running script's
// steps: a run that cannot pay finds nothing there.
bool in_list(Game& game, std::int64_t list, std::span<const FormId> members) {
  if (list <= 0 || list > 0xFFFFFFFF) return false;
  const std::optional<std::vector<FormId>> listed = paid_form_list_members(game, static_cast<FormId>(list));
  if (!listed) return false;
  for (FormId m : *listed)
    for (FormId x : members)
      if (m == x) return true;
  return false;
}

CallResult get_vats_value(Game& game, const ScriptCall&, CallArgs args) {
  if (!game.vats) return ZERO;  // the arguments are not read
  const VatsState& v = *game.vats;
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  std::vector<FormId> targets{v.target};
  if (auto base = resolve_form_id(game, v.target)) targets.push_back(*base);
  const std::optional<std::int64_t> value = vats_value(args);
  const auto bit = [](std::uint8_t b) { return CallValue::yes_no(b & 1); };
  if (code == 4) return CallValue::num(v.measure);
  if (code == 6) return CallValue::yes_no(args.size() < 2 || (value && *value == 0));
  // Every other code answers 0 without a value of a usable kind.
  if (!value) return ZERO;
  const std::int64_t x = *value;
  switch (code) {
    case 7: return bit(v.success);
    case 8: return v.outcome ? bit(v.outcome->flag) : ZERO;
    case 11:
    case 12:
    case 13:
    case 14: return v.outcome ? bit(v.outcome->flags[code - 11]) : ZERO;
    case 0: return CallValue::yes_no(x != 0 && x == v.subject);
    case 1: return CallValue::yes_no(in_list(game, x, std::span<const FormId>(&v.subject, 1)));
    case 2: return CallValue::yes_no(x != 0 && std::find(targets.begin(), targets.end(), x) != targets.end());
    case 3: return CallValue::yes_no(in_list(game, x, targets));
    case 5: return CallValue::yes_no(v.target_part && *v.target_part == x);
    case 15: {
      // The subject form is the weapon; its type number is the first field
      // of its record in the weapon type table.
      const std::optional<std::int64_t> type = weapon_animation_code(game, v.subject);
      return CallValue::yes_no(type && *type == x);
    }
    default: return ZERO;
  }
}

CallResult set_vats_target(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const bool on = is_on(arg_number_or(args, 0, 0));
  actor_entry_mut(game, actor).vats_target = on;
  log::info("ziz_game::vats", fmt::format("vats: {:08X} VATS targeting {}", actor, on ? "on" : "off"));
  return ZERO;
}

constexpr FunctionBinding VATS_FUNCTIONS[] = {
    {0x10E0, get_vats_mode},
    {0x1198, get_vats_value},
    {0x11EB, set_vats_target},
    {0x10EB, get_vats_target_height},
};

}  // namespace

FunctionFamily vats_functions() { return VATS_FUNCTIONS; }

}  // namespace ziz::game
