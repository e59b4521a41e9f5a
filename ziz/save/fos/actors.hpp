#pragma once
// Actor change forms (types 1 and 2): after the position block, the actor
// body: head byte, form flags, scale, the actor's extra-data list, the
// inventory, a fixed tail with the package state and two actor-value
// lists, and two more actor-value lists found by their marker.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/player_tail.hpp"
#include "ziz/save/fos/references.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

using LimbGone = std::pair<std::uint8_t, bool>;

struct ActorBody {
  std::uint8_t head_byte = 0;
  std::optional<std::uint32_t> form_flags;
  std::optional<float> scale;
  std::optional<ScriptExtra> script;
  std::vector<RankedForm> factions;
  std::vector<LimbGone> limbs_gone;
  std::optional<std::uint32_t> ash_pile;
  std::optional<std::vector<InventoryEntry>> inventory;
  std::optional<std::uint32_t> package;
  std::vector<AvEntry> av_damage;
  std::vector<AvEntry> av_active_modifiers;
  std::vector<AvEntry> av_base_overrides;
  std::vector<AvEntry> av_permanent;
  friend bool operator==(const ActorBody&, const ActorBody&) = default;
};

struct ActorChange {
  std::uint32_t form_id = 0;
  std::uint32_t change_flags = 0;
  std::uint8_t change_type = 0;
  std::optional<RefPlace> place;
  bool cell_changed = false;
  ActorBody body;
};

// Actors of the plugins (not the player, not created in the save) whose
// position block and body head read; the others are left out.
std::vector<ActorChange> read_actor_changes(const FosSave& save);

// The body after the position block. Fails only when the head byte, form
// flags or scale cannot be read; a later failure ends the body with what
// was read before it.
Result<ActorBody> read_actor_body(const FosSave& save, const ChangeForm& cf, FosReader& r);

struct ActorTail {
  std::optional<std::uint32_t> package;
  std::vector<AvEntry> av_damage;
  std::vector<AvEntry> av_active_modifiers;
};

// Nothing when the fixed fields before the package cannot be read.
std::optional<ActorTail> read_actor_tail(const FosSave& save, FosReader& r, std::uint8_t head_byte,
                                         std::uint32_t change_flags);

struct PackageState {
  std::vector<AvEntry> av_damage;
  std::vector<AvEntry> av_active_modifiers;
};

Result<PackageState> read_package_state(FosReader& r, std::optional<std::uint32_t> package, bool read_damage,
                                        bool read_active);

}  // namespace ziz::save
