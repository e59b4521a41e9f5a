// The texts of `--profile` and `--mods`: the input's first line is a profile
// name, the rest the mod list, checked against a Data folder whose plugins
// need one another. An accepted profile name is 1 to 24 letters, digits, '-'
// or '_'; an accepted mod list holds each plugin once (without ASCII case),
// masters before the rest, each with its masters loaded before it.
//
// fuzz limits: -max_len=16384 -- a plugin list of 255 names
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "kzr/cooker/load_order.hpp"
#include "kzr/cooker/testing/plugin_writer.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"
#include "testing/fuzz_cost.hpp"

namespace {

using namespace kzr::cooker;

const std::filesystem::path& data_folder() {
  static const kzr::cooker::testing::TempDir dir;
  static const std::filesystem::path data = [] {
    const std::filesystem::path d = dir / "Data";
    std::filesystem::create_directories(d);
    auto put = [&](std::string_view name, const std::string& bytes) {
      std::ofstream(d / std::string(name), std::ios::binary) << bytes;
    };
    put("FalloutNV.esm", kzr::cooker::testing::plugin_header({}));
    put("Mod.esm", kzr::cooker::testing::plugin_header({"FalloutNV.esm"}));
    put("Patch.esp", kzr::cooker::testing::plugin_header({"FalloutNV.esm", "MOD.ESM"}));
    put("Orphan.esp", kzr::cooker::testing::plugin_header({"Missing.esm"}));
    put("Broken.esp", "TES3");
    return d;
  }();
  return data;
}

}  // namespace

static int one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t line = text.find('\n');
  const std::string_view name = text.substr(0, line);
  if (auto profile = profile_name(name)) {
    if (*profile != name || profile->empty() || profile->size() > 24) std::abort();
    for (char c : *profile)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) std::abort();
  }
  if (line == std::string_view::npos) return 0;
  const std::vector<std::string> base{"FalloutNV.esm"};
  auto mods = mod_list(data_folder(), base, text.substr(line + 1));
  if (!mods) return 0;
  std::vector<std::string> seen{"falloutnv.esm"};
  bool plugins_begun = false;
  for (const auto& m : *mods) {
    const bool master = ends_with_nocase(m, ".esm");
    if (!master && !ends_with_nocase(m, ".esp")) std::abort();
    if (master && plugins_begun) std::abort();
    plugins_begun = plugins_begun || !master;
    if (std::find(seen.begin(), seen.end(), ascii_lower(m)) != seen.end()) std::abort();
    seen.push_back(ascii_lower(m));
    if (!is_file(data_folder() / path_of(m))) std::abort();
  }
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
