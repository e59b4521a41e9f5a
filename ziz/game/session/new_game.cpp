#include "ziz/game/session/new_game.hpp"

#include "ziz/game/anim/knvse_ini.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/formats/tweaks.hpp"
#include "ziz/game/menus/jip_ccc.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Placed leveled or templated actors get their effective base from the
// game data before the world first copies them.
void settle_placed_actor_bases(const snap::GameData& data, sim::World& world, const sim::PlacedActors& actors) {
  std::map<FormId, FormId> bases;
  for (const auto& [id, placed_base] : actors) {
    // A plain actor base without a traits template is its own effective base
    // at every level, and a base that is neither an actor base nor a list has
    // none; the level is worked out only for what may take a list.
    if (auto it = data.actor_bases.find(placed_base); it != data.actor_bases.end()) {
      if (!(it->second.template_id && it->second.template_traits)) continue;
    } else if (!data.leveled_lists.contains(placed_base)) {
      continue;
    }
    const sim::RefLevel level = sim::ref_level_now(world, id);
    const std::optional<FormId> base = placed_actor_base(data, placed_base, id, level.level, level.all_levels);
    if (base && *base != placed_base) bases.emplace(id, *base);
  }
  world.placed_actor_bases = std::move(bases);
}

// The flags of the starting weather's DATA, or 1 (pleasant) when the record
// gives none.
std::uint8_t weather_flags(const snap::GameData& data) {
  const esm::Value* flags = record_value(data, START_WEATHER, "DATA", "flags");
  if (flags != nullptr) {
    if (flags->is_number_unsigned()) return static_cast<std::uint8_t>(flags->get<std::uint64_t>() & 0xFF);
    if (flags->is_number_integer() && flags->get<std::int64_t>() >= 0)
      return static_cast<std::uint8_t>(flags->get<std::int64_t>() & 0xFF);
  }
  return 1;
}

}  // namespace

Game new_game(const snap::GameData& data, sim::World world, const GameConfig& config,
              const sim::PlacedActors* placed_actors) {
  (void)creation_instant();

  sim::PlacedActors found;
  settle_placed_actor_bases(data, world, sim::placed_actors_of(*world.world_data, placed_actors, found));
  (void)set_jip_ccc_mod_index(data.plugin_names, world);
  TweaksSettings tweaks;
  const TweaksIni tweaks_ini = read_tweaks_ini_values();
  apply_tweaks_settings(tweaks_ini, tweaks);
  if (const GameSettingOverrides overrides = read_tweaks_game_settings(); !overrides.empty())
    apply_tweaks_game_settings(world, overrides);
  KnvseIni knvse = read_knvse_ini();

  Game game(data, std::move(world), config);
  game.tweaks = tweaks;
  game.tweaks_emulation = tweaks_ini.empty() ? 0 : 1;  // the plugin's INI files were found
  game.knvse_settings = std::move(knvse);
  game.anim_rng = ChaCha8::from_seed(config.seed ^ ANIM_RNG_SEED_XOR);
  game.rng = ChaCha8::from_seed(config.seed ^ RNG_SEED_XOR);

  if (auto it = data.plugin_records.records.find(START_WEATHER);
      it != data.plugin_records.records.end() && it->second.raw.header.signature == esm::make_signature("WTHR")) {
    const std::uint8_t flags = weather_flags(data);
    game.weather_shown = START_WEATHER;
    game.weather_percent = 1.0f;
    game.weather_class = flags;
    game.raining = (flags & 0x4) != 0;
  }
  return game;
}

}  // namespace ziz::game
