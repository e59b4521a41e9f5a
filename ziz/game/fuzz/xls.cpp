// Any bytes read as an ".xls" workbook: the reader never crashes and stays
// within its budget, and a workbook it reads writes out and reads back with
// the same sheets.
//
// fuzz limits: -max_len=262144 -- mod workbooks hold a few sheets of a few hundred cells, and 64 sectors of 4096 bytes reach every container layout

#include <cstdint>
#include <cstdlib>
#include <span>

#include "testing/fuzz_cost.hpp"
#include "ziz/game/formats/xls.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  const auto sheets = ziz::game::read_xls(std::span(data, size));
  if (!sheets) return 0;
  const auto file = ziz::game::write_ole2_compound_file(*sheets);
  if (!file) return 0;  // cells that meet at the clamped edge, or too long
  const auto again = ziz::game::read_xls(*file);
  if (!again || again->size() != (sheets->empty() ? 1 : sheets->size())) std::abort();
  return 0;
}

// The reader walks its input a bounded number of times: the cost per byte
// stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
