/*
 * Builds a climate's weather list from the first source that has one: the list kept in GapsState
 * for the climate, the one kept for its clone source, then the record's array. Record entries are
 * read leniently: one that is no object or has no readable weather is dropped, while a bad chance
 * becomes 0 and a bad global stays empty.
 */
#include "ziz/game/extender/climate_records.hpp"

#include <limits>
#include <string>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// A chance is a signed 32-bit number; anything wider or of another kind reads 0.
std::int32_t chance_of(const esm::Value& entry) {
  auto it = entry.find("chance");
  if (it == entry.end()) return 0;
  // Unsigned values are tested before the signed branch, so 2^63 or more is turned down here and
  // never read as a negative number.
  if (it->is_number_unsigned()) {
    const std::uint64_t u = it->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ? static_cast<std::int32_t>(u)
                                                                                      : 0;
  }
  if (it->is_number_integer()) {
    const std::int64_t i = it->get<std::int64_t>();
    return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<std::int32_t>(i)
               : 0;
  }
  return 0;
}

std::optional<FormId> text_form(const esm::Value& entry, const char* member) {
  auto it = entry.find(member);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return form_id_of_text(it->get_ref<const std::string&>());
}

}  // namespace

std::vector<ClimateWeather> climate_weather_list(const Game& game, FormId climate) {
  const FormId source = clone_source(game, climate);
  if (const GapsState* m = game.modules.find<GapsState>()) {
    // A kept list wins even when it is empty, so an emptied one hides the record's entries.
    if (auto it = m->weather_lists.find(climate); it != m->weather_lists.end()) return it->second;
    if (auto it = m->weather_lists.find(source); it != m->weather_lists.end()) return it->second;
  }
  std::vector<ClimateWeather> out;
  const esm::Value* list = record_value(game.data, source, "WLST", "");
  if (list == nullptr || !list->is_array()) return out;
  for (const esm::Value& entry : *list) {
    if (!entry.is_object()) continue;
    const std::optional<FormId> weather = text_form(entry, "weather");
    if (!weather) continue;
    out.push_back(ClimateWeather{*weather, chance_of(entry), text_form(entry, "global")});
  }
  return out;
}

}  // namespace ziz::game
