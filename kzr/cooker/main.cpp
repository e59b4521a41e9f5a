/*
 * Passes the arguments and the host system to `run`, whose result is the exit code.
 */
#include "kzr/cooker/cook.hpp"
#include "kzr/cooker/platform.hpp"

int main(int argc, char** argv) {
  return kzr::cooker::run(kzr::cooker::command_line_args(argc, argv), kzr::cooker::host_system());
}
