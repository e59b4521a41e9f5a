#pragma once
// The second ITR command module (entry 60): perk queries, paths and cover,
// hits and bodies, positions and references, dialogue, and a few game-wide
// commands. It never answers an error text: a command it owns that cannot
// act answers its failure value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class Itr2Family : std::uint8_t { Perks, Navigation, Body, Positions, Dialogue, GameWide };

struct Itr2Name {
  std::string_view name;
  Itr2Family family;
};

extern const std::array<Itr2Name, 59> NVSE_ITR2_NAMES;
// Exact, case-sensitive: the caller has lowered the name.
const Itr2Name* find_itr2_name(std::string_view name);

script::CommandResult nvse_itr2_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
