/*
 * Looks a kind byte up in a fixed table by linear search and returns a view of the matching
 * literal, so the result stays valid for the whole run.
 */
#include "ziz/game/menus/change_forms.hpp"

#include <array>
#include <utility>

namespace ziz::game {

namespace {

constexpr std::array<std::pair<std::uint8_t, std::string_view>, 21> CHANGE_FORM_TYPE_NAMES{{
    {0, "REFR"},  {1, "ACHR"},  {2, "ACRE"},  {3, "PMIS"},  {4, "PGRE"},  {7, "CELL"},  {8, "INFO"},
    {9, "QUST"},  {10, "NPC_"}, {11, "CREA"}, {13, "TACT"}, {22, "MISC"}, {31, "NOTE"}, {32, "ECZN"},
    {33, "CLAS"}, {34, "FACT"}, {35, "PACK"}, {37, "FLST"}, {40, "LVLI"}, {43, "REPU"}, {50, "CHAL"},
}};

}  // namespace

std::string_view change_form_type_name(std::uint8_t kind) {
  for (const auto& [k, name] : CHANGE_FORM_TYPE_NAMES)
    if (k == kind) return name;
  // Gaps in the table, such as 5 or 12, end here like kinds above 50.
  return "UNKNOWN";
}

}  // namespace ziz::game
