// How the tests' failure messages show JSON strings and values.

#include <ostream>
#include <string>

#include "ziz/base/json.hpp"

namespace ziz {

void PrintTo(const JsonString& s, std::ostream* os) { *os << '"' << s.view() << '"'; }

void PrintTo(const JsonValue& v, std::ostream* os) {
  std::string text;
  if (write_json(v, text)) *os << text;
  else *os << "(nested too deep to write)";
}

}  // namespace ziz
