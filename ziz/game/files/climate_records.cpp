/*
 * Gives a climate's weathers, each with a chance and an optional global, from the scripts' edits
 * or else from the record. An edited list replaces the record's entries whole, and the two are not
 * merged.
 */
#include "ziz/game/files/climate_records.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/jip_shared/form_id_text.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::optional<FormId> member_form(const esm::Value& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return form_id_of_text(it->get_ref<const std::string&>());
}

}  // namespace

std::vector<ClimateWeather> climate_weather_list(const Game& game, FormId climate) {
  const FormId source = clone_source(game, climate);
  if (const ExtenderModuleState* state = module_state_if(game)) {
    const auto& edits = state->jip_edits.climate_weather_edits;
    // The climate's own edit goes before that of its clone source, and an empty list found here is
    // still the answer.
    if (auto it = edits.find(climate); it != edits.end()) return it->second;
    if (auto it = edits.find(source); it != edits.end()) return it->second;
  }
  std::vector<ClimateWeather> out;
  const std::vector<const esm::Value*> values = record_values(game.data, source, "WLST");
  // Just the first "WLST" value is read, and it must be an array.
  if (values.empty() || values.front() == nullptr || !values.front()->is_array()) return out;
  for (const esm::Value& entry : *values.front()) {
    if (!entry.is_object()) continue;
    const std::optional<FormId> weather = member_form(entry, "weather");
    if (!weather) continue;
    ClimateWeather w{*weather, 0, member_form(entry, "global")};
    if (auto chance = entry.find("chance"); chance != entry.end()) {
      if (chance->is_number_integer()) w.chance = chance->get<std::int64_t>();
      // An unsigned number also passes the integer test above, and one past INT64_MAX, such as
      // 2^63, does not fit the signed chance, so it is put back to 0.
      if (chance->is_number_unsigned() && chance->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        w.chance = 0;
    }
    out.push_back(w);
  }
  return out;
}

}  // namespace ziz::game
