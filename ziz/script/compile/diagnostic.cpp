/*
 * Fails the build when a row of the code table is out of enum order, which would break lookup by
 * index.
 */
#include "ziz/script/compile/diagnostic.hpp"

namespace ziz::script {

static_assert([] {
  for (std::size_t i = 0; i < DIAGNOSTIC_CODES.size(); ++i)
    if (static_cast<std::size_t>(DIAGNOSTIC_CODES[i].code) != i) return false;
  return true;
}(), "DIAGNOSTIC_CODES is indexed by DiagnosticCode");

}  // namespace ziz::script
