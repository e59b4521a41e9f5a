// Writes the bundled example of an import into a folder: a cooked folder
// ("game.snap" and weapon files) and a PC save with its co-save, all made by
// the project's own writers; nothing of the real game.

#include <cstdio>
#include <exception>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/testing/example.hpp"

int main(int argc, char** argv) {
  using namespace kzr::dizaviriz;
  const auto args = command_line_args(argc, argv);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kzr-example-save <folder>\n");
    return 2;
  }
  try {
    const auto save = testing::write_example(path_from_text(args[0]));
    std::printf("wrote %s, its co-save and the cooked folder beside it\n", path_text(save).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kzr-example-save: %s\n", e.what());
    return 1;
  }
  return 0;
}
