#pragma once
// The logic plugins: copies of every plugin of the load order without the
// landscape, the navmeshes and the set-dressing references nothing points to.
// Records are copied byte for byte and compressed records are never inflated;
// only whole records and groups are taken out and group sizes rewritten.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/cooker/text.hpp"

namespace kzr::cooker::logic {

struct Subrecord {
  std::string_view type;
  std::string_view data;
};

// The subrecords of the record at `offset`, cut at the record's and the
// file's end; an XXXX gives the size of the subrecord after it.
std::vector<Subrecord> split_subrecords(std::string_view file, size_t offset, uint32_t data_size);

// The two passes over the plugins of one load order, in memory: plugins are
// added in load order, scanned once together, then copied one at a time.
class Trimmer {
 public:
  explicit Trimmer(std::vector<std::string> load_order);
  ~Trimmer();
  Trimmer(Trimmer&&) noexcept;

  // The next plugin's whole file; fails on a file too short for a header or
  // a master that is not in the load order.
  Result<void> add(std::string bytes);
  // Records every form's type and every reference that references point to.
  void scan();
  // "{} forms, {} referenced by other references"
  std::string summary() const;

  struct Copy {
    std::string bytes;
    std::string line;  // the plugin's report line
  };
  Copy copy(size_t index) const;
  size_t size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes one copy per plugin into `logic_dir`; the report lines.
Result<std::vector<std::string>> write(const std::filesystem::path& data,
                                       const std::filesystem::path& logic_dir,
                                       const std::vector<std::string>& load_order);

}  // namespace kzr::cooker::logic
