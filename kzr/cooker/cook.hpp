#pragma once
// The cook run: the order of the whole run, the cooked folder's bookkeeping
// (manifest, log, markers) and the running of the steps.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/cooker/platform.hpp"

namespace kzr::cooker {

inline constexpr std::string_view VERSION = "0.1.0";
inline constexpr uint64_t ROOM_NEEDED = uint64_t(14) << 30;

// The whole program after its name: 0 done, 1 a required step failed, 2 a
// fatal error (printed alone on the error stream).
int run(const std::vector<std::string>& args, System& sys);

std::string manifest_text(const std::filesystem::path& data, const std::vector<std::string>& plugins);
// The lines that decide whether a cooked folder holds this cook.
std::string first_lines(std::string_view manifest);
std::string duration(float seconds);

// The first line of `fsutil volume diskfree` as a number of bytes.
std::optional<uint64_t> parse_diskfree(std::string_view output);
std::optional<uint64_t> free_bytes(System& sys, const std::filesystem::path& folder);

// The cook's log; writes that fail are ignored.
class Log {
 public:
  explicit Log(const std::filesystem::path& file);
  void note(std::string_view line);
  bool open() const { return stream_.is_open(); }

 private:
  std::ofstream stream_;
};

bool run_tool(System& sys, const std::filesystem::path& tool_dir, const std::string& tool,
              const std::vector<std::string>& args, Log& log);

}  // namespace kzr::cooker
