#pragma once
// Game-state tests the JIP LN modules share: whether a calling reference is
// a reference, whether a reference stands in the loaded area, keywords,
// quest objective targets, the menu tests of the character-generation and
// menu commands, a cell's regions, a reference's motion record, a sound's flags, an INI setting's
// number, and the effect edits a clone takes from its source.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/runs/form_predicates.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A calling reference (tag 1) that is the player, a live reference or a
// placed one.
FormTest receiver_is_reference(std::uint32_t tag, FormId id, const Game& game);

// A calling reference (tag 1) that is a key of the table.
template <class Table>
bool id_in_table(std::uint32_t tag, FormId id, const Table& table) {
  return tag == 1 && table.contains(id);
}

// The reference's motion record (last position, then velocity), made on
// first use with its current position (zeros without one) and no velocity.
std::array<float, 6>& motion_record(Game& game, FormId reference);

// The player always; a reference without a known cell too. Else the
// loaded cells decide, or without them whether the reference shares the
// player's cell or exterior worldspace.
bool ref_in_loaded_area(const Game& game, FormId reference);

// The keyword (any ASCII case) is attached to the form's base, or to the
// form that base was cloned from; never an empty keyword.
bool form_has_keyword(const Game& game, FormId form, std::string_view keyword);

// The objective's target references: a script's list, else the quest
// record's targets in order.
std::vector<FormId> quest_objectives_of(const Game& game, FormId quest, std::int32_t objective);

// In character generation: the race, the name or the tag-skills menu.
bool menu_mode_input_flags(const Game& game);

// A cell's regions: a script's list, else the ids of its XCLR record.
std::vector<FormId> cell_regions(const Game& game, FormId cell);

// The flags of a sound (after clones): the extender's, else SNDD's, else
// SNDX's, else 0; none for a form that is no sound.
std::optional<std::uint32_t> sound_flags(const Game& game, FormId sound);
// Sets or clears one bit (0-31) as the sound's flags; false without change
// for another bit or a form that is no sound.
bool set_sound_flag(Game& game, FormId sound, std::uint32_t bit, bool on);

// The number an INI setting ("key:section", as the index spells it)
// holds; none for another name or a text that is no number.
std::optional<double> name_value_lookup(Game& game, std::string_view name);

// A new clone takes its source's added and removed effects and the effect
// traits scripts set for it, under its own id.
void copy_form_edits_to_clone(Game& game, FormId source, FormId clone);

}  // namespace ziz::game
