// Any text: the reader never crashes, and a tree it gives writes back as a
// text that reads to the same tree.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ziz/base/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = ziz::parse_json(text);
  if (!tree) return 0;
  auto written = ziz::to_json_text(*tree);
  if (!written) std::abort();
  auto again = ziz::parse_json(*written);
  if (!again || !(*again == *tree)) std::abort();
  return 0;
}
