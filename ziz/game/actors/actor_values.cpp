#include "ziz/game/actors/actor_values.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

Result<std::uint16_t> parse_actor_value(const Game& game, std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    std::uint32_t v = 0;
    bool fits = true;
    for (char c : digits) {
      v = v * 10 + static_cast<std::uint32_t>(c - '0');
      if (v > 0xFFFF) {
        fits = false;
        break;
      }
    }
    if (fits && (!negative || v == 0)) return static_cast<std::uint16_t>(v);
  } else if (auto table = game.data.script_library.script_var_names.find("actor_value");
             table != game.data.script_library.script_var_names.end()) {
    for (const auto& [code, name] : table->second) {
      if (!name.empty() && iequals(name, text)) return code;
    }
  }
  return fail("no actor value named {}", text);
}

}  // namespace ziz::game
