#pragma once
// The user's known folders that hold the game's own user data: on Windows
// the Documents and local application-data known folders, elsewhere their
// XDG equivalents. A folder that cannot be found is absent.

#include <filesystem>
#include <optional>

namespace ziz::save {

class KnownFolders {
 public:
  virtual ~KnownFolders() = default;
  virtual std::optional<std::filesystem::path> documents() const = 0;
  virtual std::optional<std::filesystem::path> local_app_data() const = 0;
};

// Folders given by the caller (tests, or a caller that already knows them).
class FixedKnownFolders final : public KnownFolders {
 public:
  FixedKnownFolders(std::optional<std::filesystem::path> documents,
                    std::optional<std::filesystem::path> local_app_data)
      : documents_(std::move(documents)), local_app_data_(std::move(local_app_data)) {}
  std::optional<std::filesystem::path> documents() const override { return documents_; }
  std::optional<std::filesystem::path> local_app_data() const override { return local_app_data_; }

 private:
  std::optional<std::filesystem::path> documents_;
  std::optional<std::filesystem::path> local_app_data_;
};

// The running user's folders, looked up on each call.
const KnownFolders& system_known_folders();

}  // namespace ziz::save
