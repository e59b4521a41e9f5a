#pragma once
// Read-only lookups that built-in functions and extender commands share:
// a form's display name with the game's renamings, the plugins that define
// a form, every form of one item type in form order, the destruction stage
// a damaged object has reached, and the dialogue info that fits a speaker.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/snap/reader.hpp"

namespace ziz::snap {
struct DestructionStage;
struct GameData;
}  // namespace ziz::snap

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The name given at run time, else the saved name, else the game data's
// full name of the form at the end of the clone chain.
std::optional<std::string> form_full_name(const Game& game, FormId form);

// The plugins that define or change the form, in load order.
std::vector<std::string> form_plugins(const snap::GameData& data, FormId form);

// Every form of an item type number, in form order; computed once per type
// and kept in the game data.
std::vector<FormId> sorted_form_ids(const snap::GameData& data, std::int32_t form_type);

// The condition function GetIsID (opcode 0x1048).
inline constexpr std::uint16_t GET_IS_ID_CONDITION = 72;

// Whether a destruction damage has reached a stage of an object of that
// destruction health (above 0): a hair early, by 2^-49 of the health; NaN
// damage reaches nothing.
bool destruction_stage_reached(const snap::DestructionStage& stage, double health, double damage);

// The stage index the reference's destruction damage has reached.
std::optional<std::uint8_t> destruction_stage(const Game& game, FormId ref);

// A topic's dialogue infos in the topic's order: its first list when the
// game data holds one, else its plain list; empty for an unknown topic.
std::span<const FormId> topic_info_ids(const snap::GameData& data, FormId topic);

// Of `candidates`, in order: the first info of `speaker` (by its speaker or
// a GetIsID condition on it), else the first generic info, else the first
// known info.
std::optional<FormId> info_for_speaker(std::span<const FormId> candidates, const snap::GameData& data,
                                       FormId speaker);

// The form-type number of an item record's signature; none for a record
// that is no inventory item.
std::optional<std::uint8_t> form_type_of_signature(const snap::Signature& signature);

}  // namespace ziz::game
