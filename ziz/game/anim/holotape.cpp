#include "ziz/game/anim/holotape.hpp"

#include "ziz/game/functions/form_lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

HolotapePlayback holotape_playback(const snap::GameData& data, const snap::NoteData& note) {
  if (note.type == 0) {
    if (note.number_a) return HolotapeSound{*note.number_a};
    return {};
  }
  if (note.type != 3 || !note.number_a || !note.number_b || data.u32_lists_12.empty()) return {};
  const auto topic = data.u32_lists_12.find(*note.number_b);
  if (topic == data.u32_lists_12.end()) return {};
  if (const std::optional<FormId> info = info_for_speaker(topic->second, data, *note.number_a))
    return HolotapeVoice{*note.number_a, *info};
  return {};
}

}  // namespace ziz::game
