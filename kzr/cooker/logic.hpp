#pragma once
// The logic plugins: copies of every plugin of the load order without the
// landscape, the navmeshes and the set-dressing references nothing points to.
// Records are copied byte for byte and compressed records are never inflated;
// only whole records and groups are taken out and group sizes rewritten.

#include <cstdint>
#include <filesystem>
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

// Writes one copy per plugin into `logic_dir`; the report lines.
Result<std::vector<std::string>> write(const std::filesystem::path& data,
                                       const std::filesystem::path& logic_dir,
                                       const std::vector<std::string>& load_order);

}  // namespace kzr::cooker::logic
