/*
 * Joins a unit's name and its owner's label into one key.
 */
#include "ziz/script/vm/misc.hpp"

#include <fmt/format.h>

namespace ziz::script {

std::string unit_key(const UnitHeader& unit) {
  return fmt::format("{}|{}", unit.unit_name, unit_owner_label(unit.owner));
}

}  // namespace ziz::script
