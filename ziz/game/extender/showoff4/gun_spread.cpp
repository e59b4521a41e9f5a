/*
 * Works out the spread of an actor's equipped weapon. Penalties for not aiming, moving, standing,
 * crippled arms, low strength and low skill are added up, reduced by the weapon skill, raised to a
 * minimum and given to the perks last. The penalties are scaled by game settings, each with a
 * built-in fallback. actor_gun_spread leads the calculation; the helpers read settings, weapon
 * fields, actor values and movement out of the game and give an empty or neutral value where there
 * is nothing to read.
 */
#include "ziz/game/extender/showoff4/gun_spread.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/actors/furniture_functions.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t EP_CALCULATE_GUN_SPREAD = 34;
constexpr std::uint8_t EP_MODIFY_WEAPON_STRENGTH_REQ = 53;
constexpr std::uint8_t EP_MODIFY_AIMING_MOVE_SPEED = 54;
constexpr std::uint16_t AV_LEFT_ATTACK_CONDITION = 27;
constexpr std::uint16_t AV_RIGHT_ATTACK_CONDITION = 28;

// A setting's name and the value that counts when the game has no such setting.
struct SpreadSetting {
  std::string_view name;
  float fallback;
};
constexpr SpreadSetting UNAIMED{"fUnaimedSpreadPenalty", 0.2f};
constexpr SpreadSetting WALKING{"fWalkingSpreadPenalty", 0.1f};
constexpr SpreadSetting RUNNING{"fRunningSpreadPenalty", 0.2f};
constexpr SpreadSetting STANDING{"fStandingSpreadPenalty", 0.1f};
constexpr SpreadSetting CRIPPLED_ARM_1H{"fCrippledArm1HSpreadPenalty", 0.2f};
constexpr SpreadSetting CRIPPLED_ARMS_1H{"fCrippledArms1HSpreadPenalty", 0.4f};
constexpr SpreadSetting CRIPPLED_ARM_2H{"fCrippledArm2HSpreadPenalty", 0.4f};
constexpr SpreadSetting CRIPPLED_ARMS_2H{"fCrippledArms2HSpreadPenalty", 0.6f};
constexpr SpreadSetting STRENGTH_REQ{"fWeapStrengthReqPenalty", 0.025f};
constexpr SpreadSetting SKILL_REQ{"fWeapSkillReqPenalty", 0.01f};
constexpr SpreadSetting WOBBLE{"fWobbleToSkillConversion", 0.5f};
constexpr SpreadSetting MIN_SPREAD{"fMinGunSpreadValue", 0.01f};

double setting(const Game& game, const SpreadSetting& s) {
  return static_cast<double>(sim::game_setting_f32(game.sim, s.name).value_or(s.fallback));
}

// A weapon's DNAM field; one that is no number counts as absent.
std::optional<double> weapon_field(const Game& game, FormId weapon, std::string_view path) {
  return form_field_plain_number(game, weapon, "DNAM", path);
}

// Turns a failed read into nullopt, and the caller decides what that means: 0 for strength and
// skill, a sound arm for the attack conditions.
std::optional<double> value_of(Game& game, FormId actor, std::uint16_t code) {
  const Result<double> r = actor_value(game, actor, code);
  return r ? std::optional<double>(*r) : std::nullopt;
}

struct Movement {
  bool moving = false;
  bool running = false;
  bool sneaking = false;
};

// As IsMoving, IsRunning and IsSneaking read it; no record is standing still.
Movement movement_of(const Game& game, FormId actor) {
  Movement m;
  const auto it = game.movement_states.find(actor);
  if (it != game.movement_states.end()) {
    const auto& b = it->second;
    m.moving = b[GameActors::MOVE_CODE] != 0;
    m.running = movement_running(game, actor);
    m.sneaking = b[GameActors::MOVE_SNEAK] != 0;
  }
  // An override has the last word on moving alone. An actor without a movement record can so be
  // moving, and then counts as walking and not sneaking.
  if (auto o = game.motion_overrides.find(actor); o != game.motion_overrides.end()) m.moving = o->second != 0;
  return m;
}

bool player_aims(const Game& game) { return game.player_aiming != 0 || game.player_aiming_alt; }

