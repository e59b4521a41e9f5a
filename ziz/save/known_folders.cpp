/*
 * Finds the running user's documents and local data folders, through the shell on Windows and
 * through environment variables elsewhere. The platform decides which of the two classes of the
 * same name is compiled, and one shared instance of it serves all callers. That instance keeps no
 * path, so a changed setting can show at the next call.
 */
#include "ziz/save/known_folders.hpp"

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "ole32.lib")
#endif
#else
#include <cstdlib>
#endif

namespace ziz::save {
namespace {

#ifdef _WIN32

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && raw && *raw) out = std::filesystem::path(raw);
  // Must come after the path has copied the text. The shell call wants this on failure too, and a
  // null pointer is accepted.
  CoTaskMemFree(raw);
  return out;
}

class SystemKnownFolders final : public KnownFolders {
 public:
  std::optional<std::filesystem::path> documents() const override {
    return known_folder(FOLDERID_Documents);
  }
  std::optional<std::filesystem::path> local_app_data() const override {
    return known_folder(FOLDERID_LocalAppData);
  }
};

#else

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* v = std::getenv(name);
  // Set but empty counts as unset, so the caller goes on to its default below HOME.
  if (!v || !*v) return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;  // XDG ignores relative values
  return p;
}

// XDG_DOCUMENTS_DIR and XDG_DATA_HOME, else their defaults below HOME.
class SystemKnownFolders final : public KnownFolders {
 public:
  std::optional<std::filesystem::path> documents() const override {
    if (auto p = absolute_env("XDG_DOCUMENTS_DIR")) return p;
    if (auto home = absolute_env("HOME")) return *home / "Documents";
    return std::nullopt;
  }
  std::optional<std::filesystem::path> local_app_data() const override {
    if (auto p = absolute_env("XDG_DATA_HOME")) return p;
    if (auto home = absolute_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
  }
};

#endif

}  // namespace

const KnownFolders& system_known_folders() {
  static const SystemKnownFolders folders;
  return folders;
}

}  // namespace ziz::save
