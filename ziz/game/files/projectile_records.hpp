#pragma once
// Projectile record values as the game sees them, and two accessors of any
// record field: its number, and the edit scripts stored for it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct ProjectileInfo {
  FormId form = 0;  // the clone source
  std::uint16_t projectile_type = 0;
  std::optional<std::string> type_name;  // one of bits 0 to 4 alone
  std::optional<std::uint8_t> sound_level;
  std::optional<std::string> sound_level_name;
  std::optional<std::string> muzzle_flash_model;
  float gravity = 0, speed = 0, range = 0, tracer_chance = 0, explosion_alt_trigger_proximity = 0,
        explosion_alt_trigger_timer = 0, muzzle_flash_duration = 0, fade_duration = 0, impact_force = 0;
  std::array<float, 3> rotation{};
  float bouncy_mult = 0;
  std::optional<FormId> explosion, light, sound, sound_countdown, sound_disable;
  friend bool operator==(const ProjectileInfo&, const ProjectileInfo&) = default;
};

// None unless the form (after the clone rule) is a "PROJ" record.
std::optional<ProjectileInfo> projectile_info(const Game& game, FormId projectile);

// The projectile's explosion: a scripted DATA edit first, else its record's.
std::optional<FormId> projectile_explosion(const Game& game, FormId projectile);

// A field's number, edits first: a reference or array counts as its id, a
// text and no value as 0.
double record_number_field(const Game& game, FormId form, std::string_view tag, std::string_view path);
// The edit stored under (form, key), the key compared byte for byte.
const script::ScriptValue* field_edit_lookup(const Game& game, FormId form, std::string_view key);

// Gives a fresh clone of an explosion the source's data, links and model as
// field edits; any other source copies nothing.
void copy_explosion_fields(Game& game, FormId source, FormId target);

}  // namespace ziz::game
