#include "ziz/sim/world/state.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/uint128.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/state_taking.hpp"

namespace ziz::sim {

namespace {

template <class V>
std::map<FormId, V> without(const std::map<FormId, V>& m, const std::map<FormId, FormId>& gone) {
  std::map<FormId, V> out;
  for (const auto& [k, v] : m)
    if (!gone.contains(k)) out.emplace_hint(out.end(), k, v);
  return out;
}

std::optional<std::string> clock_text(const std::optional<ClockPair>& pair) {
  if (!pair || !std::isfinite(pair->first)) return std::nullopt;
  return plain_decimal(pair->first);
}

}  // namespace

std::string plain_decimal(double x) {
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  ShortestDecimal d = shortest_decimal(x);
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= 0) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.exponent), '0');
  } else if (-d.exponent < n) {
    out.append(d.digits, 0, static_cast<std::size_t>(n + d.exponent));
    out.push_back('.');
    out.append(d.digits, static_cast<std::size_t>(n + d.exponent));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exponent - n), '0');
    out += d.digits;
  }
  return out;
}

Result<void> check_sim_state(const SimState& state) {
  if (state.format != SIM_STATE_FORMAT) return fail("unsupported snapshot format {}", state.format);
  if (!parse_uint128(state.rng_word_pos)) return fail("bad rng_word_pos {}", state.rng_word_pos);
  return {};
}

namespace {

// Everything but the reference states, given the created references gone
// (deleted ones, with their bases) and whether a reference is still held.
template <class Held>
void state_but_refs(SimState& s, const World& w, const std::map<FormId, FormId>& gone, const Held& held) {
  s.clock_hour = clock_text(w.clock_hour);
  s.clock_days_passed = clock_text(w.clock_days_passed);
  s.config = w.config;
  s.rng_word_pos = to_decimal(w.rng.word_pos());
  s.next_dynamic = w.next_dynamic;
  s.globals = w.globals;
  s.detached_cells = w.detached_cells;
  s.quest_objects = w.quest_objects;
  s.leveled_added = w.leveled_added;
  s.zone_levels = w.zone_levels;
  s.zone_respawns = w.zone_respawns;
  s.ref_levels = without(w.ref_levels, gone);
  s.death_items = without(w.death_items, gone);
  for (const auto& [k, v] : w.created_inventory_sources)
    if (held(k) && !gone.contains(k)) s.created_inventory_sources.emplace(k, v);
  s.power_armor_training = w.power_armor_training;
  s.carry_bonus = w.carry_bonus;
  s.weight_rules = w.weight_rules;
  s.default_open = without(w.default_open, gone);
}

}  // namespace

SimState snapshot_world_but_refs(const World& w) {
  SimState s;
  std::map<FormId, FormId> gone = w.deleted_created;
  for (auto it = w.live_ids.lower_bound(DYNAMIC_FIRST); it != w.live_ids.end(); ++it)
    if (const RefState* r = w.live_ref(*it); r != nullptr && r->deleted) gone[*it] = r->base;
  state_but_refs(s, w, gone, [&w](FormId id) { return w.is_live(id); });
  s.deleted_created = std::move(gone);
  return s;
}

bool kept_in_save(FormId id, const RefState& r) { return !(id >= DYNAMIC_FIRST && r.deleted); }

SimState take_snapshot_world(World& w) {
  SimState s;
  std::map<FormId, FormId> gone = w.deleted_created;
  // The world keeps no live state past the taking, so its ids and the cell
  // index, with the changes it queued since its last query, go first: the
  // saved states' list made next takes their memory instead of fresh pages.
  // The ids are not put in order for it: the walk over the pool that leaves
  // the deleted created references out finds them.
  w.live_ids.clear();
  w.cell_index->index = CellIndex{};
  // The saved states are the live pool itself, taken whole once the states
  // left out are gone: none of them moves.
  const auto keep = [&gone](FormId id, const RefState& r) {
    if (kept_in_save(id, r)) return true;
    gone.insert_or_assign(id, r.base);
    return false;
  };
  w.live_refs.hand_over(keep, [&s](RefPool& pool, std::vector<SavedRefs::Placed>& placed) {
    s.refs.adopt(pool, placed);
  });
  state_but_refs(s, w, gone, [&s](FormId id) { return s.refs.contains(id); });
  s.deleted_created = std::move(gone);
  return s;
}

}  // namespace ziz::sim
