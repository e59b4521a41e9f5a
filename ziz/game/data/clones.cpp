/*
 * Finds the form a clone stems from and reads records with the game's changes laid over the
 * authored data. Combat styles, equip types and the armor and actor checks go through the clone
 * map. Packages, links, destruction data, water, doors, zones and the eyes check use the id just
 * as it was given.
 */
#include "ziz/game/data/clones.hpp"

#include <algorithm>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature ARMO = esm::make_signature("ARMO");
constexpr snap::Signature EYES = esm::make_signature("EYES");
constexpr std::array<snap::Signature, 4> ACTOR_BASES{esm::make_signature("NPC_"), esm::make_signature("CREA"),
                                                     esm::make_signature("LVLN"), esm::make_signature("LVLC")};

bool has_signature(const Game& game, FormId form, const snap::Signature& sig) {
  auto it = game.data.record_types.find(form);
  return it != game.data.record_types.end() && it->second == sig;
}

}  // namespace

FormId clone_source(const Game& game, FormId form) { return game.instance_parents.chain_end(form).reached; }

CloneSource combat_style_source(const Game& game, FormId style) {
  const CloneMap::ChainEnd end = game.instance_parents.chain_end(style);
  // Both conditions are needed: in a loop the form reached is merely one of its members, and that
  // form could have a combat style of its own in the table.
  return {end.ended && game.data.combat_styles.contains(end.reached), end.reached};
}

std::optional<snap::CombatStyleData> combat_style_record(const Game& game, FormId style) {
  const CloneSource source = combat_style_source(game, style);
  // This test comes before the edits, so an edit of a style without an authored source is not
  // seen. It also guarantees that the `at` below finds its record.
  if (!source.defined) return std::nullopt;
  if (auto it = game.combat_style_edits.find(style); it != game.combat_style_edits.end()) return it->second;
  return game.data.combat_styles.at(source.id);
}

// Unlike a combat style, a package held only in the edits is found, with no authored record behind
// it.
const snap::PackageData* package_record(const Game& game, FormId package) {
  if (auto it = game.package_edits.find(package); it != game.package_edits.end()) return &it->second;
  auto it = game.data.packages.find(package);
  return it == game.data.packages.end() ? nullptr : &it->second;
}

std::optional<FormId> linked_ref(const Game& game, FormId reference) {
  // An override of 0 comes back as 0, which callers must tell apart from none, the answer when
  // there is no link at all.
  if (auto it = game.linked_ref_overrides.find(reference); it != game.linked_ref_overrides.end()) return it->second;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) return placed->extras->linked_ref;
  return std::nullopt;
}

const snap::DestructionData* destruction_data(const Game& game, FormId form) {
  if (auto it = game.destruction_edits.find(form); it != game.destruction_edits.end()) return &it->second;
  auto it = game.data.destructibles.find(form);
  return it == game.data.destructibles.end() ? nullptr : &it->second;
}

std::optional<FormId> water_form_effect(const Game& game, FormId water_type) {
  if (auto it = game.water_effect_overrides.find(water_type); it != game.water_effect_overrides.end())
    return it->second;
  auto it = game.data.water_effects.find(water_type);
  if (it == game.data.water_effects.end()) return std::nullopt;
  return it->second;
}

std::optional<std::int64_t> equip_type(const Game& game, FormId form) {
  auto it = game.data.equip_types.find(clone_source(game, form));
  if (it == game.data.equip_types.end()) return std::nullopt;
  return it->second;
}

bool is_armor_record(const Game& game, FormId form) { return has_signature(game, clone_source(game, form), ARMO); }

bool places_actor(const Game& game, FormId base) {
  const FormId source = clone_source(game, base);
  return std::ranges::any_of(ACTOR_BASES, [&](const snap::Signature& s) { return has_signature(game, source, s); });
}

bool is_eyes_record(const Game& game, std::optional<FormId> form) {
  // No form at all answers false, and the test for it must come first because the id is read next.
  return form && has_signature(game, *form, EYES);
}

std::optional<DoorDestination> door_teleport(const Game& game, FormId door) {
  if (auto it = game.teleport_overrides.find(door); it != game.teleport_overrides.end()) {
    const TeleportOverride& t = it->second;
    return DoorDestination{t.door, {t.x, t.y, t.z}, t.rot_z};
  }
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(door);
  if (placed == nullptr || !placed->extras->teleport) return std::nullopt;
  const snap::RefTeleport& to = *placed->extras->teleport;
  // An override holds one angle only, so the placed rotation is cut down to its third one: {0.1,
  // 0.2, 0.3} gives 0.3.
  return DoorDestination{to.door, to.pos, to.rot[2]};
}

std::optional<snap::EncounterZone> encounter_zone_record(const Game& game, FormId zone) {
  // The record is a local copy, so the overrides below change the answer and not the world's data.
  std::optional<snap::EncounterZone> record = sim::encounter_zone(game.sim, zone);
  // A zone the world does not know stays unknown, even if an override exists for it.
  if (!record) return std::nullopt;
  if (auto it = game.zone_overrides.find(zone); it != game.zone_overrides.end()) {
    const ZoneOverride& o = it->second;
    // The separate switch tells "owner not overridden" from "owner removed": with it set, an owner
    // of 0 clears the field, and with it at 0 the world's owner stays.
    if (o.owner_set != 0) record->zone_form = o.owner == 0 ? std::nullopt : std::optional<FormId>(o.owner);
    // The byte has three meanings: 0 lets the zone reset, 2 keeps the world's setting, and other
    // values stop resets.
    if (o.never_resets != 2) record->never_resets = o.never_resets != 0;
  }
  return record;
}

}  // namespace ziz::game
