// The runs lie below the script host and the subsystems their seams call:
// a program's start installs both for them.
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/host/subsystem_runs.hpp"
#include "ziz/game/runs/host_run.hpp"
#include "ziz/game/runs/machinery.hpp"

namespace ziz::game {
namespace {

struct Installed {
  SubsystemRuns runs;
  Installed() {
    install_game_runs(runs);
    install_host_run(&run_in_game_host);
  }
} installed;

}  // namespace
}  // namespace ziz::game
