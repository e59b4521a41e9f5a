#pragma once
// Small lookups that command modules of several plugins share: a position
// text naming a cell or worldspace, whether a reference is still there to be
// targeted, and the name an extender command goes by.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/state/door_routes.hpp"

namespace ziz::script {
struct ScriptLibrary;
}
namespace ziz::sim {
struct World;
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

// False for a deleted reference; else its effective enabled state, true when
// the world cannot tell.
bool ref_kind_or_live(const sim::World& world, FormId ref);

// The door shown as the way outdoors to a target in an interior cell, of the
// doors that lead into that cell from the open world, in order: unless
// `allow` (the target ignores locks), the first that is there and whose lock
// holder is not locked; else, or failing that, the first that is there.
// When none is there, the first door of the shortest route of door links.
std::optional<FormId> choose_target_ref(const sim::World& world, const DoorLinks& links,
                                        std::span<const FormId> candidates, FormId cell, bool allow);

// Of the names recorded for one command code, in their stored order: the first
// that the script library numbers, under the library's own spelling; else the
// longest, the last of equal length.
std::optional<std::string> command_name_from(const script::ScriptLibrary& library,
                                             std::span<const std::string> names);
std::optional<std::string> command_name_by_code(const Game& game, std::uint32_t code);

}  // namespace ziz::game
