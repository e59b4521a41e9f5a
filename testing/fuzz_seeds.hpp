#pragma once
// The seed corpora and dictionaries of one folder's fuzz programs, written by
// its `tools/fuzz_seeds.cpp` into the build tree: `<dir>/<stem>/<name>` for a
// seed of the program `<owner>_fuzz_<stem>`, `<dir>/<stem>.dict` for its
// libFuzzer dictionary. Header-only and standard C++ only, so that the cook
// driver's seed writer can use it without linking a library of ours.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace ziz::testing {

class FuzzSeeds {
 public:
  // `argv[1]` is the folder to write; anything else is a usage error.
  FuzzSeeds(int argc, char** argv) {
    if (argc != 2) {
      std::fprintf(stderr, "usage: %s <seed folder>\n", argc > 0 ? argv[0] : "fuzz_seeds");
      failed_ = true;
      return;
    }
    dir_ = argv[1];
  }

  void add(std::string_view stem, std::string_view name, std::string_view bytes) {
    if (failed_) return;
    const std::filesystem::path folder = dir_ / std::string(stem);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(folder / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (ec || !out) fault(stem, name, "cannot be written");
  }
  void add(std::string_view stem, std::string_view name, std::span<const std::uint8_t> bytes) {
    add(stem, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  // A dictionary entry: a keyword, a key or a magic number of the format.
  void word(std::string_view stem, std::string_view bytes) {
    if (!bytes.empty()) words_[std::string(stem)].emplace(bytes);
  }

  // A seed that no longer reads as its program expects is a fault of the
  // writer or the reader; the build stops on it.
  void expect(bool ok, std::string_view stem, std::string_view name, std::string_view what) {
    if (!ok) fault(stem, name, what);
  }

  // Writes the dictionaries; the exit code of the writer.
  int finish() {
    for (const auto& [stem, words] : words_) {
      std::ofstream out(dir_ / (stem + ".dict"), std::ios::binary);
      for (const auto& w : words) out << '"' << escaped(w) << "\"\n";
      if (!out) fault(stem, stem + ".dict", "cannot be written");
    }
    return failed_ ? 1 : 0;
  }

 private:
  void fault(std::string_view stem, std::string_view name, std::string_view what) {
    std::fprintf(stderr, "fuzz seed %.*s/%.*s: %.*s\n", int(stem.size()), stem.data(), int(name.size()),
                 name.data(), int(what.size()), what.data());
    failed_ = true;
  }

  // libFuzzer's dictionary form: printable ASCII as is, '"' and '\' escaped,
  // every other byte as \xNN.
  static std::string escaped(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else {
        out += "\\x";
        out += HEX[c >> 4];
        out += HEX[c & 15];
      }
    }
    return out;
  }

  std::filesystem::path dir_;
  std::map<std::string, std::set<std::string>> words_;
  bool failed_ = false;
};

}  // namespace ziz::testing
