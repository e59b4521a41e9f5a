/*
 * Creates references during play. Every path takes a dynamic id, books it in the world's change
 * and live sets, stores the state and then registers the dynamic object. `place_scene_copy` goes
 * through `place_at` and swaps the base for the alias afterwards, while `drop_stacks` makes its
 * own reference for each stack. In `place_at` whatever can fail comes before the booking, so a
 * failed placement may use up an id but leaves no live reference.
 */
#include "ziz/sim/world/placing.hpp"

#include <cmath>

#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

constexpr float QUARTER_PI = 0.7853982f;
constexpr float DROP_DISTANCE = 50.0f;
constexpr float DROP_HEIGHT = 30.0f;
constexpr float SPREAD_HEIGHT = 85.0f;
constexpr float OBSTACLE_RADIUS = 20.0f;
constexpr int SPREAD_CANDIDATES = 24;

// Compares as many characters as the form's signature holds, so each wanted string must be at
// least that long. A form without a signature matches nothing.
bool has_signature(const World& w, FormId base, std::initializer_list<const char*> sigs) {
  auto s = form_signature(*w.sim, base);
  if (!s) return false;
  for (const char* want : sigs)
    if (std::equal(s->begin(), s->end(), want)) return true;
  return false;
}

// Books a new live id: stamp, journal, changed and live sets, cell index.
// Its state, made next, is marked as in the changed set.
void announce_new_ref(World& w, FormId id) {
  w.change_stamp += 1;
  journal_change(w, id, w.change_stamp);
  w.changed_ids.insert(id);
  w.live_ids.insert(id);
  note_ref_changed(w, id);
}

// Only dynamic ids are looked at, and height is ignored. References without a cell match each
// other, and a point exactly OBSTACLE_RADIUS away is free.
bool blocked(const World& w, const std::optional<FormId>& cell, float x, float y) {
  for (auto it = w.live_ids.lower_bound(DYNAMIC_FIRST); it != w.live_ids.end(); ++it) {
    const RefState* s = w.live_ref(*it);
    if (s == nullptr || s->cell != cell || !s->enabled || s->deleted) continue;
    if (std::hypot(s->pos[0] - x, s->pos[1] - y) < OBSTACLE_RADIUS) return true;
  }
  return false;
}

}  // namespace

SimResult<FormId> place_at(World& w, FormId base, std::optional<FormId> cell, Vec3 pos, Vec3 rot,
                           std::int32_t count) {
  // Only a base form is placed: a global, a quest or a form that the sim
  // data lists without its base record is none.
  if (base_record(*w.sim, base) == nullptr) return std::unexpected(SimError::unknown_base(base));
  const FormId id = ZIZ_TRY(take_dynamic_id(w));

  // Contents are rolled before anything is booked, so an error here leaves no id in the live set
  // without a state.
  std::optional<Inventory> inventory = ZIZ_TRY(container_contents(w, base, w.player_level()));
  bool outfitted = false;
  if (inventory) {
    if (auto outfit = choose_outfit(w, base, *inventory)) {
      for (FormId item : *outfit) equip_one_unit(*inventory, item, {});
      outfitted = true;
    }
  }
  announce_new_ref(w, id);
  RefState s;
  s.base = base;
  s.cell = cell;
  s.pos = pos;
  s.rot = rot;
  s.rare.edit().made_at = MadeAt{cell, pos};
  s.rare.edit().made_rot = rot;
  // Zero and negative counts are stored as 1: -4 becomes 1, 40 stays 40.
  s.count = count >= 2 ? count : 1;
  s.inventory = std::move(inventory);
  s.outfitted = outfitted;
  // The id was free: the allocator passes over every live one.
  w.live_refs.mark(w.live_refs.insert_or_assign(id, std::move(s)).first);
  register_dynamic_object(w, id, base);
  return id;
}

SimResult<FormId> place_scene_copy(World& w, FormId alias, SceneSource source,
                                   std::optional<FormId> cell, Vec3 pos, Vec3 rot,
                                   std::int32_t count) {
  // The source needs a base record and one of three signatures, and the alias must not be a form
  // itself. The error names the alias in each case.
  if (!has_signature(w, source.base, {"STAT", "MSTT", "PROJ"}) || base_record(*w.sim, source.base) == nullptr ||
      form_signature(*w.sim, alias).has_value())
    return std::unexpected(SimError::unsupported_scene_base(alias));
  if (auto it = w.scene_copies.find(alias); it != w.scene_copies.end() && it->second != source)
    return std::unexpected(SimError::unsupported_scene_base(alias));
  // Placed under the real base, because `place_at` would refuse the alias, which has no base
  // record.
  const FormId id = ZIZ_TRY(place_at(w, source.base, cell, pos, rot, count));
  // `place_at` inserted the reference under `id`.
  if (auto it = w.live_refs.find(id); it != w.live_refs.end()) it->second.base = alias;
  // Recorded only after the placement succeeded, so a failure binds no alias.
  w.scene_copies.insert_or_assign(alias, std::move(source));
  return id;
}

SimResult<std::vector<FormId>> drop_stacks(World& w, FormId dropper, FormId item, ItemStacks stacks,
                                           bool spread) {
  const RefState* src = ZIZ_TRY(ref_mut(w, dropper));
  // Copied out before the loop inserts into `live_refs`, so nothing below relies on `src` staying
  // valid.
  const float x = src->pos[0], y = src->pos[1], z = src->pos[2];
  const float heading = src->rot[2];
  const std::optional<FormId> cell = src->cell;
  // Heading 0 faces +y and grows towards +x, hence sine for x and cosine for y.
  const float default_x = x + std::sin(heading) * DROP_DISTANCE;
  const float default_y = y + std::cos(heading) * DROP_DISTANCE;

  std::vector<FormId> out;
  out.reserve(stacks.size());
  for (ItemStack& stack : stacks) {
    float px = default_x, py = default_y, pz = z + DROP_HEIGHT;
    if (spread) {
      pz = z + SPREAD_HEIGHT;
      // Three rings of eight directions, straight ahead first, then to either side.
      for (int k = 0; k < SPREAD_CANDIDATES; ++k) {
        // For k = 0 to 7 the offsets are 0, +1, -1, +2, -2, +3, -3 and +4 eighths of a turn. The
        // integer division k / 8 then gives rings at 50, 80 and 110.
        const int s = (k / 2) % 4;
        const float offset = static_cast<float>(k % 2 == 1 ? s + 1 : -s) * QUARTER_PI;
        const float distance = DROP_DISTANCE + 30.0f * static_cast<float>(k / 8);
        const float cx = x + std::sin(heading + offset) * distance;
        const float cy = y + std::cos(heading + offset) * distance;
        // When all 24 candidates are blocked, the point straight ahead stays in use, at the spread
        // height.
        if (!blocked(w, cell, cx, cy)) {
          px = cx;
          py = cy;
          break;
        }
      }
    }
    const FormId id = ZIZ_TRY(take_dynamic_id(w));
    announce_new_ref(w, id);
    RefState s;
    s.base = item;
    s.cell = cell;
    s.pos = {px, py, pz};
    s.count = stack.count;
    s.extra = stack.extra;
    s.player_drop = dropper == PLAYER_REF;
    // Stored before the next pass, so that `blocked` sees this stack and moves the following one
    // aside.
    w.live_refs.mark(w.live_refs.insert_or_assign(id, std::move(s)).first);
    register_dynamic_object(w, id, item);
    out.push_back(id);
  }
  return out;
}

}  // namespace ziz::sim
