// Writes a small example game folder for trying the cook driver without the
// real game: "<folder>/Data/FalloutNV.esm", the example master.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzr/cooker/testing/example_plugin.hpp"

using namespace kzr::cooker::testing;

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 a folder or file that could not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: kzr-example-game <folder>\n");
    return 2;
  }
  const std::filesystem::path data = std::filesystem::path(argv[1]) / "Data";
  std::error_code ec;
  // A folder that already exists is no error, so the program can run again on the same one.
  std::filesystem::create_directories(data, ec);
  if (ec) {
    std::fprintf(stderr, "kzr-example-game: %s: %s\n", data.string().c_str(), ec.message().c_str());
    return 1;
  }
  const std::string bytes = example_master();
  // Replaces an earlier file; binary mode keeps Windows from changing line-feed bytes.
  std::ofstream out(data / "FalloutNV.esm", std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, since the stream stays in its failed state through the write.
  if (!out) {
    std::fprintf(stderr, "kzr-example-game: cannot write %s\n", (data / "FalloutNV.esm").string().c_str());
    return 1;
  }
  std::printf("wrote %s (%zu bytes)\n", (data / "FalloutNV.esm").string().c_str(), bytes.size());
  return 0;
}
