// kzr-dizaviriz: turns a PC save into a save slot of the port.

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/run.hpp"
#include "ziz/save/known_folders.hpp"

int main(int argc, char** argv) {
  using namespace kzr::dizaviriz;
  const auto args = command_line_args(argc, argv);
  return run(args, RunContext{standard_console(), ziz::save::system_known_folders(), import_save});
}
