#pragma once
// Casino and challenge records as the game sees them: a script's edited
// copy first, else the game data's CSNO or CHAL record.

#include <cstdint>
#include <optional>

#include "ziz/snap/gamedata/leveled.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// None when the id is no casino of the game data.
std::optional<snap::CasinoData> casino_record(const Game& game, FormId casino);
// The edited copy, made from the game data's record on the first edit;
// none for a casino the game data lacks.
snap::CasinoData* casino_record_mut(Game& game, FormId casino);

const snap::ChallengeData* challenge_record(const Game& game, FormId challenge);
snap::ChallengeData* challenge_record_mut(Game& game, FormId challenge);
// The progress at which a challenge completes; a threshold of 0 counts as 1.
std::uint32_t challenge_threshold(const snap::ChallengeData& challenge);

}  // namespace ziz::game
