#include "ziz/script/compile/diagnostic.hpp"

#include <algorithm>

namespace ziz::script {

static_assert([] {
  for (std::size_t i = 0; i < DIAGNOSTIC_CODES.size(); ++i)
    if (static_cast<std::size_t>(DIAGNOSTIC_CODES[i].code) != i) return false;
  return true;
}(), "DIAGNOSTIC_CODES is indexed by DiagnosticCode");

bool has_error(const std::vector<Diagnostic>& diagnostics) {
  return std::ranges::any_of(diagnostics, [](const Diagnostic& d) { return d.error; });
}

}  // namespace ziz::script
