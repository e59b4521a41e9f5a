/*
 * Keeps the installed host function in one process-wide pointer that starts null; asking while it
 * is null prints a message and aborts, so callers never receive null.
 */
#include "ziz/game/runs/host_run.hpp"

#include <cstdio>
#include <cstdlib>

namespace ziz::game {

namespace {

HostRun installed_host_run = nullptr;

}  // namespace

void install_host_run(HostRun run) { installed_host_run = run; }

HostRun host_run() {
  if (installed_host_run == nullptr) {
    std::fprintf(stderr, "no script host is installed: a program that runs scripts links the game's installers\n");
    std::abort();
  }
  return installed_host_run;
}

}  // namespace ziz::game
