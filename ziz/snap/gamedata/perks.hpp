#pragma once
// Perk records and their entries: what each rank of a perk does.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// A condition of an entry point with the tab it sits on.
struct PerkConditionTab {
  std::uint8_t tab = 0;
  Condition condition;
  friend bool operator==(const PerkConditionTab&, const PerkConditionTab&) = default;
};

struct PerkEntryPoint {
  std::uint8_t entry_point = 0;
  std::uint8_t entry_function = 0;
  std::optional<float> value;
  std::optional<std::uint8_t> extra_byte;
  std::vector<std::uint8_t> data_bytes;
  // Absent differs from a present, empty list.
  std::optional<std::vector<PerkConditionTab>> condition_tabs;
  std::optional<std::string> text;
  bool flag = false;
  std::optional<std::uint64_t> wide_number;
  std::optional<std::uint32_t> number;
  friend bool operator==(const PerkEntryPoint&, const PerkEntryPoint&) = default;
};

// Effect variant 2: an id and one byte.
struct PerkEffectIdByte {
  std::uint32_t id = 0;
  std::uint8_t byte = 0;
  friend bool operator==(const PerkEffectIdByte&, const PerkEffectIdByte&) = default;
};

// The alternative's index is the stream index.
using PerkEffect = std::variant<std::uint32_t,     // 0
                                PerkEntryPoint,    // 1
                                PerkEffectIdByte,  // 2
                                std::monostate>;   // 3

struct PerkEntry {
  std::uint8_t rank = 0;  // the rank of the perk this entry belongs to
  std::uint8_t priority = 0;
  PerkEffect effect;
  std::uint32_t value = 0;
  friend bool operator==(const PerkEntry&, const PerkEntry&) = default;
};

struct PerkData {
  std::string name;
  std::string text_b;
  std::optional<std::string> text_c;
  bool is_trait = false;
  std::uint8_t min_level = 0;  // 0: never offered at a level-up
  std::uint8_t ranks = 0;      // 0 counts as one rank
  bool playable = false;
  bool hidden = false;
  std::optional<ConditionList> conditions;
  std::vector<PerkEntry> entries;
  friend bool operator==(const PerkData&, const PerkData&) = default;
};

Result<PerkEntryPoint> read_perk_entry_point(SnapReader& r);
Result<PerkEffect> read_perk_effect(SnapReader& r);
Result<PerkEntry> read_perk_entry(SnapReader& r);
Result<std::vector<PerkEntry>> read_perk_entry_list(SnapReader& r);
Result<PerkData> read_perk(SnapReader& r);

Result<FormTable<PerkData>> read_perk_map(SnapReader& r);

}  // namespace ziz::snap
