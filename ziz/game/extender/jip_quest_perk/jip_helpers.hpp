#pragma once
// Helpers the JIP LN command modules share: the condition of a reference or
// an inventory reference, an actor-value code from a command argument, a
// record field read as a number, and whether a model path is a marker's.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct ReferenceCondition {
  bool found = false;
  FormId base = 0;
  float condition = 1.0f;
  friend bool operator==(const ReferenceCondition&, const ReferenceCondition&) = default;
};
ReferenceCondition reference_condition(Game& game, FormId reference);

// Argument 0 as a code: a number (negative and NaN give none; at most
// 65535) or an actor-value name.
std::optional<std::uint16_t> arg_actor_value_code(std::span<const script::ScriptValue> args);

// A number field, or a reference field as its id.
std::optional<double> form_field_number(const Game& game, FormId form, std::string_view tag, std::string_view path);

}  // namespace ziz::game
