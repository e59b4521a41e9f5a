#pragma once
// The world's error kinds. Each carries the ids or texts its message names;
// the message is what a script log or the user finally sees.

#include <fmt/format.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "ziz/base/result.hpp"

namespace ziz::sim {

using FormId = std::uint32_t;

// In declaration order: the order is the kind's number.
enum class SimErrorKind : std::uint8_t {
  UnknownRef,
  UnknownBase,
  UnsupportedSceneBase,
  NoInventory,
  NotInventoryItem,
  NonPositiveCount,
  Deleted,
  CannotEquip,
  NoUnequipped,
  UnknownActorValue,
  NoActorValues,
  GameSettingUndefined,
  GameSettingWrongKind,
  GlobalUndefined,
  QuestItem,
  DynamicIdTaken,
  Broken,
  ScriptLocked,
  PowerArmour,
  LeveledNesting,
};
inline constexpr int SIM_ERROR_KINDS = 20;

// Lists nest at most this deep; the nesting error always names this limit.
inline constexpr std::uint32_t LEVELED_NESTING_LIMIT = 32;

struct SimError {
  SimErrorKind kind = SimErrorKind::UnknownRef;
  FormId id = 0;           // the reference, base, item or list the kind names first
  FormId item = 0;         // NoUnequipped: the item
  std::int32_t count = 0;  // NonPositiveCount
  std::string name;        // actor value, setting or global
  bool unequip = false;    // ScriptLocked: the refused change was an unequip

  static SimError unknown_ref(FormId r) { return {SimErrorKind::UnknownRef, r}; }
  static SimError unknown_base(FormId b) { return {SimErrorKind::UnknownBase, b}; }
  static SimError unsupported_scene_base(FormId b) {
    return {SimErrorKind::UnsupportedSceneBase, b};
  }
  static SimError no_inventory(FormId r) { return {SimErrorKind::NoInventory, r}; }
  static SimError not_inventory_item(FormId i) { return {SimErrorKind::NotInventoryItem, i}; }
  static SimError non_positive_count(std::int32_t n) {
    return {SimErrorKind::NonPositiveCount, 0, 0, n};
  }
  static SimError deleted(FormId r) { return {SimErrorKind::Deleted, r}; }
  static SimError cannot_equip(FormId i) { return {SimErrorKind::CannotEquip, i}; }
  static SimError no_unequipped(FormId r, FormId i) { return {SimErrorKind::NoUnequipped, r, i}; }
  static SimError unknown_actor_value(std::string_view n) {
    return {SimErrorKind::UnknownActorValue, 0, 0, 0, std::string(n)};
  }
  static SimError no_actor_values(FormId r) { return {SimErrorKind::NoActorValues, r}; }
  static SimError game_setting_undefined(std::string_view n) {
    return {SimErrorKind::GameSettingUndefined, 0, 0, 0, std::string(n)};
  }
  static SimError game_setting_wrong_kind(std::string_view n) {
    return {SimErrorKind::GameSettingWrongKind, 0, 0, 0, std::string(n)};
  }
  static SimError global_undefined(std::string_view n) {
    return {SimErrorKind::GlobalUndefined, 0, 0, 0, std::string(n)};
  }
  static SimError quest_item(FormId i) { return {SimErrorKind::QuestItem, i}; }
  static SimError dynamic_id_taken(FormId id) { return {SimErrorKind::DynamicIdTaken, id}; }
  static SimError broken(FormId i) { return {SimErrorKind::Broken, i}; }
  static SimError script_locked(FormId i, bool unequip) {
    return {SimErrorKind::ScriptLocked, i, 0, 0, {}, unequip};
  }
  static SimError power_armour(FormId i) { return {SimErrorKind::PowerArmour, i}; }
  static SimError leveled_nesting(FormId list) { return {SimErrorKind::LeveledNesting, list}; }

  std::string message() const;
  friend bool operator==(const SimError&, const SimError&) = default;
};

template <class T>
using SimResult = Expected<T, SimError>;

}  // namespace ziz::sim

template <>
struct fmt::formatter<ziz::sim::SimError> : fmt::formatter<std::string_view> {
  auto format(const ziz::sim::SimError& e, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
