// Writes one slot over and over, a generation at a time, for the test that
// kills slot writes at random points: "kzr-slot-writer <saves> <slot>
// <generations> <json bytes> [<first generation>]". Prints "ready" before the
// first write and "wrote <n>" after each.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/testing/slot_generations.hpp"

int main(int argc, char** argv) {
  using namespace kzr::dizaviriz;
  if (argc < 5) {
    std::fprintf(stderr, "usage: kzr-slot-writer <saves> <slot> <generations> <json bytes> [<first>]\n");
    return 2;
  }
  const auto saves = path_from_text(argv[1]);
  const auto slot = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const auto generations = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const auto json_bytes = static_cast<std::size_t>(std::strtoull(argv[4], nullptr, 10));
  const auto first = argc > 5 ? static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 1u;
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
  std::fflush(stdout);
  for (std::uint32_t g = first; g < first + generations; ++g) {
    const auto files = testing::generation_files(g, json_bytes);
    if (auto written = write_slot(saves, testing::generation_info(slot, g), files); !written) {
      std::fprintf(stderr, "kzr-slot-writer: %s\n", written.error().message.c_str());
      return 1;
    }
    std::printf("wrote %u\n", g);
    std::fflush(stdout);
  }
  return 0;
}
