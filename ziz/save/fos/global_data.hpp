#pragma once
// Readers of the global data entries: misc statistics (type 0), the cell
// and active quest (type 1), dead counts (type 2), global variables
// (type 3), weather (type 8) and the radio (type 10).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/save/fos/save.hpp"

namespace ziz::save {

// The global data entry types these readers take, the first entry of each.
inline constexpr std::uint32_t GLOBAL_MISC_STATS = 0;
inline constexpr std::uint32_t GLOBAL_PLAYER_PLACE = 1;
inline constexpr std::uint32_t GLOBAL_DEAD_COUNTS = 2;
inline constexpr std::uint32_t GLOBAL_VARIABLES = 3;
inline constexpr std::uint32_t GLOBAL_WEATHER = 8;
inline constexpr std::uint32_t GLOBAL_RADIO = 10;

// Empty without a type-0 entry.
Result<std::vector<std::uint32_t>> read_misc_stats(const FosSave& save);

struct RadioState {
  std::string text;
  std::optional<std::uint32_t> station;
  std::optional<std::uint32_t> station_value;
  bool radio_on = false;
  bool from_station_list = false;
};

// Nothing without a type-10 entry of at least 8 bytes.
Result<std::optional<RadioState>> read_radio_state(const FosSave& save);

struct GlobalValue {
  std::uint32_t form = 0;
  float value = 0;
};

struct DeadCount {
  std::optional<std::uint32_t> form;
  std::uint16_t count = 0;
};

struct DeadCounts {
  std::vector<DeadCount> entries;
  std::size_t trailing_bytes = 0;
};

struct GlobalType1Record {
  std::optional<std::uint32_t> cell;  // cell or worldspace
  std::array<float, 3> position{};
  std::optional<std::uint32_t> active_quest;
};

Result<std::vector<GlobalValue>> read_global_variables(const FosSave& save);
Result<DeadCounts> read_dead_counts(const FosSave& save);
// Absent without the entry and for a short or malformed one.
std::optional<GlobalType1Record> read_global_type_1(const FosSave& save);
// Absent without the entry; else the weather, when its RefId gives a form.
Result<std::optional<std::optional<std::uint32_t>>> read_weather(const FosSave& save);

}  // namespace ziz::save
