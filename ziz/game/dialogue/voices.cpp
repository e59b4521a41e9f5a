#include "ziz/game/dialogue/voices.hpp"

#include <vector>

#include "ziz/game/data/identity.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::game {

namespace {

// The default objects that voice the player: male, male child, female,
// female child.
constexpr std::size_t PLAYER_VOICE_MALE = 14, PLAYER_VOICE_MALE_CHILD = 15;
constexpr std::size_t PLAYER_VOICE_FEMALE = 16, PLAYER_VOICE_FEMALE_CHILD = 17;

}  // namespace

std::optional<FormId> player_voice_type(const Game& game) {
  const bool female = actor_is_female(game, PLAYER_REF);
  const auto entry = [&](std::size_t slot) { return snap::default_object(game.data.default_objects, slot); };
  // A child speaks with the child voice when the game has one, else as an adult.
  if (actor_is_child(game, PLAYER_REF))
    if (const std::optional<FormId> child = entry(female ? PLAYER_VOICE_FEMALE_CHILD : PLAYER_VOICE_MALE_CHILD))
      return child;
  return entry(female ? PLAYER_VOICE_FEMALE : PLAYER_VOICE_MALE);
}

LineVoice npc_voice_type(const Game& game, FormId speaker) {
  const VoicingActor voicing = voicing_actor(game, speaker);
  const bool substitute = voicing.talking_activator && voicing.reference != speaker;
  return LineVoice{voicing.reference, substitute, actor_voice_type(game, voicing.reference)};
}

}  // namespace ziz::game
