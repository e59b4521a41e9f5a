#pragma once
// A console that keeps what a run prints, for the tests of the program's run.

#include <string>
#include <string_view>

#include "kzr/dizaviriz/platform.hpp"
#include "ziz/base/result.hpp"

namespace kzr::dizaviriz::testing {

class CapturingConsole final : public Console {
 public:
  ziz::Result<void> out(std::string_view text) override {
    out_text += text;
    return {};
  }
  void err(std::string_view text) override { err_text += text; }
  std::string out_text;
  std::string err_text;
};

}  // namespace kzr::dizaviriz::testing
