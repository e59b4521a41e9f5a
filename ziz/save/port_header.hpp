#pragma once
// The header record of a port save: who saved, where, when and with which
// plugins. A new header holds the format, the version, the slot and the
// time it was made; the conversion fills the rest.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ziz::save {

inline constexpr std::string_view SAVE_HEADER_FORMAT = "tmr.save.header/1";
inline constexpr std::string_view SAVE_HEADER_VERSION = "0.8.1";

// Where the player stands, as the save list shows it.
struct HeaderPlace {
  std::uint32_t found = 0;       // 1 when `worldspace` holds an id
  std::uint32_t worldspace = 0;
  std::uint32_t interior = 0;    // 0 in an exterior cell
  std::uint32_t cell = 0;
  std::array<float, 3> pos{};
  float heading_deg = 0;
  float pitch_deg = 0;
  friend bool operator==(const HeaderPlace&, const HeaderPlace&) = default;
};

struct SaveHeader {
  std::string format{SAVE_HEADER_FORMAT};
  std::string version{SAVE_HEADER_VERSION};
  std::uint64_t created = 0;  // Unix seconds
  std::uint32_t slot = 0;
  std::string player_name;
  std::string location;
  std::vector<std::pair<std::string, std::uint64_t>> plugins;  // file name and size
  std::optional<std::string> weather;  // an editor id
  std::optional<float> days_passed;
  double play_time = 0;
  HeaderPlace place;
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  float hour = 0;
  std::uint32_t level = 1;
  friend bool operator==(const SaveHeader&, const SaveHeader&) = default;
};

// A header for `slot`, created now by the system clock (0 before 1970).
SaveHeader new_save_header(std::uint8_t slot);

}  // namespace ziz::save
