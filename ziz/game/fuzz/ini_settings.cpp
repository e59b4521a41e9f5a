// Any text read as the game's INI settings: the index never crashes, and
// every name it holds is a lower-case key, a colon and a lower-case section,
// with a value of one line, trimmed.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ziz/game/data/ini_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
