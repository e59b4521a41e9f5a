#pragma once
// The console's toggle commands. They have no registry record: the
// dispatcher finds one by the name the script library gives its opcode.

#include <array>
#include <string_view>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct ConsoleToggle {
  std::string_view name;
  FunctionImpl implementation;
};

extern const std::array<ConsoleToggle, 16> CONSOLE_TOGGLES;

// The first toggle whose name equals `name` without regard to ASCII case.
const ConsoleToggle* console_toggle_by_name(std::string_view name);

}  // namespace ziz::game
