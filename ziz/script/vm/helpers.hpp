#pragma once
// Lookups in the script library and the small helpers that the interpreter's
// built-in function families share: arguments, numbers, vectors held in
// arrays, keys as values, and a few text utilities.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/library.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::script {

// What a built-in family gives for a call by name: a value, an error, or no
// answer (the name is not one of its own).
using Answer = VmResult<std::optional<ScriptValue>>;
inline Answer no_answer() { return std::optional<ScriptValue>(); }
inline Answer answer(ScriptValue v) { return std::optional<ScriptValue>(std::move(v)); }

// ---- the script library ----------------------------------------------------

// The name of a code of the named enumeration (an exact name: "actor_value").
std::optional<std::string_view> enum_value_name(const ScriptLibrary& library, std::string_view enumeration,
                                                std::uint16_t code);
// The short tag of the extender plugin that provides a command ("JIP", "Anh"),
// empty for a name the extension table lacks; the name is compared without
// ASCII case.
std::string_view plugin_tag(const ScriptLibrary& library, std::string_view lower_name);

// ---- values ----------------------------------------------------------------

// The number at a position of a value list: a reference or array by its id,
// a string 0, a position past the end 0.
double number_at(std::span<const ScriptValue> values, std::size_t pos);
// The numbers among an array's element values, in key order; none when the
// value is no live array.
VmResult<std::optional<std::vector<double>>> array_numbers(ScriptHost& host, const ScriptValue& value);
// The first three (four) numbers of the array at a position, missing ones 0.
VmResult<std::array<double, 3>> vector3_at(ScriptHost& host, std::span<const ScriptValue> values, std::size_t pos);
VmResult<std::array<double, 4>> vector4_at(ScriptHost& host, std::span<const ScriptValue> values, std::size_t pos);
// A new list of the numbers, keys 0, 1, 2 ...
VmResult<ScriptValue> list_from_numbers(ScriptHost& host, std::span<const double> numbers);

// ---- arguments -------------------------------------------------------------

// The argument at `pos` (from 0) evaluated; nothing when the call has none there.
VmResult<std::optional<ScriptValue>> arg_value(VmContext& ctx, const XCall& call, std::size_t pos);
// As `arg_value`; a missing argument fails with "<name> without its argument".
VmResult<ScriptValue> required_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos);
// "<name> without argument <pos + 1>": a required argument the call lacks.
VmError missing_arg(std::string_view name, std::size_t pos);
// As `arg_value`; a missing argument fails with "<name> without argument <pos + 1>".
VmResult<ScriptValue> required_arg_numbered(VmContext& ctx, std::string_view name, const XCall& call,
                                            std::size_t pos);

// ---- arrays ----------------------------------------------------------------

std::optional<ArrayKind> array_kind(ScriptHost& host, std::uint32_t id);
bool has_key(const ArrayEntry& entry, const ArrayKey& key);
// List elements holding the keys of `elements` as values: element i is key i.
std::vector<ArrayElement> keys_as_list(std::span<const ArrayElement> elements);

// ---- texts -----------------------------------------------------------------

// The character of a code 0..255 (taken as that Unicode scalar) as UTF-8.
std::string char_to_text(std::uint32_t code);
// The record types of placed references: REFR ACHR ACRE PGRE PMIS PBEA PFLA.
bool is_placed_ref_type(std::string_view record_type);
// The text up to its last '.' unless `keep` is set.
std::string strip_extension(std::string_view text, bool keep);

}  // namespace ziz::script
