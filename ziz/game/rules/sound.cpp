/*
 * Turns each sound request into game records: an event, a numbered instance and up to two capped
 * lists. The number is written into the request before the request is copied to the recent list,
 * so that copy carries it too. Whether a reference broadcasts is a separate query that changes
 * nothing.
 */
#include "ziz/game/rules/sound.hpp"

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {
constexpr std::size_t SOUND_LIST_LIMIT = 256;
constexpr std::uint32_t BROADCASTS = 0x40000000;
}  // namespace

void play_sound_event(Game& game, SoundRequest& request) {
  record_event(game, event::SoundPlayed{request.emitter, request.sound, static_cast<std::uint8_t>(request.flag ? 1 : 0)});
  // Filled only while the list exists. When full it refuses new sounds, whereas recent_sounds
  // below drops its oldest.
  if (game.heard_sounds && request.emitter && *request.emitter != PLAYER_REF &&
      game.heard_sounds->size() < SOUND_LIST_LIMIT)
    game.heard_sounds->emplace_back(request.sound, *request.emitter);
  game.sound_instance_counter += 1;
  game.sound_instances.push_back(SoundInstance{.emitter = request.emitter,
                                               .stamp = game.tick,
                                               .instance = game.sound_instance_counter,
                                               .sound = request.sound});
  request.instance = game.sound_instance_counter;
  if (game.recent_sounds.size() >= SOUND_LIST_LIMIT) game.recent_sounds.erase(game.recent_sounds.begin());
  game.recent_sounds.push_back(request);
}

bool broadcast_state(const Game& game, FormId reference) {
  // A stored false counts as an answer too; only an entry without a setting falls through to the
  // base.
  if (const ActorEntry* e = actor_entry(game, reference); e != nullptr && e->broadcast) return *e->broadcast;
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return false;
  // The base's flags as SetFlagsHigh left them, else its record's.
  return (form_flags(game, *base) & BROADCASTS) != 0;
}

}  // namespace ziz::game
