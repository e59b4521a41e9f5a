#pragma once
// Ammunition effects as the game sees them: the ammunition's "RCIL" list
// and each ammo effect's "DATA" with the game's field edits laid over it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct AmmoEffect {
  FormId form = 0;
  std::uint8_t type = 0;       // 4 the weapon condition mod
  std::uint8_t operation = 0;  // 0 add, 1 multiply, 2 subtract
  float value = 0;
  friend bool operator==(const AmmoEffect&, const AmmoEffect&) = default;
};

// An ammunition's values as scripts left them.
struct AmmoInfo {
  std::uint8_t flags = 0;  // bit value 2: not playable
  std::int32_t value = 0;
  std::uint8_t clip_rounds = 0;
  std::int32_t projectiles_per_shot = 0;
  float speed = 0;
  std::optional<FormId> projectile;
  float weight = 0;
  std::optional<FormId> consumed_ammo;
  float consumed_percentage = 0;
  std::vector<FormId> effects;
  std::optional<std::string> full_name;
  std::optional<std::string> short_name;
  std::optional<std::string> abbreviation;
  friend bool operator==(const AmmoInfo&, const AmmoInfo&) = default;
};

// None unless the form (after the clone rule) is an "AMMO" record.
std::optional<AmmoInfo> ammo_info(const Game& game, FormId ammo);
// None unless the form (after the clone rule) is an "AMEF" record.
std::optional<AmmoEffect> ammo_effect_info(const Game& game, FormId effect);

// `x` through every effect of the ammunition of type `type`, in list order:
// add, multiply or subtract its value.
double apply_ammo_effects(const Game& game, FormId ammo, std::uint8_t type, double x);

// The list scripts gave the ammunition, else its "RCIL" entries (after
// the clone rule) that name a form.
std::vector<FormId> ammo_effect_list(const Game& game, FormId ammo);

// The ammo effects of an ammunition in list order; entries that are no
// "AMEF" record are left out.
std::vector<AmmoEffect> ammo_effects(const Game& game, FormId ammo);

// Gives a fresh clone of an ammunition or ammo effect the source's values
// as field edits, with its names, playable state, weight and effect list;
// any other source copies nothing.
void copy_ammo_fields(Game& game, FormId source, FormId target);

}  // namespace ziz::game
