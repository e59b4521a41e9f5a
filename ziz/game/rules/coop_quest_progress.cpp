/*
 * Looks up the co-op questline's progress among the game's modules, for reading only.
 */
#include "ziz/game/rules/coop_quest_progress.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

const CoopQuestProgress& coop_quest_progress(const Game& game) { return game.modules.get_or_empty<CoopQuestProgress>(); }

}  // namespace ziz::game
