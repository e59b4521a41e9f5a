// "info.txt" files of any bytes, and the slot texts: a kind read back from
// any text is one the writer writes again as it was read.
//
// fuzz limits: -max_len=16384 -- a slot's info.txt, a few KiB at most
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzr/dizaviriz/slots.hpp"
#include "testing/fuzz_cost.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  using namespace kzr::dizaviriz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto kind = parse_slot_info(text)) {
    SlotInfo info;
    info.kind = *kind;
    info.name = std::string(text.substr(0, 64));
    if (parse_slot_info(slot_info_text(info)) != kind) __builtin_trap();
    if (is_slot_folder_name(slot_folder_name(*kind)) == false) __builtin_trap();
  }
  (void)is_slot_folder_name(text);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
