#pragma once
// Quest flags as GetQuestFlag and SetQuestFlag see them, whether an actor
// is poisoned, the player's detection state, and the record kind of a
// reference made during play.

#include <cstdint>
#include <optional>
#include <string>

#include "ziz/game/runs/quests.hpp"

namespace ziz::game {

struct Game;
struct QuestProgress;
using FormId = std::uint32_t;

// Completed, or an objective displayed or completed.
bool quest_has_shown_objective(const QuestProgress& quest);

// Flag 0 running, 1 completed, 6 failed (the quest's run); 2, 3, 7 those
// bits of the flags byte, 4 its bit 0; 5 whether the quest is shown. 0 for
// any other flag.
std::uint8_t quest_flag(const Game& game, FormId quest, std::uint64_t flag);
// Writes one flag; a run flag makes the quest's run entry when it has none.
void set_quest_flag(Game& game, FormId quest, std::uint64_t flag, bool on);

// An objective's text: the one a script set, else the quest record's.
std::optional<std::string> objective_display_text(const Game& game, FormId quest, std::int32_t objective);

// An active effect on the actor that still counts and comes from a poison,
// or, when not permanent, from a spell whose base effect is hostile and
// detrimental.
bool has_poison_effect(const Game& game, FormId actor);

// 0 unseen, 1 seen (the first record about the player by detector), 2
// noticed, 3 noticed by an actor fighting the player.
double pc_detection_state(const Game& game);

// An earlier answer passes through; else a live reference answers ACRE,
// ACHR or REFR by its base's record type, a cloned base by its source's;
// none for an id that is not live.
std::optional<std::string> live_ref_record_type(std::optional<std::string> earlier, const Game& game, FormId form);

}  // namespace ziz::game
