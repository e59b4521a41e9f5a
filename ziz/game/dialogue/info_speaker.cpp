#include "ziz/game/dialogue/info_speaker.hpp"

#include <variant>

#include "ziz/game/data/form_lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<FormId> form_extra_u32(const snap::GameData& data, const snap::DialogueInfo& info) {
  std::optional<FormId> candidate = info.speaker;
  for (const snap::Condition& c : info.conditions) {
    if (c.function != GET_IS_ID_CONDITION || !std::holds_alternative<snap::RunOnSubject>(c.run_on)) continue;
    // Only the first such condition decides; one that names no form leaves
    // the speaker field.
    if (!c.params.empty())
      if (const auto* value = std::get_if<snap::Value>(&c.params.front()))
        if (const auto* form = std::get_if<std::uint32_t>(value)) candidate = *form;
    break;
  }
  if (!candidate || !data.record_types.contains(*candidate)) return std::nullopt;
  return candidate;
}

}  // namespace ziz::game
