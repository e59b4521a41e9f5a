// A tool's output through the line splitter, in pieces whose sizes the first
// byte chooses: the lines do not depend on how the bytes arrived, none holds
// a line feed, each is valid UTF-8, and there is one per line feed plus a
// last unfinished one.
//
// fuzz limits: -max_len=4096 -- a cook tool's output lines
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/cooker/platform.hpp"
#include "kzr/cooker/text.hpp"

namespace {

std::vector<std::string> split(std::string_view bytes, size_t piece) {
  kzr::cooker::LineSplitter splitter;
  std::vector<std::string> lines;
  auto emit = [&](std::string line) { lines.push_back(std::move(line)); };
  for (size_t at = 0; at < bytes.size(); at += piece) splitter.feed(bytes.substr(at, piece), emit);
  splitter.finish(emit);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t{data[0]} % 17 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = split(bytes, bytes.size() + 1);
  if (split(bytes, piece) != whole) std::abort();
  size_t feeds = 0;
  for (char c : bytes) feeds += c == '\n';
  const bool unfinished = !bytes.empty() && bytes.back() != '\n';
  if (whole.size() != feeds + (unfinished ? 1 : 0)) std::abort();
  for (const auto& line : whole)
    if (line.find('\n') != std::string::npos || !kzr::cooker::valid_utf8(line)) std::abort();
  return 0;
}
