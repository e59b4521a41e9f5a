#pragma once
// What the JohnnyGuitar note, region-weather and idle-marker commands keep:
// edited copies of NOTE data, read flags, and copies of regions' weather
// lists and idle markers made at their first edit. They belong to the
// running game only and are never saved.

#include <cstdint>
#include <map>
#include <set>

#include "ziz/snap/gamedata/messages.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/packages.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct JgEditState {
  std::map<FormId, snap::NoteData> note_edits;  // a whole copy per edited note
  std::map<FormId, bool> note_read_overrides;   // read flags set for now; before `read_notes`
  std::set<FormId> read_notes;                  // read flags set for good
  // A region's weathers in the order they are read, its override flag (0
  // or 1) and its priority.
  std::map<FormId, snap::RegionWeather> region_weather_edits;
  // An idle marker: `flag_a` is bit 0 of its flags byte, `flag_b` bit 2.
  std::map<FormId, snap::IdleSet> idle_marker_edits;
  std::map<FormId, std::uint8_t> idle_marker_flag_bytes;  // the whole byte last set
};

// The module's state in a game, made on first use.
JgEditState& jg_edit_state(Game& game);

}  // namespace ziz::game
