#include "ziz/game/extender/projectile_sound/projectile_sound.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/sound_players.hpp"
#include "ziz/game/extender/nvse_jip14/jip14_state.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

using readers::ref_arg;
const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }

enum Projectile : std::size_t {
  GET_DAMAGE, SET_DAMAGE, GET_SPEED_MULT, SET_SPEED_MULT, GET_SOURCE, SET_SOURCE, GET_WEAPON, GET_LIFETIME,
  GET_DISTANCE, GET_IMPACT_REF, GET_IMPACT_MATERIAL,
};

enum Sound : std::size_t {
  IS_SOUND_PLAYING, GET_SOUND_PLAYERS, STOP_SOUND, GET_SOUND_FLAG, SET_SOUND_FLAG, STOP_SOUND_ALT,
  IS_SOUND_PLAYING_FROM_PATH,
};

// True is a number that is not +0 (so -0 counts), a reference or array
// other than 0, or a non-empty text.
bool set_value(Args args) {
  if (args.size() < 3) return false;
  const ScriptValue& v = args[2];
  if (const ScriptValue::Num* n = v.as_num()) return std::bit_cast<std::uint64_t>(n->value) != 0;
  if (const ScriptValue::Ref* r = v.as_ref()) return r->id != 0;
  if (const ScriptValue::Array* a = v.as_array()) return a->id != 0;
  if (const ScriptValue::Str* s = v.as_str()) return !s->text.empty();
  return false;
}

}  // namespace

CommandResult projectile_ref_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                      std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<std::size_t> found = PROJECTILE_REF_NAMES.find(name);
  if (!found) return CommandResult{CommandResult::NotMine{}};
  const auto c = static_cast<Projectile>(*found);
  const auto& projectiles = jip14_state(std::as_const(game)).projectiles;
  const auto live = receiver ? projectiles.find(*receiver) : projectiles.end();
  if (live == projectiles.end())
    return c == GET_SOURCE || c == GET_WEAPON || c == GET_IMPACT_REF ? reference(0) : number(0);
  const JipModuleState* side = game.modules.find<JipModuleState>();
  ProjectileRefState p;
  if (side != nullptr)
    if (auto it = side->projectile_refs.find(*receiver); it != side->projectile_refs.end()) p = it->second;
  const auto store = [&] { jip_state(game).projectile_refs.insert_or_assign(*receiver, p); };
  switch (c) {
    case GET_DAMAGE: return number(p.damage);
    case GET_SPEED_MULT: return number(p.speed_mult);
    case SET_DAMAGE:
    case SET_SPEED_MULT:
      if (const ScriptValue::Num* n = num_arg(args, 0)) {
        (c == SET_DAMAGE ? p.damage : p.speed_mult) = shape::to_f32(n->value);
        store();
      }
      return number(0);
    case GET_SOURCE: return reference(p.source);
    case SET_SOURCE:
      if (const std::optional<FormId> source = ref_arg(args, 0)) {
        p.source = *source;
        store();
      }
      return number(0);
    case GET_WEAPON: return reference(live->second.weapon);
    case GET_LIFETIME: return number(p.lifetime);
    case GET_DISTANCE: return number(p.distance);
    case GET_IMPACT_REF: return reference(p.impact_state == 2 ? 0 : p.impact_ref);
    case GET_IMPACT_MATERIAL:
      return number(p.impact_state != 2 && (p.impact_state & 1) != 0 ? p.impact_material : -1);
  }
  return number(0);
}

CommandResult sound_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                             std::optional<FormId>, std::span<const ScriptValue> args) {
  const std::optional<std::size_t> found = SOUND_COMMAND_NAMES.find(name);
  if (!found) return CommandResult{CommandResult::NotMine{}};
  const std::optional<FormId> sound = ref_arg(args, 0);
  switch (static_cast<Sound>(*found)) {
    case IS_SOUND_PLAYING: {
      if (!sound) return number(0);
      const std::optional<FormId> source = ref_arg(args, 1);
      return number(game.sound_instances.any_playing(*sound, source, game.tick, game.time) ? 1 : 0);
    }
    case GET_SOUND_PLAYERS: {
      if (!sound) return number(0);
      const std::vector<const SoundInstance*> players = game.sound_instances.playing(*sound, game.tick, game.time);
      if (!charge_work(game, players.size())) return number(0);
      std::vector<ScriptValue> sources;
      for (const SoundInstance* player : players) {
        const ScriptValue source = ScriptValue::ref(player->emitter.value_or(0));
        if (sources.empty() || sources.back() != source) sources.push_back(source);
      }
      if (sources.empty()) return number(0);
      return CommandResult{new_array_from_values(game, std::move(sources))};
    }
    case STOP_SOUND:
      if (sound) stop_sound_players(game, *sound, game.tick);
      return number(0);
    case GET_SOUND_FLAG: {
      const BitIndex bit = arg1_bit_index(args);
      if (!sound || !bit.valid) return number(0);
      const std::optional<std::uint32_t> flags = sound_flags(game, *sound);
      return number(flags && ((*flags >> bit.value) & 1) != 0 ? 1 : 0);
    }
    case SET_SOUND_FLAG: {
      const BitIndex bit = arg1_bit_index(args);
      if (sound && bit.valid) (void)set_sound_flag(game, *sound, bit.value, set_value(args));
      return number(0);
    }
    case STOP_SOUND_ALT:
    case IS_SOUND_PLAYING_FROM_PATH: return number(0);
  }
  return number(0);
}

}  // namespace ziz::game
