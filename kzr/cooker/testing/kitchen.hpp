#pragma once
// A whole cook's surroundings in a temporary folder: a game copy, a tool
// folder with Telmoor's schema folders and fake tools, and the folder where
// the fake tools record what they were run with and what they wrote.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kzr/cooker/testing/plugin_writer.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::cooker::testing {

inline constexpr const char* TOOLS[] = {"kzr-gamesnap", "kzr-cook",     "kzr-actors",  "kzr-hostility", "kzr-navcook",
                                        "kzr-navpieces", "kzr-dialogue", "kzr-music",   "kzr-radio",     "kzr-loading",
                                        "kzr-voices",    "kzr-lips",     "kzr-voicepak", "kzr-texpak"};

class Kitchen {
 public:
  Kitchen() {
    write_bytes(data() / "FalloutNV.esm",
                join({plugin_header({}), group("STAT", 0, testing::record("STAT", 0, 0x10, subrecord("EDID", "Rock")))}));
    write_bytes(data() / "DeadMoney.esm", plugin_header({"FalloutNV.esm"}));
    std::filesystem::create_directories(tools() / "schemas/ziz");
    std::filesystem::create_directories(tools() / "schemas/nif");
    std::filesystem::create_directories(record() / "out");
    // Each records its run, prints to both streams, writes one output file
    // named by its arguments, and waits while the file "hold.<name>" exists.
    for (const char* t : TOOLS) install_tool(tools(), t);
    set_env("KZR_TEST_RECORD", record().string());
  }
  ~Kitchen() {
    unset_env("KZR_TEST_RECORD");
    unset_env("KZR_LOOSE_DATA");
  }

  std::filesystem::path game() const { return root / "Fallout New Vegas"; }
  std::filesystem::path data() const { return game() / "Data"; }
  std::filesystem::path tools() const { return root / "tools"; }
  std::filesystem::path record() const { return root / "record"; }
  std::filesystem::path cooked() const { return tools() / "cooked"; }

  std::vector<std::string> runs() const {
    std::vector<std::string> lines;
    std::string text = read_bytes(record() / "runs.txt");
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(text.substr(start, nl - start));
    return lines;
  }

  // What the tools wrote: file name and contents, in name order.
  std::vector<std::pair<std::string, std::string>> outputs() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(record() / "out"))
      files.emplace_back(e.path().filename().string(), read_bytes(e.path()));
    std::sort(files.begin(), files.end());
    return files;
  }

  TempDir root;
};

}  // namespace kzr::cooker::testing
