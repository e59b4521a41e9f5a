// References and actors the PC game created while playing (ids 0xFF000000
// and up), placed again in the port's world as new references of the same
// base at the same place.

#include <cmath>
#include <string_view>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/world_records.hpp"
#include "ziz/sim/world/placing.hpp"

namespace ziz::game {

namespace {

namespace reason {
constexpr std::string_view HEADER = "32-byte header not understood";
constexpr std::string_view NO_CELL_GIVEN = "missing cell or worldspace";
constexpr std::string_view NOT_PLACEABLE = "base form not placeable in load order";
}  // namespace reason

// The save reader refuses a created form whose transform is not finite with
// this text; any other refusal is of the header itself.
constexpr std::string_view READER_NON_FINITE = "non-finite position or rotation";

std::string_view refusal_reason(const Error& e) {
  return e.message.find(READER_NON_FINITE) != std::string::npos ? REASON_NON_FINITE_TRANSFORM : reason::HEADER;
}

bool finite(const std::array<float, 3>& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Steps shared by references and actors: the new reference, or none after
// leaving the entry out under `category`.
std::optional<FormId> place_again(Conversion& c, std::string_view category, std::optional<std::uint32_t> base,
                                  std::optional<std::uint32_t> cell, const std::array<float, 3>& pos,
                                  const std::array<float, 3>& rot) {
  auto base_id = c.resolve(category, base);
  if (!base_id) return std::nullopt;
  if (!cell) {
    c.leave_out(category, reason::NO_CELL_GIVEN);
    return std::nullopt;
  }
  if (!finite(pos) || !finite(rot)) {
    c.leave_out(category, REASON_NON_FINITE_TRANSFORM);
    return std::nullopt;
  }
  auto place = c.resolve(category, cell);
  if (!place) return std::nullopt;
  auto where = find_place_cell(c.world, *place, pos[0], pos[1]);
  if (!where) {
    c.leave_out(category, REASON_NO_CELL);
    return std::nullopt;
  }
  auto id = sim::place_at(c.game.sim, *base_id, *where, pos, rot, 1);
  if (!id) {
    c.leave_out(category, reason::NOT_PLACEABLE);
    return std::nullopt;
  }
  return *id;
}

}  // namespace

void convert_created_refs(Conversion& c) {
  static constexpr std::string_view REF = "created_ref";
  for (auto& entry : save::read_created_refs(c.save)) {
    if (!entry) {
      c.leave_out(REF, refusal_reason(entry.error()));
      continue;
    }
    const save::CreatedRef& r = *entry;
    std::optional<std::uint32_t> cell;
    std::array<float, 3> pos{}, rot{};
    if (r.location) {
      cell = r.location->cell;
      pos = r.location->position;
      rot = r.location->rotation;
    }
    auto id = place_again(c, REF, r.base, cell, pos, rot);
    if (!id) continue;
    c.handled.created_refs.insert(r.form_id);
    c.created_ref_ids.insert_or_assign(r.form_id, *id);
    c.count("created_refs");
  }

  static constexpr std::string_view ACTOR = "created_actor";
  for (auto& entry : save::read_created_actors(c.save)) {
    if (!entry) {
      c.leave_out(ACTOR, refusal_reason(entry.error()));
      continue;
    }
    save::CreatedActor& a = *entry;
    auto id = place_again(c, ACTOR, a.base, a.cell, a.position, a.rotation);
    if (!id) continue;
    c.handled.created_actors.insert(a.form_id);
    c.created_ref_ids.insert_or_assign(a.form_id, *id);
    c.count("created_actors");
    c.created_actor_bases.emplace_back(*id, *resolve_save_form(c.mods, a.base));
    c.created_actors.push_back(CreatedActorWork{*id, std::move(a)});
  }
}

}  // namespace ziz::game
