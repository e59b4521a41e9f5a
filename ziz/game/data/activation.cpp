/*
 * Records who last activated what, turns an activation's outcome into a JSON object, and reads a
 * reference's current placement. For the JSON, a visitor writes the fields of whichever result the
 * outcome holds, and the optional fields common to all results are appended afterwards.
 */
#include "ziz/game/data/activation.hpp"

#include <optional>
#include <utility>

#include "ziz/game/data/cell_refs.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

JsonValue id_value(FormId id) { return hex_id(id); }

JsonValue id_value(const std::optional<FormId>& id) { return id ? id_value(*id) : JsonValue(nullptr); }

JsonValue floats(const std::array<float, 3>& v) {
  JsonArray a;
  // JSON has no infinity or NaN, so such a component becomes null and the array still has three
  // entries.
  for (float f : v) a.push_back(std::isfinite(f) ? JsonValue(static_cast<double>(f)) : JsonValue(nullptr));
  return a;
}

// Appends without looking for an existing key, so the order of calls is the order of the members.
void add(JsonObject& o, const char* key, JsonValue v) { o.push_back(JsonMember{key, std::move(v)}); }

// Needs one overload for each alternative of the result: `std::visit` does not compile if one is
// unhandled. The operators are const yet still write, since `o` is a reference to the caller's
// object.
struct Fields {
  JsonObject& o;
  void operator()(const sim::activation::PickedUp& r) const {
    add(o, "result", "picked_up");
    add(o, "item", id_value(r.item));
    add(o, "count", JsonValue(static_cast<std::int64_t>(r.count)));
    add(o, "owner", id_value(r.owner));
  }
  void operator()(const sim::activation::OpenedContainer& r) const {
    add(o, "result", "opened_container");
    add(o, "container", id_value(r.container));
  }
  void operator()(const sim::activation::Locked& r) const {
    add(o, "result", "locked");
    add(o, "level", JsonValue(static_cast<std::uint64_t>(r.level)));
  }
  void operator()(const sim::activation::Teleported& r) const {
    add(o, "result", "teleported");
    add(o, "to_door", id_value(r.to_door));
    add(o, "cell", id_value(r.cell));
    add(o, "pos", floats(r.pos));
    add(o, "rot", floats(r.rot));
  }
  void operator()(const sim::activation::Disarmed& r) const {
    add(o, "result", "disarmed");
    add(o, "item", id_value(r.item));
    add(o, "placed", id_value(r.placed));
  }
  void operator()(const sim::activation::DoorToggled& r) const {
    add(o, "result", "door_toggled");
    add(o, "open", r.open);
  }
  void operator()(const sim::activation::Talk& r) const {
    add(o, "result", "talk");
    add(o, "actor", id_value(r.actor));
  }
  void operator()(const sim::activation::Activated&) const { add(o, "result", "activated"); }
  void operator()(const sim::activation::Disabled&) const { add(o, "result", "disabled"); }
  void operator()(const sim::activation::NoDefault& r) const {
    add(o, "result", "no_default");
    add(o, "sig", r.sig);
  }
};

}  // namespace

void record_last_activation(Game& game, FormId activator, FormId activated) {
  // An earlier entry of the same activator is replaced. The ID is kept as a signed number with the
  // same bits: 0xFF000010 becomes -16777200.
  game.last_activations.insert_or_assign(activator, std::pair{static_cast<std::int32_t>(activated), game.time});
}

JsonValue game_json_value(const sim::Activation& outcome) {
  JsonObject o;
  // Runs before the two optional members so that "result" is always the first key.
  std::visit(Fields{o}, outcome.result);
  if (outcome.unlocked_with) add(o, "unlocked_with", id_value(*outcome.unlocked_with));
  if (outcome.script) add(o, "script", id_value(*outcome.script));
  return o;
}

std::optional<Placement> ref_placement(Game& game, FormId reference) {
  const sim::SimResult<sim::RefState*> live = sim::ref_mut(game.sim, reference);
  if (!live) return std::nullopt;
  // The arrays are copied out, so a placement taken before a move can be compared with one taken
  // after it.
  return Placement{(*live)->pos, (*live)->rot};
}

}  // namespace ziz::game
