#include "ziz/game/anim/command_args.hpp"

#include <algorithm>
#include <cmath>

namespace ziz::game {

std::optional<FormId> third_arg_form_id(std::span<const script::ScriptValue> args) {
  if (args.size() < 3) return std::nullopt;
  if (const auto* r = args[2].as_ref()) return r->id != 0 ? std::optional(r->id) : std::nullopt;
  if (const auto* n = args[2].as_num(); n != nullptr && n->value >= 1 && std::trunc(n->value) == n->value)
    return static_cast<FormId>(std::min(n->value, 4294967295.0));
  return std::nullopt;
}

ControlFlags player_control_flags(bool ex_form, std::span<const script::ScriptValue> args,
                                  const ControlFlags& when_empty, const ControlFlags& missing) {
  if (args.empty()) return when_empty;
  ControlFlags flags{};
  if (ex_form) {
    std::uint8_t b = 0;
    if (const auto* n = args[0].as_num(); n != nullptr && !std::isnan(n->value))
      b = static_cast<std::uint8_t>(static_cast<std::uint32_t>(std::trunc(std::clamp(n->value, 0.0, 4294967295.0))) & 0xFF);
    // Flag k is bit BITS[k] of the set.
    constexpr std::array<int, 7> BITS{0, 2, 3, 4, 1, 5, 6};
    for (std::size_t k = 0; k < 7; ++k) flags[k] = (b >> BITS[k]) & 1;
    return flags;
  }
  for (std::size_t k = 0; k < 7; ++k) {
    if (k >= 1 && args.size() <= k) {
      flags[k] = missing[k];
      continue;
    }
    const auto* n = args[k].as_num();
    flags[k] = n != nullptr && n->value != 0 ? 1 : 0;
  }
  return flags;
}

}  // namespace ziz::game
