#pragma once
// The back of the player reference body is not walked field by field: each
// value is found by a shape only its block has (a marker, separators at
// fixed distances, a counted list ending at a known place). Every scanner
// stands alone, never fails, and gives an empty result when no candidate
// holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/save/fos/reader.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

// An actor-value index (0..76) and its value.
struct AvEntry {
  std::uint32_t index = 0;
  float value = 0;
  friend bool operator==(const AvEntry&, const AvEntry&) = default;
};

// A form and a rank byte; in perk lists the form is always there.
struct RankedForm {
  std::optional<std::uint32_t> form;
  std::uint8_t rank = 0;
  friend bool operator==(const RankedForm&, const RankedForm&) = default;
};

struct ActiveEffect {
  std::optional<std::uint32_t> source;
  std::uint8_t effect_index = 0;
  float elapsed = 0;
  float magnitude = 0;
  float duration = 0;
  std::optional<std::uint32_t> ref_1;
  std::optional<std::uint32_t> ref_3;
  friend bool operator==(const ActiveEffect&, const ActiveEffect&) = default;
};

// The start of a vsval count of `count` with its '|' that ends right at
// `pos`, in the smallest width that holds it (counts up to 0x3FFF).
std::optional<std::size_t> vsval_count_before(ByteSpan bytes, std::size_t pos, std::uint32_t count);

// The 13-byte marker FF FF 7C FF FF 7C 00 7C 01 01 00 00 7C that follows
// the base actor-value overrides.
std::optional<std::size_t> find_av_marker(ByteSpan bytes);

struct AvEntryList {
  std::vector<AvEntry> entries;
  std::size_t count_start = 0;  // where the list's vsval count starts
};

// The longest counted (index, f32) list that ends exactly at `end`.
std::optional<AvEntryList> find_av_entry_list(ByteSpan bytes, std::size_t end);

std::optional<std::uint32_t> find_weapon_magazine(ByteSpan tail);
std::vector<AvEntry> find_base_av_overrides(ByteSpan tail);
// Note forms in order of first appearance, each once.
std::vector<std::uint32_t> find_notes(const FosSave& save, ByteSpan bytes);
std::optional<bool> find_power_armor_flag(const FosSave& save, ByteSpan bytes);
std::vector<RankedForm> find_perks(const FosSave& save, ByteSpan tail);

struct TeammatePerks {
  std::size_t end = 0;  // where the active effects must end
  std::vector<RankedForm> perks;
};

std::optional<TeammatePerks> find_teammate_perks(const FosSave& save, ByteSpan tail);
std::vector<ActiveEffect> find_active_effects(const FosSave& save, ByteSpan tail, std::size_t end);

}  // namespace ziz::save
