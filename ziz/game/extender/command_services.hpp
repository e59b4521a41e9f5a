#pragma once
// Small lookups that command modules of several plugins share: a position
// text naming a cell or worldspace and the name an extender command goes by.
// Whether a reference is still there to be targeted, and the door a target
// is shown by, come with the door targets.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/state/door_targets.hpp"

namespace ziz::script {
struct ScriptLibrary;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// "<hex id> x y z": a cell or worldspace id in hexadecimal (an optional '+',
// no "0x"), then three numbers truncated toward zero; words after the fourth
// are not read.
struct PositionText {
  FormId place = 0;
  std::array<float, 3> pos{};
  friend bool operator==(const PositionText&, const PositionText&) = default;
};
std::optional<PositionText> parse_pos_text(const Game& game, std::string_view text);

// Of the names recorded for one command code, in their stored order: the first
// that the script library numbers, under the library's own spelling; else the
// longest, the last of equal length.
std::optional<std::string> command_name_from(const script::ScriptLibrary& library,
                                             std::span<const std::string> names);
std::optional<std::string> command_name_by_code(const Game& game, std::uint32_t code);

}  // namespace ziz::game
