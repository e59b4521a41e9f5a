#pragma once
// Entry 65 of the module table: the One111 plugin's damage-calculation,
// weapon-vector, weapon-mod, ammo-effect and total-armour commands.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames ONE111_NAMES{
    "\x12" "getondamagecalcref" "\x13" "getondamagecalcnumb"
    "\x13" "setondamagecalcnumb" "\x1d" "getondamagecalcadditionalnumb"
    "\x13" "getondamagecalcflag" "\x1c" "setweapadditionalvectorvalue"
    "\x1c" "getweapadditionalvectorvalue" "\x21" "getweapadditionalvectorvaluescale"
    "\x1f" "deleteweapadditionalvectorvalue" "\x1c" "getweapadditionalvectorarray"
    "\x15" "getweapadditionalflag" "\x16" "setweaponitemmodvalue2"
    "\x19" "setweaponitemmodeffectalt" "\x1a" "setweaponscopeeffectshader"
    "\x1c" "setammoeffecttraitnumericalt" "\x1a" "getweaponscopeeffectshader"
    "\x10" "applyammoeffects" "\x14" "getactortotalarmordr"
    "\x14" "getactortotalarmordt" "\x14" "getprojectilerefammo"
    "\x16" "getcalculatedspreadalt"};
static_assert(ONE111_NAMES.well_formed());

// What a damage calculation under way exposes to its handlers.
struct DamageCalcRecord {
  std::array<std::optional<double>, 10> numbers{};
  std::array<std::optional<double>, 6> additional_numbers{};
  std::array<std::optional<FormId>, 4> references{};
  std::uint32_t flag = 0;
  friend bool operator==(const DamageCalcRecord&, const DamageCalcRecord&) = default;
};

// One weapon vector: value -> scale, ascending by value. A tree, so that a
// script filling a vector point by point in any order pays log time a point.
using WeaponVector = std::map<double, double>;

struct WeaponVectorKeyHash {
  std::size_t operator()(const std::pair<FormId, std::uint8_t>& k) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{k.first} << 8) | k.second);
  }
};

struct One111State {
  std::optional<DamageCalcRecord> damage_calc;
  // (source base weapon, vector index) -> the vector; an emptied vector stays.
  std::unordered_map<std::pair<FormId, std::uint8_t>, WeaponVector, WeaponVectorKeyHash> weapon_vectors;
  HashMap<FormId, std::optional<FormId>> projectile_ammo;  // projectile reference -> its ammo
  // How much a worn armour's condition takes off its DR and DT.
  std::optional<double> armor_condition_factor_override;
  double armor_condition_factor = 0;
  friend bool operator==(const One111State&, const One111State&) = default;
};

// The module's state in a game, made on first use.
One111State& one111_state(Game& game);

script::CommandResult nvse_one111_commands(Game& game, const CommandContext& context, std::string_view name,
                                           bool explicit_receiver, FormId explicit_ref,
                                           std::optional<FormId> receiver,
                                           std::span<const script::ScriptValue> args);

// The scale a weapon vector gives at `x`: the end scales outside its values,
// linear between two neighbours inside. None without pairs.
std::optional<double> weapon_vector_scale(const Game& game, FormId weapon, std::uint8_t index, double x);

}  // namespace ziz::game
