// Any text read as the game's INI settings: the index never crashes, and
// every name it holds is a lower-case key, a colon and a lower-case section,
// with a value of one line, trimmed.
//
// fuzz limits: -max_len=65536 -- the game's INI files

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/fuzz_cost.hpp"
#include "ziz/game/data/ini_settings.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> texts{std::string(reinterpret_cast<const char*>(data), size)};
  std::optional<ziz::game::IniSettings> index;
  ziz::game::ini_setting_index(index, texts);
  if (!index) std::abort();
  for (const auto& [name, value] : *index) {
    if (name.find(':') == std::string::npos) std::abort();
    for (char c : name)
      if (c >= 'A' && c <= 'Z') std::abort();
    if (value.find('\n') != std::string::npos) std::abort();
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.back() == '\r')) std::abort();
  }
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
