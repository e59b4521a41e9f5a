#pragma once
// How the pp commands read their arguments: only a reference value with an
// id counts as a form, only a number as a number, and a text argument may
// be a number written out.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

std::optional<FormId> pp_ref_arg(std::span<const script::ScriptValue> args, std::size_t i);
std::optional<double> pp_num_arg(std::span<const script::ScriptValue> args, std::size_t i);

// A string as it is; a whole number as its integer text (saturating at 64
// bits), another number as its shortest text; anything else empty.
std::string arg_text_or_empty(std::span<const script::ScriptValue> args, std::size_t i);
std::string number_arg_text(double x);

// A handler's priority: a number truncated into 32 bits, else 0.
std::int32_t priority_arg(std::span<const script::ScriptValue> args, std::size_t i);

}  // namespace ziz::game
