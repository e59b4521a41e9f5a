#pragma once
// Numeric traits of weathers, image spaces, image-space modifiers and
// sounds by the trait commands' index, read from the record of the form a
// clone was made from (no edit overlay) and scaled as the commands answer
// them. The setters' values live in the game's trait overrides, keyed by
// form, family and index; the commands ask those first.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The families of the trait overrides.
enum class TraitKind : std::uint8_t {
  sound = 0,
  weather = 1,
  weather_color = 2,
  imagespace = 3,
  imagespace_modifier = 4,
};

std::optional<double> trait_override(FormId form, const Game& game, TraitKind kind, std::uint64_t index);

// 0-3 cloud speeds, 4-12 DATA bytes, 13 the flags, 14 the lightning colour,
// 15-20 the fog distances and powers; 0 for any other index.
double weather_trait_numeric(const Game& game, FormId weather, std::uint64_t index);
// A colour as red × 1000000 + green × 1000 + blue: the cloud layer's colour
// (type 2) or the weather colour of that type, at one of six times of day.
double weather_color(const Game& game, FormId weather, std::int64_t color_type, std::int64_t time,
                     std::int64_t cloud_layer);
double imagespace_trait(const Game& game, FormId imagespace, std::uint64_t index);
double imagespace_modifier_trait(const Game& game, FormId modifier, std::uint64_t index);
double sound_trait_numeric(const Game& game, FormId sound, std::uint64_t index);
// The sound's file (FNAM), else the empty text.
std::string sound_source_file(const Game& game, FormId sound);

}  // namespace ziz::game
