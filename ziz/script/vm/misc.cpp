#include "ziz/script/vm/misc.hpp"

#include <fmt/format.h>

namespace ziz::script {

std::uint8_t token_op_code(std::string_view t) {
  if (t.size() == 1) {
    switch (t[0]) {
      case '<': return 2;
      case '>': return 4;
      case '+': return 8;
      case '-': return 9;
      case '*': return 10;
      case '/': return 11;
      case '%': return 12;
      case '~': return 13;
      default: return 255;
    }
  }
  if (t.size() == 2) {
    if (t == "==") return 0;
    if (t == "!=") return 1;
    if (t == "<=") return 3;
    if (t == ">=") return 5;
    if (t == "&&") return 6;
    if (t == "||") return 7;
  }
  return 255;
}

std::string unit_key(const UnitHeader& unit) {
  return fmt::format("{}|{}", unit.unit_name, unit_owner_label(unit.owner));
}

}  // namespace ziz::script
