/*
 * Converts loosely typed input to plain values: script arguments to a form id or control flags,
 * record fields to form ids, and a JSON tree to a yes or no about an opcode. Input of the wrong
 * type gives an empty result or a zero flag instead of an error. record_form_ids sends each text
 * through form_id_text, so both accept the same spellings.
 */
#include "ziz/game/anim/command_args.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"

namespace ziz::game {

std::optional<FormId> third_arg_form_id(std::span<const script::ScriptValue> args) {
  if (args.size() < 3) return std::nullopt;
  if (const auto* r = args[2].as_ref()) return r->id != 0 ? std::optional(r->id) : std::nullopt;
  // NaN fails the first comparison; positive infinity passes both and is capped by the cast.
  if (const auto* n = args[2].as_num(); n != nullptr && n->value >= 1 && std::trunc(n->value) == n->value)
    return saturate_cast<FormId>(n->value);
  return std::nullopt;
}

ControlFlags player_control_flags(bool ex_form, std::span<const script::ScriptValue> args,
                                  const ControlFlags& when_empty, const ControlFlags& missing) {
  if (args.empty()) return when_empty;
  ControlFlags flags{};
  if (ex_form) {
    std::uint8_t b = 0;
    // The number is capped before its low byte is taken, so 256 gives no flags. A non-number
    // leaves the byte 0.
    if (const auto* n = args[0].as_num(); n != nullptr && !std::isnan(n->value))
      b = static_cast<std::uint8_t>(saturate_cast<std::uint32_t>(n->value) & 0xFF);
    // Flag k is bit BITS[k] of the set.
    constexpr std::array<int, 7> BITS{0, 2, 3, 4, 1, 5, 6};
    // A byte of 2 has only bit 1 set, which is flag 4. Bit 7 is ignored.
    for (std::size_t k = 0; k < 7; ++k) flags[k] = (b >> BITS[k]) & 1;
    return flags;
  }
  for (std::size_t k = 0; k < 7; ++k) {
    // Flag 0 needs no fallback, as an empty argument list has already returned.
    if (k >= 1 && args.size() <= k) {
      flags[k] = missing[k];
      continue;
    }
    const auto* n = args[k].as_num();
    flags[k] = n != nullptr && n->value != 0 ? 1 : 0;
  }
  return flags;
}

std::optional<FormId> form_id_text(const esm::Value& value) {
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  while (text.starts_with("0x")) text.remove_prefix(2);
  return parse_hex_u32(text);
}

std::vector<FormId> record_form_ids(const std::optional<esm::Value>& value) {
  std::vector<FormId> out;
  if (!value) return out;
  if (value->is_array()) {
    for (const esm::Value& e : *value)
      if (const auto id = form_id_text(e)) out.push_back(*id);
  } else if (const auto id = form_id_text(*value)) {
    out.push_back(*id);
  }
  return out;
}

// Iterative, so that a deep block cannot run the stack out.
bool json_has_opcode(const JsonValue& value, std::uint64_t opcode) {
  std::vector<const JsonValue*> todo{&value};
  while (!todo.empty()) {
    const JsonValue* v = todo.back();
    todo.pop_back();
    if (const JsonObject* o = v->get_if<JsonObject>()) {
      for (const JsonMember& m : *o) {
        // An "opcode" member that does not match is still pushed, so a nested value below it is
        // searched as well.
        if (m.key.view() == "opcode")
          if (const std::uint64_t* u = m.value.get_if<std::uint64_t>(); u != nullptr && *u == opcode) return true;
        todo.push_back(&m.value);
      }
    } else if (const JsonArray* a = v->get_if<JsonArray>()) {
      for (const JsonValue& e : *a) todo.push_back(&e);
    }
  }
  return false;
}

}  // namespace ziz::game
