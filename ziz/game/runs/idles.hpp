#pragma once
// Requests to play an idle on a reference, as the game keeps them: an idle
// (an IDLE record) is accepted when it names an animation file, and the
// accepted ones (the latest 64) wait in `Game::pending_idles`.

#include <cstdint>
#include <optional>
#include <string>

#include "ziz/game/state/pending_idles.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The idle as the game data holds it: `animation_file` is its MODL path.
using IdleRecord = snap::IdleData;

// The idle's record, a clone read as the idle it was cloned from; null when
// the game data has no such idle.
const IdleRecord* idle_record(const Game& game, FormId idle);

// The MODL path: a text a script stored for the idle wins over the record's.
std::optional<std::string> idle_model_path(const Game& game, FormId idle);

// Whether the MODL path, trimmed, ends in ".kf" in any case.
bool idle_has_animation_file(const Game& game, FormId idle);

// Accepts the request when the id is an idle that names an animation file:
// it is then appended to the pending idles. Both outcomes are reported.
bool request_idle(Game& game, FormId actor, FormId idle, std::uint8_t kind, std::uint8_t mode);

}  // namespace ziz::game
