#pragma once
// What the commands of table entry 38 keep: NIF block interpolations, the
// scripts told when one ends, and HUD-bar value sources. Not saved.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/game/state/handler_list.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct BlockInterpolation {
  std::string block;
  double duration = 0;
  double start_time = 0;
  double progress = 0;
  FormId receiver = 0;
  std::array<float, 3> from{};
  std::array<float, 3> to{};
  bool flag = false;
  bool held = false;
  std::uint8_t kind = 0;   // 0 scale, 1 rotation, 2 translation
  std::uint8_t shape = 0;  // 0 to 3
  friend bool operator==(const BlockInterpolation&, const BlockInterpolation&) = default;
};
// An interpolation is known by its reference, kind, flag and block name
// without case, as a new one replaces its twin; the queries ask for one
// reference's interpolations.
void handler_twin(const BlockInterpolation& e, HandlerIdentity& id);
void handler_kind(const BlockInterpolation& e, HandlerIdentity& id);

struct FinishHandler {
  script::ScriptValue handler;
  bool flag = false;
  friend bool operator==(const FinishHandler&, const FinishHandler&) = default;
};
// A finish handler is known by its handler.
void handler_twin(const FinishHandler& h, HandlerIdentity& id);

struct BarFunctionSource {
  FormId script = 0;
  std::optional<FormId> receiver;
  friend bool operator==(const BarFunctionSource&, const BarFunctionSource&) = default;
};
struct BarVariableSource {
  std::uint64_t binding = 0;  // an entry of the game's variable bindings
  friend bool operator==(const BarVariableSource&, const BarVariableSource&) = default;
};

struct BarValueBinding {
  std::variant<BarFunctionSource, BarVariableSource> source;
  std::uint32_t bar_id = 0;
  bool flag = false;
  double time = 0;
  friend bool operator==(const BarValueBinding&, const BarValueBinding&) = default;
};

// Lists in insertion order.
struct HudBarExtras {
  HandlerList<BlockInterpolation> block_interpolations;
  HandlerList<FinishHandler> interpolation_finish_handlers;
  std::vector<BarValueBinding> bar_value_bindings;
};

}  // namespace ziz::game
