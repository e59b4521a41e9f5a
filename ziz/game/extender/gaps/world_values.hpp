#pragma once
// Climates, worldspace links and cell image spaces as the running game sees
// them: a worldspace's climate or image space, taken from its parent when
// its PNAM says so, a climate scripts forced, a cell's image space, and a
// climate's sunrise and sunset hours.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Worldspace parts PNAM lets a child take from its parent.
inline constexpr std::uint16_t WORLDSPACE_USES_PARENT_CLIMATE = 16;
inline constexpr std::uint16_t WORLDSPACE_USES_PARENT_IMAGE_SPACE = 32;

// The form-id text of a whole subrecord of the form's clone source.
std::optional<FormId> record_form_id(const Game& game, FormId form, std::string_view tag);

// A worldspace's form field under edit key `key` and subrecord `tag`, of
// record type `type`, along at most four worldspaces of its parent chain;
// with `edits_only` only a value scripts set counts.
std::optional<FormId> worldspace_form_field(const Game& game, FormId worldspace, std::string_view key,
                                            std::string_view tag, std::string_view type, std::uint16_t parent_bit,
                                            bool edits_only, std::uint8_t depth = 0);

// A climate scripts set: forced everywhere, bound to the player's
// worldspace, else a climate scripts gave that worldspace.
std::optional<FormId> climate_override(const Game& game);
// The climate in force where the player is; none in an interior.
std::optional<FormId> current_climate(const Game& game);

std::optional<FormId> cell_image_space(const Game& game, FormId cell);

// A TNAM timing field of the climate in hours (the record counts tens of
// minutes), as a script's edit left it, else as the record of the climate's
// source has it.
double climate_hours(const Game& game, FormId climate, std::string_view field);

}  // namespace ziz::game
