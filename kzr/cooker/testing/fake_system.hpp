#pragma once
// A `System` for tests: real child processes, with the console captured, a
// clock that moves only when told, and registry and disk-space answers given
// by the test as the text those commands would print.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kzr/cooker/platform.hpp"
#include "testing/platform.hpp"

namespace kzr::cooker::testing {

class FakeSystem : public System {
 public:
  std::filesystem::path tools = ".";
  double clock = 0;
  double tick = 0;  // added to the clock at each reading
  std::vector<std::string> out_lines, err_lines;
  bool is_windows = false;
  // `reg query <key> /v <name>` output by (key, name); absent: reg can't start.
  std::map<std::pair<std::string, std::string>, std::string> registry;
  std::optional<std::string> diskfree;
  std::vector<std::vector<std::string>> captured;
  std::map<std::string, std::string> env;

  ~FakeSystem() override {
    for (const auto& [name, value] : env) ziz::testing::unset_env(name);
  }

  std::filesystem::path tool_dir() override { return tools; }
  double now() override {
    double t = clock;
    clock += tick;
    return t;
  }
  void out(std::string_view line) override { out_lines.emplace_back(line); }
  void err(std::string_view line) override { err_lines.emplace_back(line); }
  void set_env(const std::string& name, const std::string& value) override {
    env[name] = value;
    ziz::testing::set_env(name, value);
  }
  bool windows() const override { return is_windows; }
  // The real one: the tools are real programs.
  std::string program_suffix() const override { return ziz::testing::ON_WINDOWS ? ".exe" : ""; }
  std::optional<std::string> capture(const std::string& program, const std::vector<std::string>& args) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), args.begin(), args.end());
    captured.push_back(call);
    if (program == "reg" && args.size() == 4) {
      auto it = registry.find({args[1], args[3]});
      if (it == registry.end()) return std::nullopt;
      return it->second;
    }
    if (program == "fsutil") return diskfree;
    return std::nullopt;
  }
  ToolRun run_piped(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::function<void(std::string_view)>& on_line) override {
    return run_piped_native(program, args, on_line);
  }

  std::string all_out() const {
    std::string s;
    for (const auto& l : out_lines) s += l + "\n";
    return s;
  }
};

// What `reg query` prints for one string value.
inline std::string reg_output(const std::string& key, const std::string& name, const std::string& value) {
  return "\r\n" + key + "\r\n    " + name + "    REG_SZ    " + value + "\r\n\r\n";
}

}  // namespace kzr::cooker::testing
