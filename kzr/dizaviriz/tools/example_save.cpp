// Writes a bundled example of an import into a folder: a cooked folder
// ("game.snap" and weapon files) and a PC save with its co-save, all made by
// the project's own writers; nothing of the real game. By default the small
// example (Example.fos); with --played the save of a game played for a
// while, which changes nearly all a save can (Played.fos).

#include <cstdio>
#include <exception>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/testing/example.hpp"
#include "kzr/dizaviriz/testing/played_example.hpp"

int main(int argc, char** argv) {
  using namespace kzr::dizaviriz;
  const auto args = command_line_args(argc, argv);
  const bool played = args.size() == 2 && args[0] == "--played";
  if ((args.size() != 1 && !played) || args.back() == "--played") {
    std::fprintf(stderr, "usage: kzr-example-save [--played] <folder>\n");
    return 2;
  }
  try {
    const auto folder = path_from_text(args.back());
    const auto save = played ? testing::write_played_example(folder) : testing::write_example(folder);
    std::printf("wrote %s, its co-save and the cooked folder beside it\n", path_text(save).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kzr-example-save: %s\n", e.what());
    return 1;
  }
  return 0;
}
