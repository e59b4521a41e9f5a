// Arbitrary path texts through the user-folder guard's comparison key and
// its check, against guarded folders inside a real temporary folder. A key
// is valid UTF-8 with no trailing '/' and no "." or ".." component (a '\'
// in a POSIX name becomes a '/' of the key, so such texts are left out of
// that test); a path under a guarded folder with no ".." among its own
// components (before any NUL character, where the system ends it) is
// refused, whatever its case.
//
// fuzz limits: -max_len=4096 -- a path text: long paths reach 32,767 UTF-16 units, real ones a few hundred bytes
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/save/guard.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ziz::save;

struct Folders {
  fs::path root;
  fs::path current;
  FixedKnownFolders known;
};

const Folders& folders() {
  static const Folders f = [] {
    std::string pattern = (fs::temp_directory_path() / "ziz-path-keys-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path root = pattern;
    fs::create_directories(root / "Documents" / "My Games" / "FalloutNV" / "Saves");
    fs::create_directories(root / "current");
    return Folders{root, root / "current", FixedKnownFolders(root / "Documents", root / "Local")};
  }();
  return f;
}

bool has_dot_component(std::string_view key) {
  for (std::size_t at = 0; at <= key.size();) {
    const std::size_t end = std::min(key.find('/', at), key.size());
    const std::string_view part = key.substr(at, end - at);
    if (part == "." || part == "..") return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The path as the system opens it ends at a NUL character.
  const std::string opened = text.substr(0, text.find('\0'));
  const Folders& f = folders();
  for (const auto& current : {std::optional<fs::path>(f.current), std::optional<fs::path>()}) {
    const std::string key = path_comparison_key(fs::path(text), current);
    if (!ziz::is_valid_utf8(key)) std::abort();
    if (!key.empty() && key.back() == '/') std::abort();
    if (opened.find('\\') == std::string::npos && has_dot_component(key)) std::abort();
  }
  ziz::ignore(check_outside_game_folders(fs::path(text), f.known, f.current),
              "the fuzzer looks for crashes and overruns, not for the verdict");

  // Under the guarded folder, spelled in upper case, with no way out.
  bool climbs = false;
  for (const auto& part : fs::path(opened)) climbs = climbs || part == "..";
  if (climbs || fs::path(opened).has_root_path()) return 0;
  const fs::path inside = f.root / "Documents" / "MY GAMES" / "falloutnv" / text;
  if (check_outside_game_folders(inside, f.known, f.current)) std::abort();
  return 0;
}
