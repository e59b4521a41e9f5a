#pragma once
// The game's lambda table: lambdas that scripts created and hold by handle.
// A handle calls its lambda as a form id calls a user-defined function, so
// handles keep to a range of their own.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "ziz/base/hash.hpp"
#include "ziz/game/ir/types.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

inline constexpr std::uint32_t LAMBDA_HANDLE_FIRST = 0xFE800000;
inline constexpr std::uint32_t LAMBDA_HANDLE_MASK = 0xFF800000;
// Saved lambdas without a handle take the first handle plus their position.
inline constexpr std::uint64_t LAMBDA_AUTO_HANDLES = 0x1800000;

constexpr bool is_lambda_handle(std::uint32_t id) {
  return (id & LAMBDA_HANDLE_MASK) == LAMBDA_HANDLE_FIRST;
}

// Local variables by index, as a lambda's own frame holds them.
using LocalsMap = std::map<std::uint16_t, script::Value>;

struct LambdaEntry {
  std::optional<LocalsMap> captured;  // none for a restored lambda
  std::string unit;                   // the unit that defined it
  std::shared_ptr<const XExpr> expr;  // running code holds on to it
  const snap::CompiledScript* script = nullptr;  // the defining unit, when the game data has it
  std::optional<InstanceOwner> owner;
  std::uint32_t handle = 0;
};

// Where a lambda was reached: the defining unit, the lambda's index in it
// (-1 for an expression that is no lambda) and the owner of the run.
struct LambdaSite {
  const snap::CompiledScript* unit = nullptr;
  std::int32_t index = -1;
  std::optional<InstanceOwner> owner;
  friend bool operator==(const LambdaSite&, const LambdaSite&) = default;
};

// Sites are keyed by owners a script names, so they take the keyed hash.
struct LambdaSiteHash : Keyed {
  std::size_t operator()(const LambdaSite& s) const noexcept {
    const std::array<std::uint64_t, 4> words{
        reinterpret_cast<std::uintptr_t>(s.unit),
        static_cast<std::uint32_t>(s.index),
        s.owner ? static_cast<std::uint64_t>(s.owner->kind) + 1 : 0,
        s.owner ? (static_cast<std::uint64_t>(s.owner->id) << 32 | s.owner->item) : 0};
    return static_cast<std::size_t>(
        sip13(key(), std::string_view(reinterpret_cast<const char*>(words.data()), sizeof words)));
  }
};

}  // namespace ziz::game
