// The runs lie below the script host: a program's start installs it for
// them.
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/runs/host_run.hpp"

namespace ziz::game {
namespace {

struct Installed {
  Installed() { install_host_run(&run_in_game_host); }
} installed;

}  // namespace
}  // namespace ziz::game
