#pragma once
// The two small texts of a save slot: "save.txt", where the player stands,
// how they are and what they carry, and "info.txt", the slot's kind, the
// player's name and level, the place and the times.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kzr::dizaviriz {

using FormId = std::uint32_t;
using Vec3 = std::array<float, 3>;

struct SlotActor {
  FormId id = 0;
  Vec3 pos{};
  float angle = 0;
  float health = 0;
  std::uint8_t state = 0;
  friend bool operator==(const SlotActor&, const SlotActor&) = default;
};

inline constexpr std::uint32_t PLACE_INTERIOR = 1;

struct SlotSummary {
  std::vector<std::pair<std::int32_t, std::int32_t>> found;
  std::vector<std::pair<std::string, std::uint32_t>> ammo;
  std::vector<FormId> taken;
  std::vector<SlotActor> actors;
  std::optional<std::string> radio;
  std::optional<std::string> active;
  // The weapon in hand, then every carried weapon with its loaded rounds.
  std::optional<std::pair<FormId, std::vector<std::pair<FormId, std::uint32_t>>>> weapons;
  std::optional<std::pair<std::uint32_t, std::vector<std::uint32_t>>> skills;
  std::uint32_t place_kind = 0;  // PLACE_INTERIOR for a cell, any other value for a worldspace
  FormId place_id = 0;
  std::optional<std::uint32_t> pins;
  std::array<std::optional<FormId>, 8> hotkeys{};
  std::optional<std::pair<std::uint32_t, std::uint32_t>> items;  // Stimpaks, caps
  std::optional<std::pair<std::uint32_t, std::uint32_t>> xp;     // experience, level
  Vec3 pos{};
  std::array<float, 2> look{};
  Vec3 outside{};
  float hour = 0;
  float health = 0;
  std::pair<std::uint32_t, std::uint32_t> gun{};  // in the magazine, more carried
  std::uint32_t kills = 0;
  friend bool operator==(const SlotSummary&, const SlotSummary&) = default;
};

struct AutoSlot {
  friend bool operator==(const AutoSlot&, const AutoSlot&) = default;
};
struct QuickSlot {
  friend bool operator==(const QuickSlot&, const QuickSlot&) = default;
};
struct ManualSlot {
  std::uint32_t number = 0;
  friend bool operator==(const ManualSlot&, const ManualSlot&) = default;
};
using SlotKind = std::variant<AutoSlot, QuickSlot, ManualSlot>;

struct SlotInfo {
  std::string name;
  std::string place;
  SlotKind kind = ManualSlot{};
  std::uint64_t written = 0;  // seconds since 1970-01-01 00:00 UTC
  std::uint32_t level = 0;
  float hour = 0;
  float played = 0;  // hours
  friend bool operator==(const SlotInfo&, const SlotInfo&) = default;
};

std::string slot_text(const SlotSummary& summary);
std::string slot_info_text(const SlotInfo& info);
// "Autosave", "Quicksave", "Save 7".
std::string slot_display_name(const SlotKind& kind);

// Whole seconds since 1970-01-01 00:00 UTC; 0 for a time before it.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point when);
std::uint64_t current_unix_seconds();

// A 32-bit float in fixed notation with `digits` digits after the point,
// rounded to nearest with ties to even; "NaN", "inf" and "-inf" otherwise.
std::string fixed_text(float value, int digits);
std::string fixed_text(double value, int digits);

}  // namespace kzr::dizaviriz
