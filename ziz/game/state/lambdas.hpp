#pragma once
// The game's lambda table: lambdas that scripts created and hold by handle.
// A handle calls its lambda as a form id calls a user-defined function, so
// handles keep to a range of their own.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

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

struct LambdaSiteHash {
  std::size_t operator()(const LambdaSite& s) const {
    std::size_t h = std::hash<const void*>{}(s.unit);
    auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::uint32_t>(s.index));
    if (s.owner) {
      mix(static_cast<std::uint64_t>(s.owner->kind) + 1);
      mix(s.owner->id);
      mix(s.owner->item);
    }
    return h;
  }
};

}  // namespace ziz::game
