// Writes one slot over and over, a generation at a time, for the test that
// kills slot writes at random points: "kzr-slot-writer <saves> <slot>
// <generations> <json bytes> [<first generation>]". Prints "ready" before the
// first write and "wrote <n>" after each.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/testing/slot_generations.hpp"
#include "ziz/base/number_text.hpp"

int main(int argc, char** argv) {
  using namespace kzr::dizaviriz;
  if (argc < 5) {
    std::fprintf(stderr, "usage: kzr-slot-writer <saves> <slot> <generations> <json bytes> [<first>]\n");
    return 2;
  }
  const auto saves = path_from_text(argv[1]);
  const std::optional<std::uint32_t> slot_number = ziz::parse_unsigned<std::uint32_t>(argv[2]);
  const std::optional<std::uint32_t> generations_number = ziz::parse_unsigned<std::uint32_t>(argv[3]);
  const std::optional<std::uint64_t> json_number = ziz::parse_unsigned<std::uint64_t>(argv[4]);
  // A missing fifth argument means generation 1, while one that is present but not a number leaves
  // this empty and is refused below with the others.
  const std::optional<std::uint32_t> first_number =
      argc > 5 ? ziz::parse_unsigned<std::uint32_t>(argv[5]) : std::optional<std::uint32_t>(1);
  if (!slot_number || !generations_number || !json_number || !first_number) {
    std::fprintf(stderr, "kzr-slot-writer: the slot, the generations, the bytes and the first are whole numbers\n");
    return 2;
  }
  const std::uint32_t slot = *slot_number, generations = *generations_number, first = *first_number;
  const auto json_bytes = static_cast<std::size_t>(*json_number);
  auto lock = lock_saves_folder(saves, [] {
    std::printf("waiting\n");
    std::fflush(stdout);
  });
  if (!lock) {
    std::fprintf(stderr, "kzr-slot-writer: %s\n", lock.error().message.c_str());
    return 1;
  }
  lock->keep();
  std::printf("ready\n");
  // Standard output into a pipe is buffered in blocks, so without a flush after each line the
  // reader would see it late, and a kill would lose it.
  std::fflush(stdout);
  // With first 5 and generations 3 this writes 5, 6 and 7; with 0 generations it writes nothing
  // and still ends with status 0.
  for (std::uint32_t g = first; g < first + generations; ++g) {
    const auto files = testing::generation_files(g, json_bytes);
    if (auto written = write_slot(saves, testing::generation_info(slot, g), files); !written) {
      std::fprintf(stderr, "kzr-slot-writer: %s\n", written.error().message.c_str());
      return 1;
    }
    // Printed only after write_slot has succeeded, so the last number read is a generation that
    // was written. A kill between the two steps can leave the slot one generation ahead of the
    // output.
    std::printf("wrote %u\n", g);
    std::fflush(stdout);
  }
  return 0;
}
