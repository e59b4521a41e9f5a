#pragma once
// Plain records of the live world: configuration, a reference's live state,
// enable links, per-base overrides, carrying rules and leveled-list entries.

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/dynamic_ids.hpp"
#include "ziz/snap/optional_fields.hpp"

namespace ziz::sim {

inline constexpr FormId PLAYER_REF = 0x14;
inline constexpr FormId PLAYER_BASE = 7;

using Vec3 = std::array<float, 3>;

struct SimConfig {
  std::uint64_t seed = 0;
  std::uint16_t player_level = 1;
  bool hardcore = false;
  std::optional<float> respawn_hours;
  friend bool operator==(const SimConfig&, const SimConfig&) = default;
};

// Seven bytes with no alignment, so that a reference's optional lock takes
// eight.
struct RefLock {
  std::uint8_t level = 0;
  snap::PackedOptional<FormId> key;
  bool locked = false;
  friend bool operator==(const RefLock&, const RefLock&) = default;
};

enum class EquipLock : std::uint8_t { NoUnequip = 0, NoEquip = 1 };

// Where a created reference was made: its cell and position.
using MadeAt = std::pair<std::optional<FormId>, Vec3>;

// What few references have: actor values and equip locks of their own, the
// place a created reference was made at, the actor that dropped it and the
// day a container last restocked.
struct RefRare {
  std::map<std::string, float> actor_values;
  std::map<FormId, EquipLock> equip_locks;
  std::optional<MadeAt> made_at;
  std::optional<Vec3> made_rot;
  snap::PackedOptional<FormId> dropped_by;
  snap::PackedOptional<float> last_restock;
  friend bool operator==(const RefRare&, const RefRare&) = default;
};

// A placed item's extra data: the members of a stack's (`ItemExtra`), with
// the optionals packed, so eighteen bytes with no alignment in place of
// twenty-eight. The inventory rules take an `ItemExtra`: this one converts
// to one, is assigned one and compares equal to one with the same members.
struct RefExtra {
  snap::PackedOptional<float> condition;
  snap::PackedOptional<FormId> owner;
  bool equipped = false;
  std::uint8_t mods = 0;  // bits 0..2: weapon mod slots 1..3
  bool live = false;
  snap::PackedOptional<std::uint32_t> magazine;

  // A template, so that `= {}` still means an empty `RefExtra`.
  template <std::same_as<ItemExtra> E>
  RefExtra& operator=(const E& e) noexcept {
    condition = e.condition;
    owner = e.owner;
    equipped = e.equipped;
    mods = e.mods;
    live = e.live;
    magazine = e.magazine;
    return *this;
  }
  operator ItemExtra() const {  // NOLINT: implicit, read where a stack's extra data is
    return ItemExtra{condition, owner, equipped, mods, live, magazine};
  }
  friend bool operator==(const RefExtra&, const RefExtra&) = default;
  friend bool operator==(const RefExtra& a, const ItemExtra& b) {
    return a.condition == b.condition && a.owner == b.owner && a.equipped == b.equipped &&
           a.mods == b.mods && a.live == b.live && a.magazine == b.magazine;
  }
};

// Hundreds of thousands are held at once (and twice while a save is
// imported), so the state is kept small: fewer pages to fault in for a
// save's states and fewer bytes for every pass over them to move. What most
// references lack is boxed: an inventory, and in one box together the rest
// (`rare`, read as `s.rare->made_at` and written as `s.rare.edit().made_at`).
// The optional scalars are packed, with no padding inside them, the extra
// data too; the fields that take no alignment fill the room after the cell
// and at the end, so that only two bytes are padding and the state with the
// pool's tag takes 96 bytes. The written form keeps its own order of fields.
struct RefState {
  FormId base = 0;
  snap::PackedOptional<FormId> cell;
  bool enabled = true;
  bool deleted = false;
  bool open = false;
  Vec3 pos{};
  Vec3 rot{};
  std::int32_t count = 1;
  RefExtra extra;
  snap::BoxedOptional<Inventory> inventory;
  snap::BoxedFields<RefRare> rare;
  snap::PackedOptional<float> scale;
  std::optional<RefLock> lock;
  bool outfitted = false;
  bool player_drop = false;
  bool shot = false;
  friend bool operator==(const RefState&, const RefState&) = default;
};
static_assert(sizeof(void*) != 8 || (alignof(RefState) == 4 && sizeof(RefState) == 92),
              "a field that breaks the packing of RefState");
static_assert(sizeof(RefExtra) == 18 && alignof(RefExtra) == 1);

struct EnableLink {
  FormId parent = 0;
  std::uint8_t invert = 0;  // bit 0: the child takes the opposite state
  std::uint8_t second_flag = 0;
  friend bool operator==(const EnableLink&, const EnableLink&) = default;
};

struct BaseOverride {
  std::optional<std::uint32_t> slot_mask;
  std::optional<float> damage_threshold;
  std::optional<float> armour_rating;
  std::optional<float> weight;
  std::optional<std::uint32_t> value;
  std::optional<bool> power_armour;
  std::optional<bool> always_worn;
  std::optional<snap::ArmorClass> armour_class;
  std::optional<std::int32_t> health;
  std::optional<bool> non_playable;
  friend bool operator==(const BaseOverride&, const BaseOverride&) = default;
};

// Per-reference carrying rules; the default record changes nothing.
struct WeightRules {
  std::optional<std::pair<float, float>> light;
  std::optional<std::pair<float, float>> heavy_weapons;
  std::uint8_t weightless = 0;
  bool weightless_worn_armor = false;
  bool weightless_worn_power_armor = false;
  std::optional<bool> ammo_weight;
  friend bool operator==(const WeightRules&, const WeightRules&) = default;
};

struct RefLevel {
  std::uint16_t level = 0;
  bool all_levels = false;
  friend bool operator==(const RefLevel&, const RefLevel&) = default;
};

struct LeveledEntry {
  std::uint16_t level = 0;
  FormId item = 0;  // an item or another list
  std::uint16_t count = 0;
  std::optional<float> condition;
  friend bool operator==(const LeveledEntry&, const LeveledEntry&) = default;
};

struct LeveledList {
  std::vector<LeveledEntry> entries;
  std::optional<FormId> chance_none_global;
  bool all_levels = false;
  bool each_count = false;
  bool use_all = false;
  std::uint8_t chance_none = 0;
  friend bool operator==(const LeveledList&, const LeveledList&) = default;
};

// A concrete item with its count and the attributes its units get.
struct ItemEntry {
  ItemExtra extra;
  FormId item = 0;
  std::int32_t count = 0;
  friend bool operator==(const ItemEntry&, const ItemEntry&) = default;
};

}  // namespace ziz::sim
