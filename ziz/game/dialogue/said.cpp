/*
 * Writes down who said which info and works out how long lines last. Both parts look the info up
 * through dialogue_info_lookup and have a defined result for an unknown one: nothing is recorded,
 * or the base time is returned.
 */
#include "ziz/game/dialogue/said.hpp"

#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {
constexpr std::uint16_t INFO_SAY_ONCE_A_DAY = 0x0100;
}

void record_said_info(Game& game, FormId speaker, FormId info, bool force) {
  const InfoView record = dialogue_info_lookup(game, info);
  if (!record) return;
  // Dropped for any known info, even when no said pair is written below.
  game.said_overrides.erase(info);
  // Calls the three-argument overload, which keeps the said pairs.
  if (force || info_say_once(*record)) (void)record_said_info(game, speaker, info);
  if ((record->flags & INFO_SAY_ONCE_A_DAY) != 0)
    game.said_day[speaker][info] = game_hours_passed(game);
}

double response_duration(const Game& game, FormId /*speaker*/, FormId info, std::size_t index) {
  const InfoView record = dialogue_info_lookup(game, info);
  return !record ? 1.1 : snap::response_seconds(*record, index);
}

double line_duration(const Game& game, FormId speaker, FormId info) {
  const InfoView record = dialogue_info_lookup(game, info);
  // Without this case an info with no responses would sum to 0 seconds.
  if (!record || record->responses.empty()) return response_duration(game, speaker, info, 0);
  double total = 0;
  for (std::size_t i = 0; i < record->responses.size(); ++i) total += response_duration(game, speaker, info, i);
  return total;
}

}  // namespace ziz::game
