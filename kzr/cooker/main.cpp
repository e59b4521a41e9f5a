#include <string>
#include <vector>

#include "kzr/cooker/cook.hpp"
#include "kzr/cooker/platform.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kzr::cooker::run(args, kzr::cooker::host_system());
}
