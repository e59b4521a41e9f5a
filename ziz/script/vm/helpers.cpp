/*
 * Turns call arguments and script values into the plain numbers, vectors and texts that built-in
 * functions work on, and builds script arrays from such results. Argument helpers check the
 * position first and only then evaluate the expression through eval_expr. Array helpers get the
 * host's store, look the entry up by id and walk its elements in stored order. A value of the
 * wrong kind or a dead id mostly gives zeros or nothing, whereas a missing store is an error in
 * the helpers that return a VmResult.
 */
#include "ziz/script/vm/helpers.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::script {

std::optional<std::string_view> enum_value_name(const ScriptLibrary& library, std::string_view enumeration,
                                                std::uint16_t code) {
  return library.script_var_name(enumeration, code);
}

// An empty table answers at once without a search. The returned view points at text held by the
// library's entry, so it must not outlive that entry.
std::string_view plugin_tag(const ScriptLibrary& library, std::string_view lower_name) {
  if (library.named_signatures.empty()) return {};
  const NamedSignature* command = extender_command(library, lower_name);
  return command == nullptr ? std::string_view{} : std::string_view(command->text_2);
}

double number_at(std::span<const ScriptValue> values, std::size_t pos) {
  if (pos >= values.size()) return 0;
  const ScriptValue& v = values[pos];
  // Strings have to be sorted out first: value_to_number gives an error for them, and the
  // dereference below does not check for one.
  if (v.is_str()) return 0;
  return *value_to_number(v);
}

// No value and an empty vector differ: the first means the value is no live array, the second a
// live array without numbers. The store is asked for only once the value is known to be an array,
// so other values never fail for want of a store.
VmResult<std::optional<std::vector<double>>> array_numbers(ScriptHost& host, const ScriptValue& value) {
  const auto* a = value.as_array();
  if (a == nullptr) return std::optional<std::vector<double>>();
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  const ArrayEntry* entry = array_get(*store, a->id);
  if (entry == nullptr) return std::optional<std::vector<double>>();
  std::vector<double> out;
  for (const auto& [key, v] : entry->entries) {
    if (const auto* n = v.as_num()) out.push_back(n->value);
  }
  return std::optional<std::vector<double>>(std::move(out));
}

namespace {

// Numbers are packed to the front, not kept at their keys: with N = 3, the elements "x", 4, 5, 6,
// 7 give {4, 5, 6}. Slots that no number reaches keep the 0 they were initialised with.
template <std::size_t N>
VmResult<std::array<double, N>> vector_at(ScriptHost& host, std::span<const ScriptValue> values, std::size_t pos) {
  std::array<double, N> out{};
  if (pos >= values.size()) return out;
  const auto* a = values[pos].as_array();
  if (a == nullptr) return out;
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  const ArrayEntry* entry = array_get(*store, a->id);
  if (entry == nullptr) return out;
  // Only the first numbers count: the walk ends there instead of copying
  // every number of a large array.
  std::size_t found = 0;
  for (const auto& [key, v] : entry->entries) {
    // Testing before the write also keeps `found` inside `out`.
    if (found == N) break;
    if (const auto* n = v.as_num()) out[found++] = n->value;
  }
  return out;
}

}  // namespace

VmResult<std::array<double, 3>> vector3_at(ScriptHost& host, std::span<const ScriptValue> values, std::size_t pos) {
  return vector_at<3>(host, values, pos);
}

VmResult<std::array<double, 4>> vector4_at(ScriptHost& host, std::span<const ScriptValue> values, std::size_t pos) {
  return vector_at<4>(host, values, pos);
}

VmResult<ScriptValue> list_from_numbers(ScriptHost& host, std::span<const double> numbers) {
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  std::vector<ArrayElement> elements;
  elements.reserve(numbers.size());
  // The key 0.0 is only a placeholder; new_array numbers the elements of a List itself, so 1, 2, 3
  // end up under keys 0, 1, 2.
  for (double n : numbers) elements.emplace_back(ArrayKey(0.0), ScriptValue::num(n));
  return ScriptValue::array(new_array(*store, ArrayKind::List, std::move(elements)));
}

// Each call evaluates the expression anew, so asking twice for one position repeats whatever
// effects it has.
VmResult<std::optional<ScriptValue>> arg_value(VmContext& ctx, const XCall& call, std::size_t pos) {
  if (pos >= call.args.size()) return std::optional<ScriptValue>();
  ScriptValue v = ZIZ_TRY(eval_expr(ctx, call.args[pos]));
  return std::optional<ScriptValue>(std::move(v));
}

VmResult<ScriptValue> required_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos) {
  if (pos >= call.args.size()) return vm_fail(VmError::malformed(fmt::format("{} without its argument", name)));
  return eval_expr(ctx, call.args[pos]);
}

VmError missing_arg(std::string_view name, std::size_t pos) {
  // Positions count from 0 but the message counts from 1: pos 0 reads "argument 1".
  return VmError::malformed(fmt::format("{} without argument {}", name, pos + 1));
}

VmResult<ScriptValue> required_arg_numbered(VmContext& ctx, std::string_view name, const XCall& call,
                                            std::size_t pos) {
  if (pos >= call.args.size()) return vm_fail(missing_arg(name, pos));
  return eval_expr(ctx, call.args[pos]);
}

std::optional<ArrayKind> array_kind(ScriptHost& host, std::uint32_t id) {
  // Asks the host directly instead of through wrap_array_store, so a host without a store gives no
  // kind rather than an error.
  ArrayStore* store = host.arrays();
  const ArrayEntry* entry = store ? array_get(*store, id) : nullptr;
  if (entry == nullptr) return std::nullopt;
  return entry->kind;
}

bool has_key(const ArrayEntry& entry, const ArrayKey& key) { return find_element(entry, key) != nullptr; }

// The new keys are written out here, since the result is bare elements and no store has numbered
// them. Keys 5 and 9 become element 0 holding 5 and element 1 holding 9.
std::vector<ArrayElement> keys_as_list(std::span<const ArrayElement> elements) {
  std::vector<ArrayElement> out;
  out.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i)
    out.emplace_back(ArrayKey(static_cast<double>(i)), key_to_value(elements[i].first));
  return out;
}

std::string char_to_text(std::uint32_t code) {
  std::string out;
  // Only the low byte counts, so 0x141 gives the same "A" as 0x41. Codes from 128 up take two
  // bytes in UTF-8.
  append_utf8(out, static_cast<char32_t>(code & 0xFF));
  return out;
}

bool is_placed_ref_type(std::string_view t) {
  return t == "REFR" || t == "ACHR" || t == "ACRE" || t == "PGRE" || t == "PMIS" || t == "PBEA" || t == "PFLA";
}

std::string strip_extension(std::string_view text, bool keep) {
  if (keep) return std::string(text);
  // Only the last dot cuts: "mesh.bak.nif" gives "mesh.bak", and ".nif" gives an empty text.
  auto dot = text.rfind('.');
  return std::string(dot == std::string_view::npos ? text : text.substr(0, dot));
}

}  // namespace ziz::script
