// The reference stage's first and last passes: form flags and places of
// placed references and actors, and of placed grenades and projectiles; the
// player's place record; the order of the stage's passes.

#include <algorithm>
#include <cmath>

#include "ziz/base/result.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/references.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

namespace key {
constexpr std::string_view REFERENCE = "reference";
constexpr std::string_view REFERENCES = "references";
constexpr std::string_view PLACE = "reference_place";
constexpr std::string_view PLACES = "reference_places";
constexpr std::string_view ACTOR_DEAD = "actor_dead";
constexpr std::string_view PGRE = "pgre";
constexpr std::string_view PGRE_FLAGS = "pgre_flags";
constexpr std::string_view PGRE_PLACE = "pgre_place";
constexpr std::string_view PGRE_PLACES = "pgre_places";
}  // namespace key

constexpr std::string_view UNMAPPED_LAYOUT = "change flags of unmapped layout";

constexpr std::uint32_t FORM_DISABLED = 0x800, FORM_DELETED = 0x20, FORM_TALKED = 0x40, FORM_DEAD = 0x10000;
constexpr float DEGREES = 57.29578f;

bool finite(const std::array<float, 3>& v) { return std::ranges::all_of(v, [](float x) { return std::isfinite(x); }); }

// A placed reference: its load-order id and its record in "game.snap".
struct Placed {
  FormId id = 0;
  const snap::PlacedRef* record = nullptr;
};

// The placed reference, or none after leaving it out.
std::optional<Placed> placed(Conversion& c, std::string_view category, std::uint32_t id) {
  auto ref = c.resolve(category, id);
  if (!ref) return std::nullopt;
  const snap::PlacedRef* record = c.placed_ref(*ref);
  if (record == nullptr) {
    c.leave_out(category, REASON_NOT_PLACED);
    return std::nullopt;
  }
  return Placed{*ref, record};
}

void set_flags(Conversion& c, FormId ref, std::uint32_t flags) {
  ziz::ignore(sim::set_enabled(c.game.sim, ref, (flags & FORM_DISABLED) == 0),
              "a reference the world does not hold keeps no flags; the save's other records still convert");
  ziz::ignore(sim::set_deleted(c.game.sim, ref, (flags & FORM_DELETED) != 0),
              "a reference the world does not hold keeps no flags; the save's other records still convert");
}

// A reference's live state, when it has or can take one, put at a saved
// place.
bool put_at(const sim::SimResult<sim::RefState*>& s, FormId cell, const save::RefPlace& place) {
  if (!s) return false;
  (*s)->cell = cell;
  (*s)->pos = place.position;
  (*s)->rot = place.rotation;
  return true;
}

bool move_to(Conversion& c, const Placed& ref, FormId cell, const save::RefPlace& place) {
  return put_at(sim::ref_mut_placed(c.game.sim, ref.id, *ref.record), cell, place);
}

}  // namespace

save::HeaderPlace player_place_record(const snap::WorldData& world, std::optional<std::uint32_t> location_ref,
                                      const save::ModIndexMap& mods, FormId cell, const std::array<float, 3>& pos,
                                      float rot_x, float rot_z) {
  save::HeaderPlace p;
  if (auto ws = sim::cell_worldspace(world, cell)) {
    p.found = 1;
    p.worldspace = *ws;
    p.interior = 0;
  } else {
    p.interior = 1;
    if (auto mapped = resolve_save_form(mods, location_ref)) {
      p.found = 1;
      p.worldspace = *mapped;
    }
  }
  p.cell = cell;
  p.pos = pos;
  p.heading_deg = rot_z * DEGREES;
  p.pitch_deg = rot_x * DEGREES;
  return p;
}

namespace {

// The counts that nearly every placement makes, kept from one to the next.
struct PlacementTallies {
  explicit PlacementTallies(Conversion& c)
      : references(c.converted_counts, key::REFERENCES), places(c.converted_counts, key::PLACES) {}
  KeyTally references;
  KeyTally places;
};

// What the look-ahead found for a placement, for its visit: its placed
// record, and its live state's hash in the index, whose slot it brought in.
struct LookedAhead {
  std::uint32_t saved = 0;  // the saved form id it was told
  bool mapped = false;      // the id maps into the load order
  const snap::PlacedRef* record = nullptr;
  sim::LiveRefs::Home home;
};

// The placements the look-ahead was told and that are not yet visited, in
// order. A visit whose placement is not at the front (more told ahead than
// are kept) finds its reference itself.
class LookAheads {
 public:
  explicit LookAheads(Conversion& c) : c_(c), near_(c.placed_near) {}

  void tell(std::uint32_t saved) {
    LookedAhead& a = kept_[told_++ % KEPT];
    a.saved = saved;
    a.record = nullptr;
    const auto ref = resolve_save_form(c_.mods, saved);
    a.mapped = ref.has_value();
    if (!a.mapped) return;
    const sim::LiveRefs& live = c_.game.sim.live_refs;
    a.home = live.home_of(*ref);
    live.prefetch(a.home);
    a.record = c_.placed_ref(*ref, near_);
  }
  // What was found for the placement visited next, or none; every visit
  // takes one, a placement that does not read too.
  const LookedAhead* visit(std::optional<std::uint32_t> saved) {
    const std::size_t at = visited_++;
    if (at >= told_ || told_ - at > KEPT) return nullptr;
    const LookedAhead& a = kept_[at % KEPT];
    return saved && a.saved == *saved ? &a : nullptr;
  }
  // The later passes' searches start where these ended.
  ~LookAheads() { c_.placed_near = near_; }
  LookAheads(const LookAheads&) = delete;
  LookAheads& operator=(const LookAheads&) = delete;

