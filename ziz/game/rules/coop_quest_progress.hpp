#pragma once
// A co-op questline's progress, which a quest's open objectives follow in
// place of the quest's own objective flags while it is on. Not saved.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace ziz::game {

using FormId = std::uint32_t;

struct CoopQuestProgress {
  bool coop_questline = false;
  // Its quest and objective -> flag byte.
  std::optional<std::pair<FormId, std::map<std::int32_t, std::uint8_t>>> coop_quest_state;
};

struct Game;
// The progress in a game; a game where no command touched it reads as off.
const CoopQuestProgress& coop_quest_progress(const Game& game);

}  // namespace ziz::game
