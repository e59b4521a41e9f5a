#pragma once
// Clone resolution and override-first lookups. The game data holds the
// authored records; the game state holds what scripts changed: edited
// records, per-form overrides, and the map of temporary clones that
// TempCloneForm makes. Each lookup here applies two fixed rules, as it says:
//
// - the clone rule: a clone's id is followed through the clone map to the
//   form its chain of clones ends at (the map keeps each chain's end, and a
//   loop of entries ends on a form of the loop);
// - the override-first rule: the game's map for that kind of record, keyed
//   by the requested id, is asked before the game data's table of the
//   (clone-resolved) id. An edited clone so keeps its own record while an
//   unedited clone reads its source's.
//
// None of them changes anything.

#include <array>
#include <cstdint>
#include <optional>

#include "ziz/snap/gamedata/combat_style.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/packages.hpp"
#include "ziz/snap/sim_data.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The clone rule: the form reached from `form` through the clone map.
FormId clone_source(const Game& game, FormId form);

struct CloneSource {
  bool defined = false;  // the combat-style table holds `id`
  FormId id = 0;         // the form reached
  friend bool operator==(const CloneSource&, const CloneSource&) = default;
};

// The clone rule for a combat style; a chain that runs into a loop of
// entries is not defined.
CloneSource combat_style_source(const Game& game, FormId style);
// Only for a defined style: its edited record under the requested id, else
// the game data's record of the source.
std::optional<snap::CombatStyleData> combat_style_record(const Game& game, FormId style);

// The package created or edited in the game, else the game data's.
const snap::PackageData* package_record(const Game& game, FormId package);
// The linked-reference override (0 included), else the placed reference's link.
std::optional<FormId> linked_ref(const Game& game, FormId reference);
// The edited destruction data, else the game data's.
const snap::DestructionData* destruction_data(const Game& game, FormId form);
// The water type's spell: an override is final, even one of no spell.
std::optional<FormId> water_form_effect(const Game& game, FormId water_type);
// The form's equip-type number after the clone rule.
std::optional<std::int64_t> equip_type(const Game& game, FormId form);
// After the clone rule, whether the form is an ARMO record.
bool is_armor_record(const Game& game, FormId form);
// After the clone rule, whether a reference of the base is an actor: the
// base is an NPC_, CREA, LVLN or LVLC record.
bool places_actor(const Game& game, FormId base);
// Whether the form itself (no clone rule) is an EYES record.
bool is_eyes_record(const Game& game, std::optional<FormId> form);

struct DoorDestination {
  FormId door = 0;
  std::array<float, 3> pos{};
  float rot_z = 0;
  friend bool operator==(const DoorDestination&, const DoorDestination&) = default;
};
// The teleport override of a door reference, else its placed teleport data.
std::optional<DoorDestination> door_teleport(const Game& game, FormId door);

// The world's record of an encounter zone with the world's respawn switch
// and the game's overrides applied; the zone respawns when `never_resets`
// is false. `zone_form` holds the owner.
std::optional<snap::EncounterZone> encounter_zone_record(const Game& game, FormId zone);

}  // namespace ziz::game