 private:
  static constexpr std::size_t KEPT = 16;
  // A visit finds its placement kept only if all those told since still fit.
  static_assert(KEPT > save::REF_PLACEMENT_AHEAD);
  Conversion& c_;
  std::size_t near_;
  std::array<LookedAhead, KEPT> kept_{};
  std::size_t told_ = 0;
  std::size_t visited_ = 0;
};

void take_placement(Conversion& c, PlacementTallies& tallies, const Result<save::RefPlacement>& entry,
                    const LookedAhead* ahead) {
  if (!entry) {
    c.leave_out(key::REFERENCE, UNMAPPED_LAYOUT);
    return;
  }
  const save::RefPlacement& r = *entry;
  std::optional<Placed> ref;
  if (ahead == nullptr || !ahead->mapped) {
    ref = placed(c, key::REFERENCE, r.form_id);  // an id that does not map is left out for its reason
  } else if (ahead->record == nullptr) {
    c.leave_out(key::REFERENCE, REASON_NOT_PLACED);
  } else {
    ref = Placed{ahead->home.id, ahead->record};
  }
  if (!ref) return;
  if (r.form_flags) {
    set_flags(c, ref->id, *r.form_flags);
    if (r.change_type != 0) {
      if (*r.form_flags & FORM_TALKED) actor_entry_mut(c.game, ref->id).talked_to_pc = true;
      if (*r.form_flags & FORM_DEAD) {
        actor_entry_mut(c.game, ref->id).dead = true;
        c.count(key::ACTOR_DEAD);
      }
    }
    tallies.references.add();
  }
  if (!r.place) return;
  if (!finite(r.place->position) || !finite(r.place->rotation)) {
    c.leave_out(key::PLACE, REASON_NON_FINITE_TRANSFORM);
    return;
  }
  auto where = c.resolve(key::PLACE, r.place->cell);
  if (!where) return;
  auto cell = c.place_cell(*where, r.place->position[0], r.place->position[1]);
  if (!cell) {
    c.leave_out(key::PLACE, REASON_NO_CELL);
    return;
  }
  const bool moved = ahead != nullptr
                         ? put_at(sim::ref_mut_placed(c.game.sim, ahead->home, *ref->record), *cell, *r.place)
                         : move_to(c, *ref, *cell, *r.place);
  if (moved) tallies.places.add();
}

}  // namespace

void convert_reference_places(Conversion& c) {
  // Each reference's live state is looked up, mostly to find none yet, and
  // its placed record searched for: the index's slot and the record, cache
  // misses, come in while the references before it are placed, rather than
  // just before they are wanted.
  PlacementTallies tallies(c);
  LookAheads ahead(c);
  save::for_each_ref_placement(
      c.save, [&](std::uint32_t form_id) { ahead.tell(form_id); },
      [&](const Result<save::RefPlacement>& entry) {
        take_placement(c, tallies, entry, ahead.visit(entry ? std::optional(entry->form_id) : std::nullopt));
      });
}

void convert_grenades(Conversion& c) {
  for (const auto& entry : save::read_pgre_changes(c.save)) {
    if (!entry) {
      c.leave_out(key::PGRE, UNMAPPED_LAYOUT);
      continue;
    }
    const save::PgreChange& g = *entry;
    auto ref = placed(c, key::PGRE, g.form_id);
    if (!ref) continue;
    bool wrote = false;
    if (g.form_flags) {
      set_flags(c, ref->id, *g.form_flags);
      c.count(key::PGRE_FLAGS);
      wrote = true;
    }
    if (const auto& place = g.move.place) {
      if (!finite(place->position) || !finite(place->rotation)) {
        c.leave_out(key::PGRE_PLACE, REASON_NON_FINITE_TRANSFORM);
      } else if (auto where = resolve_save_form(c.mods, place->cell)) {
        if (auto cell = c.place_cell(*where, place->position[0], place->position[1]);
            cell && move_to(c, *ref, *cell, *place)) {
          c.count(key::PGRE_PLACES);
          wrote = true;
        }
      }
    }
    if (wrote) c.handled.pgre.insert(g.form_id);
  }
}

void convert_references(Conversion& c) {
  // Every reference change form may give its reference a live state: room
  // for them all at once, and for their ids among the live and the changed
  // ones, rather than the index rebuilt and the lists doubled as they fill.
  std::size_t changed_refs = 0;
  for (const save::ChangeForm& cf : c.save.change_forms) changed_refs += cf.change_type <= 2 ? 1 : 0;
  c.game.sim.live_refs.reserve(c.game.sim.live_refs.size() + changed_refs);
  c.game.sim.live_ids.reserve(changed_refs);
  c.game.sim.changed_ids.reserve(changed_refs);
  std::vector<std::pair<FormId, std::uint32_t>> ash_piles;
  convert_reference_places(c);
  convert_containers(c);
  convert_placed_actors(c, ash_piles);
  convert_reference_extras(c);
  convert_map_markers(c);
  convert_created_actors(c, ash_piles);
  convert_ash_piles(c, ash_piles);
  convert_grenades(c);
}

}  // namespace ziz::game
