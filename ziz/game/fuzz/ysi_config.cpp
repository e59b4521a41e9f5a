// Any bytes read as the sorting-icon configuration file "ySI.json": the
// loader never crashes, and a configuration it gives holds its rules in
// descending priority with every icon entry either a file or a reason.
//
// fuzz limits: -max_len=262144 -- ySI configuration files are a few hundred rules of a few lines each

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/fuzz_cost.hpp"
#include "ziz/game/extender/ysi_config.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto config = ziz::game::read_ysi_config(
      {"ySI.json"}, [&](std::string_view) -> std::optional<std::vector<std::uint8_t>> { return bytes; });
  if (!config) return 0;
  for (std::size_t i = 1; i < config->tag_rules.size(); ++i)
    if (config->tag_rules[i - 1].priority < config->tag_rules[i].priority) std::abort();
  for (const auto& [tag, entry] : config->icon_table)
    if (entry.filename.has_value() == !entry.reason.empty()) std::abort();
  return 0;
}

// Comment stripping, parsing and sorting are each one pass or n log n: the
// cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
