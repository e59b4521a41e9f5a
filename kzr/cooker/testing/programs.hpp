#pragma once
// The cook driver's tests run real programs: copies of the driver and of
// its fake tool, put into a test's folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/platform.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::cooker::testing {

using ziz::testing::ON_WINDOWS;
using ziz::testing::set_env;
using ziz::testing::unset_env;
using ziz::testing::read_bytes;
using ziz::testing::TempDir;
using ziz::testing::write_bytes;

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
