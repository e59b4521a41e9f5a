#pragma once
// The cooked weapon files: one text file per weapon form in the cooked
// folder's "weapon" folder, describing how the port presents and handles the
// weapon. The importer needs its ammunition, magazine and melee reach; the
// rest is read so that the record is whole.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kzr::dizaviriz {

using FormId = std::uint32_t;

inline constexpr FormId FISTS = 0x000001F4;
// Read, in this order, for the equip sound of the fists when their own file
// is missing.
inline constexpr FormId FISTS_SOUND_SOURCES[] = {0x000E5391, 0x00004347};

struct MuzzleInfo {
  std::string node;
  float number = 0;
  std::array<float, 16> transform{};  // 4 by 4, column after column
  friend bool operator==(const MuzzleInfo&, const MuzzleInfo&) = default;
};

struct ProjectileInfo {
  std::string kind;
  std::optional<std::string> model;
  FormId form = 0;
  bool billboard = false;
  friend bool operator==(const ProjectileInfo&, const ProjectileInfo&) = default;
};

struct ExplosionInfo {
  std::optional<std::string> model;
  std::uint32_t count1 = 1;
  std::uint32_t count2 = 1;
  FormId form = 0;
  float number = 0;
  friend bool operator==(const ExplosionInfo&, const ExplosionInfo&) = default;
};

struct WeaponInfo {
  std::string name = "Pistol";
  std::string ammo;
  std::vector<FormId> ammo_ids;
  std::string prefix = "1hp";
  std::optional<std::string> model;
  std::optional<MuzzleInfo> muzzle;
  std::optional<ProjectileInfo> projectile;
  std::optional<ExplosionInfo> explosion;
  std::optional<std::array<float, 3>> sighting;
  std::optional<float> melee;
  std::map<std::string, std::vector<std::string>> sounds;  // by event name
  std::map<std::string, std::string> fp_tp_entries;
  std::map<std::string, std::pair<std::string, float>> impacts;  // by material
  float damage = 16.0f;
  std::uint32_t clip = 13;
  float delay = 0.32f;
  float reload = 1.67f;
  float sight_fov = 0.0f;
  FormId form = 0;
  float vats_first = 20.0f;
  float vats_second = 1.0f;
  bool thrown = false;
  friend bool operator==(const WeaponInfo&, const WeaponInfo&) = default;
};

// The record every file read starts from.
WeaponInfo default_weapon_info();
// The fists, for form 0x000001F4 when its file cannot be read.
WeaponInfo fists_weapon_info();

// The general default changed by the text's lines; never fails. `form` stays 0.
WeaponInfo parse_weapon_text(std::string_view text);

// "<cooked>/weapon/0000150A.txt" for form 0x0000150A.
std::filesystem::path weapon_file_path(const std::filesystem::path& cooked, FormId form);

// The weapon's file read and parsed, with `form` set; nothing when the file
// cannot be read or is not UTF-8. The fists (0x000001F4) always give a record.
std::optional<WeaponInfo> read_weapon_file(const std::filesystem::path& cooked, FormId form);

}  // namespace kzr::dizaviriz
