#include <algorithm>
#include <atomic>
#include <cmath>

#include "ziz/base/number_text.hpp"
#include "ziz/base/uint128.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

namespace {

std::atomic<std::uint64_t> WORLDS_MADE{0};

bool is_actor_signature(const std::optional<snap::Signature>& s) {
  static constexpr snap::Signature ACTORS[] = {
      {'N', 'P', 'C', '_'}, {'C', 'R', 'E', 'A'}, {'L', 'V', 'L', 'N'}, {'L', 'V', 'L', 'C'}};
  if (!s) return false;
  for (const auto& a : ACTORS)
    if (*s == a) return true;
  return false;
}

std::optional<double> read_double(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_f64(*text);
}

}  // namespace

World new_world(const snap::SimData& sim, const snap::WorldData& world, SimConfig config) {
  World w;
  const std::uint64_t stamp = WORLDS_MADE.fetch_add(1) << 32;
  w.instance_stamp = stamp;
  w.change_stamp = stamp;
  w.journal_reset_stamp = stamp;
  w.lock_changes = stamp;
  w.sim = &sim;
  w.world_data = &world;
  w.game_hour_id = global_by_name(sim, "GameHour");
  w.days_passed_id = global_by_name(sim, "GameDaysPassed");
  w.rng = ChaCha8::from_seed(config.seed);
  w.config = config;
  return w;
}

namespace {

// The world's live pool is the state's pool of reference states, taken whole.
Result<World> build_from(const snap::SimData& sim, const snap::WorldData& world, SimState& state) {
  ZIZ_TRY(check_sim_state(state));
  auto pos = parse_uint128(state.rng_word_pos);
  if (!pos) return fail("bad rng_word_pos {}", state.rng_word_pos);
  World w = new_world(sim, world, state.config);
  w.rng.set_word_pos(*pos);
  w.next_dynamic = state.next_dynamic;
  w.live_ids.assign(state.refs.ids());
  state.refs.hand_over([&w](RefPool& pool, std::span<const SavedRefs::Placed> placed) { w.live_refs.adopt(pool, placed); });
  for (auto it = w.live_ids.lower_bound(DYNAMIC_FIRST); it != w.live_ids.end(); ++it)
    if (!is_actor_signature(form_signature(sim, w.live_refs.find(*it)->second.base)))
      w.dynamic_object_refs.insert(*it);
  w.globals = state.globals;

  if (auto clock = clock_globals(w)) {
    if (auto v = read_double(state.clock_hour);
        v && std::isfinite(*v) && *v < 24.0 &&
        std::min(narrow_to_f32(*v), 23.999998f) == clock->hour)
      w.clock_hour = ClockPair{*v, clock->hour};
    if (auto v = read_double(state.clock_days_passed);
        v && std::isfinite(*v) && narrow_to_f32(*v) == clock->days_passed)
      w.clock_days_passed = ClockPair{*v, clock->days_passed};
  }

  w.detached_cells = state.detached_cells;
  w.quest_objects = state.quest_objects;
  w.leveled_added = state.leveled_added;
  w.zone_levels = state.zone_levels;
  w.zone_respawns = state.zone_respawns;
  w.ref_levels = state.ref_levels;
  w.death_items = state.death_items;
  w.deleted_created = state.deleted_created;
  w.created_inventory_sources = state.created_inventory_sources;
  w.power_armor_training = state.power_armor_training;
  w.carry_bonus = state.carry_bonus;
  w.weight_rules = state.weight_rules;
  w.default_open = state.default_open;

  for (auto it = w.live_ids.lower_bound(DYNAMIC_FIRST); it != w.live_ids.end(); ++it) {
    RefState& r = w.live_refs.find(*it)->second;
    if (r.rare->made_at || r.deleted || !is_actor_signature(form_signature(sim, r.base))) continue;
    r.rare.edit().made_at = MadeAt{r.cell, r.pos};
  }
  return w;
}

}  // namespace

// The state's checks run on the whole state, before any is taken; past
// them nothing fails, so a failed build leaves the state whole.
Result<World> build_world_taking_refs(const snap::SimData& sim, const snap::WorldData& world, SimState& state) {
  return build_from(sim, world, state);
}

std::size_t made_refs_held(const World& w) { return w.live_ids.dynamic_size() + w.deleted_created.size(); }

SimResult<FormId> take_dynamic_id(World& w) {
  if (made_refs_held(w) >= MADE_REFS_LIMIT) return std::unexpected(SimError::dynamic_id_taken(w.next_dynamic));
  // A saved counter below the range or below a live id is kept as it was
  // saved; ids in use are passed over instead of handed out again.
  std::uint64_t id = std::max<std::uint64_t>(w.next_dynamic, DYNAMIC_FIRST);
  auto live = w.live_ids.lower_bound(static_cast<FormId>(id));
  while (id <= 0xFFFFFFFFull) {
    const auto f = static_cast<FormId>(id);
    while (live != w.live_ids.end() && *live < f) ++live;
    bool taken = (live != w.live_ids.end() && *live == f) || w.deleted_created.contains(f);
    if (!taken) break;
    ++id;
  }
  if (id > 0xFFFFFFFFull) {
    // The counter stops at the end of the range rather than wrapping to 0.
    return std::unexpected(SimError::dynamic_id_taken(w.next_dynamic));
  }
  const auto f = static_cast<FormId>(id);
  // At the last id the counter stays put: once that id is live it is passed over.
  w.next_dynamic = f == 0xFFFFFFFFu ? f : f + 1;
  return f;
}

bool dynamic_ids_left(const World& w, std::uint64_t count) {
  if (count > MADE_REFS_LIMIT - std::min<std::size_t>(made_refs_held(w), MADE_REFS_LIMIT)) return false;
  std::uint64_t id = std::max<std::uint64_t>(w.next_dynamic, DYNAMIC_FIRST);
  // Far from the end of the range the ids in use cannot fill what is left;
  // near it, the free ids are counted as `take_dynamic_id` would find them.
  if (0x100000000ull - id >= count + w.live_ids.size() + w.deleted_created.size()) return true;
  std::uint64_t free = 0;
  auto live = w.live_ids.lower_bound(static_cast<FormId>(id));
  for (; id <= 0xFFFFFFFFull && free < count; ++id) {
    const auto f = static_cast<FormId>(id);
    while (live != w.live_ids.end() && *live < f) ++live;
    if ((live == w.live_ids.end() || *live != f) && !w.deleted_created.contains(f)) ++free;
  }
  return free >= count;
}

void register_dynamic_object(World& w, FormId id, FormId base) {
  if (id < DYNAMIC_FIRST) return;
  if (is_actor_signature(form_signature(*w.sim, base))) return;
  w.dynamic_object_changes += 1;
  w.dynamic_object_refs.insert(id);
}

}  // namespace ziz::sim
