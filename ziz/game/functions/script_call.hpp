#pragma once
// The call record a built-in script function receives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ziz::game {

using FormId = std::uint32_t;

struct ScriptCall {
  std::optional<FormId> receiver;        // the explicit receiver
  std::optional<FormId> own_reference;   // the run's own reference
  std::optional<FormId> second_reference;
  std::optional<FormId> third_reference;
  std::shared_ptr<const std::string> label;  // the caller's context, for diagnostics
  std::uint16_t opcode = 0;
  bool condition = false;  // called to evaluate a condition
};

}  // namespace ziz::game
