#pragma once
// The registry of the game's built-in script functions, and its lookup by
// opcode.
//
// A record says how a call of its function is carried out: by a handler
// (native), not at all but recorded once per distinct call (recorded), or
// not at all with the answer 0 (no-op). The handlers do not sit in the
// record table: each family of functions exports a table of (opcode,
// handler) bindings beside its handlers, and the lookup index joins the
// records with the bindings of every family (families.hpp), so that a family
// kept in another folder adds its handlers without touching a shared table.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/runs/script_call.hpp"

namespace ziz::game {

enum class ImplKind : std::uint8_t { Native, Recorded, NoOp };

// How a call is carried out. A native implementation without a handler is
// one whose family is not built; the dispatcher treats it as unhandled.
struct FunctionImpl {
  ImplKind kind = ImplKind::Native;
  FunctionHandler handler = nullptr;  // native only
  std::string_view reason;            // recorded and no-op: why it is not carried out
};

struct VanillaFunction {
  std::string_view name;
  std::uint16_t opcode = 0;
  ImplKind kind = ImplKind::Native;
  std::string_view reason;
};

constexpr VanillaFunction native(std::string_view name, std::uint16_t opcode) {
  return {name, opcode, ImplKind::Native, {}};
}
constexpr VanillaFunction no_op(std::string_view name, std::uint16_t opcode, std::string_view reason) {
  return {name, opcode, ImplKind::NoOp, reason};
}
constexpr VanillaFunction recorded(std::string_view name, std::uint16_t opcode, std::string_view reason) {
  return {name, opcode, ImplKind::Recorded, reason};
}

// One handler of a family, bound to the opcode of its registry record.
struct FunctionBinding {
  std::uint16_t opcode = 0;
  FunctionHandler handler = nullptr;
};
using FunctionFamily = std::span<const FunctionBinding>;

// The implementation of the record with this opcode, or none. The index is
// built on the first lookup in the process and only read afterwards.
const FunctionImpl* vanilla_function_by_opcode(std::uint16_t opcode);

// What joining the records with the families' bindings found wrong: an
// opcode bound twice, an opcode that has no record, or a binding of a
// record that is not native. Empty in a sound build.
struct BindingFault {
  enum class Kind : std::uint8_t { TwoHandlers, NoRecord, NotNative };
  Kind kind = Kind::TwoHandlers;
  std::uint16_t opcode = 0;
  friend bool operator==(const BindingFault&, const BindingFault&) = default;
};

}  // namespace ziz::game
