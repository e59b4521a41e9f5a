#pragma once
// What the extender's save commands tell about the PC save a game came
// from: a copy of the save's header.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ziz::save {
struct FosSave;
}

namespace ziz::game {

struct FosHeaderSummary {
  std::string player_name;
  std::string header_text;
  std::string location;
  std::string play_time;  // as the save writes it
  std::uint32_t header_number = 0;  // the third number after the 64-byte field
  std::uint32_t level = 0;
  std::optional<double> play_seconds;  // the play time read, when it reads
  std::uint32_t screenshot_width = 0;  // the first number; the second is not copied
  std::uint64_t screenshot_bytes = 0;  // as the save holds them, whatever the two dimensions say
  std::vector<std::string> plugins;
  friend bool operator==(const FosHeaderSummary&, const FosHeaderSummary&) = default;
};

FosHeaderSummary summarize_fos_header(const save::FosSave& save);

}  // namespace ziz::game
