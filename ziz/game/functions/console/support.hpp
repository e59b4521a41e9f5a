#pragma once
// What the console's variable, enumeration and quest-target commands share.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/state/door_routes.hpp"

namespace ziz::snap {
struct GameData;
}
namespace ziz::script {
struct VarDecl;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// "{} runs no script" with the reference's console label.
std::string no_script_message(const Game& game, FormId ref);
// "{} has no variable {}" with the script's label and the name.
std::string no_variable_message(const snap::GameData& data, FormId script, std::string_view name);

// The index of the first declared variable of that name, ASCII case aside.
std::optional<std::uint16_t> declared_var_index(std::string_view name, std::span<const script::VarDecl> vars);

// The placed references whose teleport leads to a door standing in `cell`,
// themselves standing in an exterior cell; ascending ids. Only the placed
// data counts: a moved, disabled or deleted door is still listed.
std::vector<FormId> doors_into_cell(const Game& game, FormId cell);

// The game's load doors by the place they stand in (an exterior cell counts
// as its worldspace), each leading to the place of its destination door;
// built from the placed data the first time it is asked for.
const DoorLinks& door_links_of(Game& game);

}  // namespace ziz::game
