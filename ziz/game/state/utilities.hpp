#pragma once
// Self-contained helpers of the game library: the canonical form of a
// script float, safe trace text, event-name normalisation, the stack
// position for the nested-run guard, a call argument as a JSON value, the
// search for a lambda in a unit's value tree, and enumeration names back to
// numbers in a decoded subrecord value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"
#include "ziz/esm/decode.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

// A float that is the exact widening of a 32-bit float with a fraction
// becomes the 64-bit float nearest to that float's shortest digits, so
// 0.1f widened reads as 0.1; every other value is returned as it is.
double canonical_float(double x);

// "<path-like text>" for a text holding '/', ':' or '\'; otherwise at most
// `max_chars` characters, escaped to printable ASCII.
std::string trace_text(std::string_view text, std::size_t max_chars);

// Lower-cased, with the equip events under their actor names.
std::string normalize_event_name(std::string_view name);

// The address of a location on the current stack; callers only subtract two.
std::uintptr_t stack_position();

// How a recorded call shows one argument.
JsonValue call_arg_value(const snap::GameData& data, const script::CallArg& arg);

// For each index of the tree, the first lambda object (tag "x" = "lambda")
// whose "index" it is, depth first, each node before its children, in one
// walk; a lambda without a proper index counts as index 0.
HashMap<std::uint64_t, const JsonValue*> first_lambda_values(const JsonValue& value);

// The low 24 bits of a form id written as a JSON string of hexadecimal
// digits ("0x" and one "+" allowed in front); nothing for a value above
// them or any other JSON value.
std::optional<std::uint32_t> parse_local_form_id(const JsonValue& value);

// Replaces enumeration names by their numbers where the schema type says
// the value is an enumeration, through structures and arrays.
void enum_names_to_numbers(const esm::Schema& schema, const esm::TypeDef& type, esm::Value& value);

}  // namespace ziz::game
