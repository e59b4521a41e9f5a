/*
 * Resolves who really speaks through voicing_actor, then reads the voice type from that reference
 * instead of the speaker asked about.
 */
#include "ziz/game/dialogue/voices.hpp"

#include <vector>

#include "ziz/game/data/identity.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

LineVoice npc_voice_type(const Game& game, FormId speaker) {
  const VoicingActor voicing = voicing_actor(game, speaker);
  // An activator without a living actor speaks for itself and is no substitute.
  const bool substitute = voicing.talking_activator && voicing.reference != speaker;
  return LineVoice{voicing.reference, substitute, actor_voice_type(game, voicing.reference)};
}

}  // namespace ziz::game
