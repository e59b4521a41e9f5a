#include "ziz/game/data/casinos.hpp"

#include <algorithm>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Copies the game data's record of `source` (the form itself, or the form
// a clone was made of) into the edits of `id` on first use.
template <typename Record, typename Edits, typename Table>
Record* record_mut(Edits& edits, const Table& table, FormId id, FormId source) {
  if (auto it = edits.find(id); it != edits.end()) return &it->second;
  auto it = table.find(source);
  if (it == table.end()) return nullptr;
  return &edits.emplace(id, it->second).first->second;
}

}  // namespace

std::optional<snap::CasinoData> casino_record(const Game& game, FormId casino) {
  if (auto it = game.casino_edits.find(casino); it != game.casino_edits.end()) return it->second;
  // A clone TempCloneForm made reads the record of the casino it was made of.
  auto it = game.data.casinos.find(clone_source(game, casino));
  if (it == game.data.casinos.end()) return std::nullopt;
  return it->second;
}

snap::CasinoData* casino_record_mut(Game& game, FormId casino) {
  return record_mut<snap::CasinoData>(game.casino_edits, game.data.casinos, casino, clone_source(game, casino));
}

const snap::ChallengeData* challenge_record(const Game& game, FormId challenge) {
  if (auto it = game.challenge_edits.find(challenge); it != game.challenge_edits.end()) return &it->second;
  auto it = game.data.challenges.find(challenge);
  return it == game.data.challenges.end() ? nullptr : &it->second;
}

std::uint32_t challenge_threshold(const snap::ChallengeData& challenge) {
  return std::max<std::uint32_t>(challenge.threshold, 1);
}

snap::ChallengeData* challenge_record_mut(Game& game, FormId challenge) {
  return record_mut<snap::ChallengeData>(game.challenge_edits, game.data.challenges, challenge, challenge);
}

}  // namespace ziz::game
