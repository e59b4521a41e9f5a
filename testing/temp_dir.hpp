#pragma once
// A real temporary folder for one test, removed with everything in it, and
// the files tests put there. Header-only, so the cook driver's tests use it
// without linking a library.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace ziz::testing {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "quendar-test-")
      : TempDir(std::filesystem::temp_directory_path(), prefix) {}
  // In `base` rather than the system's temporary folder; none (an empty
  // path) where no folder can be made there.
  TempDir(const std::filesystem::path& base, std::string_view prefix) {
    std::random_device seed;
    std::mt19937_64 rng((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      auto candidate = base / (std::string(prefix) + std::to_string(rng() % 1000000000000ull));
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

// Creates the file's folders first.
inline void write_bytes(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace ziz::testing
