#pragma once
// What playing a note (holotape) means: its sound, a dialogue info of its
// topic that its speaker says, or nothing.

#include <cstdint>
#include <variant>

#include "ziz/snap/gamedata/messages.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

using FormId = std::uint32_t;

struct HolotapeVoice {
  FormId speaker = 0;
  FormId info = 0;
  friend bool operator==(const HolotapeVoice&, const HolotapeVoice&) = default;
};
struct HolotapeSound {
  FormId sound = 0;
  friend bool operator==(const HolotapeSound&, const HolotapeSound&) = default;
};
using HolotapePlayback = std::variant<std::monostate, HolotapeVoice, HolotapeSound>;

// Sound notes (type 0) play their sound; voice notes (type 3) the first
// info of their topic for their speaker; every other note nothing.
HolotapePlayback holotape_playback(const snap::GameData& data, const snap::NoteData& note);

}  // namespace ziz::game
