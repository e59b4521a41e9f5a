#pragma once
// The player stage: the character, then its inventory, equipment and
// hotkeys, then its active effects and place, all from the one player
// record the save reader assembles.

#include <cstdint>
#include <span>
#include <vector>

#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/fos/player.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Conversion;
using FormId = std::uint32_t;

void convert_player_character(Conversion& c, const save::FosPlayer& record);
void convert_player_inventory(Conversion& c, const save::FosPlayer& record);
void convert_player_effects_and_place(Conversion& c, const save::FosPlayer& record);

// Whether the reference resolved to a record of that signature.
bool is_hair_record(bool resolved, FormId id, const snap::GameData& data);
// The head parts among the references: each resolved, loaded one of type
// HDPT, in order.
std::vector<FormId> head_part_list(std::span<const std::optional<std::uint32_t>> references,
                                   const save::ModIndexMap& mods, const snap::GameData& data);

}  // namespace ziz::game
