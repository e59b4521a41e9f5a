#pragma once
// The first value of "game.snap": the simulation's static data. Base forms,
// the signature of every form, globals, game settings, encounter zones and
// the closing pair of text maps.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/base_forms.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// A game setting's value; the alternative's index is the stored variant index
// (0 float, 1 integer, 2 text, 3 bytes).
using Setting = std::variant<float, std::int32_t, std::string, std::vector<std::uint8_t>>;
inline constexpr std::uint64_t SETTING_COUNT = std::variant_size_v<Setting>;

// Float as it stands, integer converted; texts and bytes are not numeric.
std::optional<float> setting_number(const Setting& s);

struct EncounterZone {
  std::optional<std::uint32_t> zone_form;
  std::uint8_t byte_a = 0;
  std::int8_t min_level = 0;  // a negative minimum counts as 0
  bool never_resets = false;
  bool match_pc_below_min = false;
  friend bool operator==(const EncounterZone&, const EncounterZone&) = default;

  int effective_min_level() const { return min_level < 0 ? 0 : min_level; }
};

struct SimData {
  std::map<std::uint32_t, BaseRecord> bases;
  HashMap<std::uint32_t, Signature> form_types;
  // Keys are stored lower-case; lookups fold the asked name, not the keys.
  HashMap<std::string, std::uint32_t> global_ids;
  HashMap<std::uint32_t, float> global_values;
  HashMap<std::string, Setting> settings;
  HashMap<std::string, std::string> setting_names;  // name as the plugin writes it
  HashMap<std::uint32_t, EncounterZone> encounter_zones;
  TextMapPair text_maps;
  friend bool operator==(const SimData&, const SimData&) = default;

  // By editor id or setting name in any ASCII case.
  const std::uint32_t* global_id(std::string_view editor_id) const;
  const Setting* setting(std::string_view name) const;
};

Result<Setting> read_setting(SnapReader& r);
Result<EncounterZone> read_encounter_zone(SnapReader& r);
Result<SimData> read_snap_part1(SnapReader& r);

}  // namespace ziz::snap
