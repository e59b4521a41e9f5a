/*
 * Maps a note to what it plays by its type; a missing number or a topic without a matching info
 * gives the empty variant, which callers must expect.
 */
#include "ziz/game/anim/holotape.hpp"

#include "ziz/game/data/form_lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

HolotapePlayback holotape_playback(const snap::GameData& data, const snap::NoteData& note) {
  if (note.type == 0) {
    if (note.number_a) return HolotapeSound{*note.number_a};
    return {};
  }
  if (note.type != 3 || !note.number_a || !note.number_b) return {};
  // Here number_a is the speaker, while in a sound note it is the sound.
  if (const std::optional<FormId> info = info_for_speaker(topic_info_ids(data, *note.number_b), data, *note.number_a))
    return HolotapeVoice{*note.number_a, *info};
  return {};
}

}  // namespace ziz::game
