#pragma once
// Challenges, regions, idles, recipes, reference points and quest-stage
// entries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct ChallengeData {
  std::uint32_t id = 0;  // labels the challenge when `name` is absent
  std::int64_t kind = 0;
  std::uint32_t threshold = 0;  // 0 counts as 1
  std::uint32_t flags = 0;      // bits 0 and 1 restrict when progress counts
  std::uint32_t interval = 0;
  std::uint32_t data_a = 0;
  std::uint32_t data_b = 0;
  std::uint32_t data_c = 0;
  std::optional<FormId> form_a;
  std::optional<FormId> form_b;
  std::optional<std::string> name;
  std::optional<std::string> text_b;
  friend bool operator==(const ChallengeData&, const ChallengeData&) = default;
};

struct RegionWeatherEntry {
  FormId weather = 0;
  std::int32_t chance = 0;
  std::optional<FormId> global;
  friend bool operator==(const RegionWeatherEntry&, const RegionWeatherEntry&) = default;
};

struct RegionWeather {
  std::uint8_t override_flag = 0;
  std::uint8_t priority = 0;
  std::vector<RegionWeatherEntry> weathers;
  friend bool operator==(const RegionWeather&, const RegionWeather&) = default;
};

struct RegionMap {
  std::string map_name;
  std::uint8_t map_byte = 0;
  friend bool operator==(const RegionMap&, const RegionMap&) = default;
};

// A polygon of (x, y) points.
using RegionArea = std::vector<std::array<float, 2>>;

struct RegionData {
  std::optional<FormId> world;  // absent: any worldspace
  std::vector<RegionArea> areas;
  std::optional<RegionWeather> weather;
  std::optional<RegionMap> map;
  bool flag_a = false;
  friend bool operator==(const RegionData&, const RegionData&) = default;
};

// Whether (x, y) lies in one of the region's areas, by the even-odd rule;
// the caller tests the worldspace.
bool region_contains(const RegionData& region, float x, float y);

struct IdleData {
  std::optional<std::string> animation_file;  // absent: cannot be played
  std::uint8_t byte_a = 0;
  std::uint8_t byte_b = 0;
  std::optional<ConditionList> conditions;
  std::optional<FormId> form_a;
  std::optional<FormId> form_b;
  std::int16_t short_a = 0;
  bool flag_a = false;
  std::uint8_t byte_c = 0;
  bool flag_b = false;
  friend bool operator==(const IdleData&, const IdleData&) = default;
};

struct RecipeRequirement {
  std::uint16_t first = 0;
  std::uint32_t second = 0;
  friend bool operator==(const RecipeRequirement&, const RecipeRequirement&) = default;
};

struct RecipeData {
  std::uint32_t value_a = 0;
  std::optional<std::string> name;
  std::string text_b;
  ConditionList conditions;
  std::optional<RecipeRequirement> requirement;
  std::optional<FormId> form_a;
  std::optional<FormId> form_b;
  // The recipe's two item lists.
  std::vector<U32I32Pair> pairs_a;
  std::vector<U32I32Pair> pairs_b;
  friend bool operator==(const RecipeData&, const RecipeData&) = default;
};

struct RefPoint {
  FormId reference = 0;
  std::array<float, 3> position{};
  float value_a = 0;
  float value_b = 0;  // the amount; points at or below 0 are skipped
  friend bool operator==(const RefPoint&, const RefPoint&) = default;
};

struct QuestStageEntry {
  std::uint8_t flags = 0;
  ConditionList conditions;
  std::optional<std::string> text;
  // Position of the result script in the game data's script list, unchecked.
  std::optional<std::uint64_t> script;
  std::optional<FormId> form;
  friend bool operator==(const QuestStageEntry&, const QuestStageEntry&) = default;
};

Result<ChallengeData> read_challenge(SnapReader& r);
Result<RegionWeatherEntry> read_region_weather_entry(SnapReader& r);
Result<RegionWeather> read_region_weather(SnapReader& r);
Result<RegionData> read_region(SnapReader& r);
Result<IdleData> read_idle_data(SnapReader& r);
Result<RecipeData> read_recipe(SnapReader& r);
Result<RefPoint> read_ref_point(SnapReader& r);
Result<QuestStageEntry> read_quest_stage_entry(SnapReader& r);

Result<FormTable<ChallengeData>> read_challenge_map(SnapReader& r);
Result<FormTable<RegionData>> read_region_map(SnapReader& r);
Result<FormTable<IdleData>> read_idle_map(SnapReader& r);
Result<FormTable<RecipeData>> read_recipe_map(SnapReader& r);
Result<FormTable<std::vector<RefPoint>>> read_ref_point_list_map(SnapReader& r);

}  // namespace ziz::snap