// For types 3 and 4 a crippled left arm alone costs nothing; for types 5 to 9 either arm counts.
// Fractions are cut first, so 7.9 is type 7.
double crippled_arm_penalty(const Game& game, std::optional<double> animation_type, bool left, bool right) {
  if (!animation_type || std::isnan(*animation_type)) return 0;
  const double type = std::trunc(*animation_type);
  if (type == 3 || type == 4) {
    if (left && right) return setting(game, CRIPPLED_ARMS_1H);
    return right ? setting(game, CRIPPLED_ARM_1H) : 0;
  }
  if (type >= 5 && type <= 9) {
    if (left && right) return setting(game, CRIPPLED_ARMS_2H);
    return left || right ? setting(game, CRIPPLED_ARM_2H) : 0;
  }
  return 0;
}

}  // namespace

double actor_gun_spread(Game& game, FormId actor) {
  const std::optional<FormId> equipped = has_equipped_weapon(game, actor);
  if (!equipped) return 0;
  const FormId weapon = resolve_form_id(game, *equipped).value_or(*equipped);
  const std::optional<FormId> filter[] = {weapon};

  // The aiming flags belong to the player, so other actors always pay the unaimed penalty.
  const bool aiming = actor == PLAYER_REF && player_aims(game);
  const double unaimed = aiming ? 0 : setting(game, UNAIMED);
  // Divides the movement penalty below. A perk result of 0 or 0.5 counts as 1 and changes nothing,
  // while 2 halves the penalty.
  const double aim_move = std::max(
      perk_entry_point_value(game, actor, EP_MODIFY_AIMING_MOVE_SPEED, filter, std::nullopt, 1).value, 1.0);
  const Movement move = movement_of(game, actor);
  const double walk = !move.moving ? 0 : move.running ? setting(game, RUNNING) : setting(game, WALKING);
  // Anyone not sneaking pays this, also while walking or running.
  const double stance = move.sneaking ? 0 : setting(game, STANDING);

  const std::optional<double> left = value_of(game, actor, AV_LEFT_ATTACK_CONDITION);
  const std::optional<double> right = value_of(game, actor, AV_RIGHT_ATTACK_CONDITION);
  // The weapon's type and skill as every weapon reader takes them: a
  // script's edit, else the record's, else the game data's weapon tables.
  const std::optional<std::int64_t> type = weapon_type_code(game, weapon);
  const double arms = crippled_arm_penalty(game, type ? std::optional<double>(static_cast<double>(*type)) : std::nullopt,
                                           left && *left <= 0, right && *right <= 0);

  // The clamp keeps a code beyond 16 bits from wrapping to some other actor value: 70000 would
  // become 4464.
  const auto code = static_cast<std::uint16_t>(std::clamp<std::int64_t>(weapon_skill_code(game, weapon).value_or(0), 0, 65535));
  const double skill = value_of(game, actor, code).value_or(0);

  const double strength_ep =
      perk_entry_point_value(game, actor, EP_MODIFY_WEAPON_STRENGTH_REQ, filter, std::nullopt, 0).value;
  const double strength = value_of(game, actor, AV_STRENGTH).value_or(0);
  // Strength counts up to 10. A requirement of 12 against strength 12, without perks, leaves 12 -
  // 10 = 2, and 2 * 0.025 adds 0.05.
  const double r = weapon_field(game, weapon, "strength_req").value_or(0) - strength_ep - std::min(strength, 10.0);
  const double strength_term = setting(game, STRENGTH_REQ) * std::max(r, 0.0);
  const double q = weapon_field(game, weapon, "skill_req").value_or(0) - std::min(skill, 100.0);
  const double skill_term = setting(game, SKILL_REQ) * std::max(q, 0.0);

  double t = unaimed + walk / aim_move + stance + arms + strength_term + skill_term;
  // With the fallback of 0.5, skill 100 halves the sum, skill 50 takes off a quarter and skill 0
  // nothing.
  t *= 1 - setting(game, WOBBLE) * std::clamp(skill, 0.0, 100.0) / 100;
  const double floor = setting(game, MIN_SPREAD);
  // A NaN sum becomes the floor, and a NaN floor leaves a proper sum alone.
  if (std::isnan(t)) t = floor;
  else if (!std::isnan(floor)) t = std::max(t, floor);
  // The perks come after the floor and can bring the spread below the minimum setting; from here
  // on only 0 bounds it.
  const double out = perk_entry_point_value(game, actor, EP_CALCULATE_GUN_SPREAD, filter, std::nullopt, t).value;
  return std::isnan(out) ? 0 : std::max(out, 0.0);
}

}  // namespace ziz::game
