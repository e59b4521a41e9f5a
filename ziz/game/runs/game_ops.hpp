#pragma once
// Small operations on the game that other modules share.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ziz/game/state/saved_player.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct DialogueInfo;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the actor already takes part in a conversation: as speaker or
// listener of a queued conversation line, or as the player's partner.
bool in_conversation(const Game& game, FormId actor);

struct MenuSelection;
// The selection stored for the menu while the menu counts as shown (as
// MenuMode tests it); none when nothing is selected in it.
std::optional<MenuSelection> menu_selected_item(const Game& game, std::uint16_t menu);

// Installs a new table of the objects' animation groups in place of the
// whole old one; the groups the old requests replaced are forgotten with it.
void replace_object_anim_groups(Game& game, std::map<FormId, ObjectGroup> groups);

// The stored positions of the info's responses in the order they are
// said: by response number, equal numbers as stored.
std::vector<std::size_t> ordered_response_indices(const snap::DialogueInfo& info);

// Whether a line queued in a conversation has the actor speak or listen.
bool in_queued_conversation(const Game& game, FormId actor);

// Ends the speaker's first line. A greeting or farewell to the player is
// handed to its conversation instead.
void cut_speech(Game& game, FormId speaker);

// Records a script failure; one whose message says a form is no function
// script, or has no Function block, only once per label and message.
// Whether it was recorded.
bool report_script_error(Game& game, std::string label, std::string message);

// What one of the player's equip or unequip blocks did to the scores, added
// to the record of hidden changes; `before` is the scores before the block.
void note_hidden_reputation_change(Game& game, const std::map<FormId, FloatPair>& before);

}  // namespace ziz::game
