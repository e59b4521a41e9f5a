#pragma once
// The command line and the step list: options, `--list`, `--help`, parsing the
// step list and filling in the placeholders of a step's arguments.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kzr::cooker {

struct Step {
  std::string name;
  std::string tool;
  std::vector<std::string> args;
  bool optional = false;
  friend bool operator==(const Step&, const Step&) = default;
};

// The value after the first argument equal to `name`; nothing when there is
// no such argument or it is the last one.
std::optional<std::string> opt(const std::vector<std::string>& args, std::string_view name);
// A flag counts wherever it stands, also where an option expects its value.
bool has_flag(const std::vector<std::string>& args, std::string_view name);

// Never fails: lines that are not steps are skipped.
std::vector<Step> parse_steps(std::string_view text);

// One line of `--list`.
std::string list_line(const Step& step);

std::string_view help_text();
// The three usage lines of the help text.
std::string_view usage_text();

// What is wrong with the command line: an option that needs a value and is
// the last argument, or an argument that looks like an option and is none.
// Other words are ignored.
std::optional<std::string> command_line_error(const std::vector<std::string>& args);

// Fills the placeholders of written arguments. The argument "{plugins}" alone
// becomes one argument per plugin; in any other argument each placeholder is
// replaced in a single left-to-right pass, so a folder whose path holds a
// placeholder's text is put in as it is.
class Filler {
 public:
  Filler(std::string data, std::string esm, std::string nif, std::string out, std::string logic,
         std::vector<std::string> plugins);
  std::vector<std::string> fill(std::string_view arg) const;
  std::vector<std::string> fill_all(const std::vector<std::string>& args) const;

 private:
  std::string data_, esm_, nif_, out_, logic_;
  std::vector<std::string> plugins_;
};

}  // namespace kzr::cooker
