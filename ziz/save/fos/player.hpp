#pragma once
// The player character from its three change forms: the player's base form
// (type 10, form 7), the tag skills (type 33, form 0x57E6A) and the player
// reference (type 1, form 0x14). The front of each body is read under its
// change flags; the back of the reference body is searched by the tail
// scanners.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/player_tail.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

// The FaceGen block of the player's base form.
struct Appearance {
  std::array<float, 50> facegen_geometry_symmetric{};
  std::array<float, 30> facegen_geometry_asymmetric{};
  std::array<float, 50> facegen_texture_symmetric{};
  std::optional<std::uint32_t> feature_form_1;
  std::optional<std::uint32_t> feature_form_2;
  float feature_scalar = 0;
  std::array<std::uint8_t, 3> feature_color{};  // low three bytes of the stored word, lowest first
  std::vector<std::optional<std::uint32_t>> feature_forms;
  friend bool operator==(const Appearance&, const Appearance&) = default;
};

struct PlayerPlace {
  std::uint32_t cell = 0;  // cell or worldspace
  std::array<float, 3> position{};
  std::array<float, 3> rotation{};
  friend bool operator==(const PlayerPlace&, const PlayerPlace&) = default;
};

struct FosPlayer {
  std::vector<std::optional<std::uint32_t>> spells;
  std::optional<std::array<std::uint8_t, 7>> special;
  std::optional<Appearance> appearance;
  std::optional<bool> sex;
  std::vector<std::uint32_t> tag_skills;
  std::optional<PlayerPlace> place;
  std::vector<AvEntry> av_effect_modifiers;
  std::vector<AvEntry> av_permanent_modifiers;
  std::vector<AvEntry> av_damage_modifiers;
  std::optional<float> health_damage;
  bool actor_values_read = false;
  std::optional<float> scale;
  std::vector<RankedForm> factions;
  std::vector<std::optional<std::uint32_t>> teammates;
  std::optional<std::vector<InventoryEntry>> inventory;
  std::optional<std::uint32_t> weapon_magazine;
  std::vector<AvEntry> base_av_overrides;
  std::optional<bool> power_armor_training;
  std::vector<RankedForm> perks;
  std::vector<RankedForm> teammate_perks;
  std::vector<ActiveEffect> active_effects;
};

// Fails only when the tag skills or the player's place cannot be read; a
// save without these forms gives a record with their parts empty.
Result<FosPlayer> read_player_record(const FosSave& save);

}  // namespace ziz::save
