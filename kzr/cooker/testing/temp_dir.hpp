#pragma once
// A real temporary folder for one test, removed with everything in it, and
// the files tests put there.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "testing/platform.hpp"

namespace kzr::cooker::testing {

using ziz::testing::ON_WINDOWS;
using ziz::testing::set_env;
using ziz::testing::unset_env;

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      auto candidate = base / ("kzr-cooker-" + std::to_string(rng() % 1000000000000ull));
      std::error_code ec;
      // Made by this call, not found: no other test shares it.
      if (std::filesystem::create_directory(candidate, ec)) path_ = std::move(candidate);
    }
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // Read-only folders of a test are made writable again so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view sub) const { return path_ / sub; }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A program's file name on this platform.
inline std::string exe_name(std::string_view name) { return std::string(name) + (ON_WINDOWS ? ".exe" : ""); }

// A copy of `program` in `folder`, named `name` (".exe" added on Windows);
// a hard link where the file system allows.
inline std::filesystem::path install_program(const std::filesystem::path& program, const std::filesystem::path& folder,
                                             std::string_view name) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path to = folder / exe_name(name);
  std::error_code ec;
  std::filesystem::create_hard_link(program, to, ec);
  if (ec) std::filesystem::copy_file(program, to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

#ifdef KZR_FAKE_TOOL_EXE
// The fake tool in `folder` under `name`; the name chooses what it does
// (kzr/cooker/tools/fake_tool.cpp lists them).
inline std::filesystem::path install_tool(const std::filesystem::path& folder, std::string_view name) {
  return install_program(KZR_FAKE_TOOL_EXE, folder, name);
}
#endif

}  // namespace kzr::cooker::testing
