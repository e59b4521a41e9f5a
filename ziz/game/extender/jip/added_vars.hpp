#pragma once
// Script variables that JIP LN adds to a script at run time, by name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/base/hash.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// 0x8000 plus the position of `name` in the script's list of added
// variables, names compared without regard to ASCII case; none when the
// script has added no such variable. An empty entry (a removed variable)
// never matches, nor does an empty name.
std::optional<std::uint16_t> added_script_variable(const Game& game, FormId script, std::string_view name);

// One script's added names by lower-cased name, for a co-save that adds
// thousands of them: the same answers as `added_script_variable` without a
// scan of the list per name.
class AddedVarIndex {
 public:
  explicit AddedVarIndex(std::span<const std::string> names);
  std::optional<std::uint16_t> find(std::string_view name) const;
  // The index of `name`, added at `position` of the script's list.
  std::uint16_t add(std::string_view name, std::size_t position);

 private:
  HashMap<std::string, std::uint16_t> by_name_;
};

}  // namespace ziz::game
