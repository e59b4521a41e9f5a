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

// The module's listed commands, and their names packed from them; the
// condition-list names are a table of their own.
std::span<const ModuleCommand> nvse_one111_command_list();
extern const CommandNames ONE111_NAMES;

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

script::CommandResult nvse_one111_commands(Game& game, const DispatchCall& call);

// The scale a weapon vector gives at `x`: the end scales outside its values,
// linear between two neighbours inside. None without pairs.
std::optional<double> weapon_vector_scale(const Game& game, FormId weapon, std::uint8_t index, double x);

}  // namespace ziz::game
