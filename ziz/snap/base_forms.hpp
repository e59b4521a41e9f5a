#pragma once
// Base forms of the first snapshot part: a fixed head, then the data of the
// form's kind (items with their statistics and weapon block, containers and
// actors with their starting inventories, doors, leveled lists, projectiles).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Stored as variant indexes 0..12; only the first three are told apart.
enum class ItemKind : std::uint8_t {
  Weapon,
  Armor,
  Ammo,
  Kind3,
  Kind4,
  Kind5,
  Kind6,
  Kind7,
  Kind8,
  Kind9,
  Kind10,
  Kind11,
  Kind12,
};
inline constexpr std::uint64_t ITEM_KIND_COUNT = 13;

enum class ArmorClass : std::uint8_t { Light, Medium, Heavy };
inline constexpr std::uint64_t ARMOR_CLASS_COUNT = 3;

// The six properties of an inventory stack, in the order a live stack keeps them.
struct StackProps {
  std::optional<float> condition;
  std::optional<std::uint32_t> owner;
  bool equipped = false;
  std::uint8_t mods = 0;  // bits 0..2: weapon mod slots 1..3
  bool live = false;
  std::optional<std::uint32_t> magazine;
  friend bool operator==(const StackProps&, const StackProps&) = default;
};

struct InventoryEntry {
  std::uint32_t item = 0;
  std::int32_t count = 0;
  StackProps props;
  friend bool operator==(const InventoryEntry&, const InventoryEntry&) = default;
};

struct WeaponData {
  std::optional<std::uint16_t> opt_u16;
  bool flag_a = false;
  std::uint32_t raw_a = 0;
  std::uint32_t raw_b = 0;
  float float_a = 0;
  std::optional<std::uint32_t> opt_form;
  float float_b = 0;
  bool flag_b = false;
  float float_c = 0;
  float float_d = 0;
  bool flag_c = false;
  std::array<std::optional<std::uint32_t>, 3> mod_forms;  // slot 1 first
  friend bool operator==(const WeaponData&, const WeaponData&) = default;
};

struct BaseItem {
  ItemKind kind = ItemKind::Weapon;
  std::optional<std::int32_t> value;
  std::optional<std::int32_t> alt_value;  // used when `value` is absent
  std::optional<float> weight;
  std::optional<std::uint32_t> biped_flags;
  std::optional<std::uint32_t> opt_u32_b;
  std::optional<std::int32_t> health;
  bool non_playable = false;
  bool flag_b = false;
  ArmorClass armor_class = ArmorClass::Light;
  bool power_armor = false;
  std::optional<float> dr;
  std::optional<float> dt;
  std::optional<float> opt_f32_c;
  std::array<float, 3> mod_weights{};  // taken off the weight per installed mod slot
  bool flag_c = false;
  bool flag_d = false;
  bool flag_e = false;
  bool flag_f = false;
  std::optional<std::string> text_a;
  std::optional<std::int32_t> opt_i32_b;
  std::optional<std::uint16_t> opt_u16_a;
  bool flag_g = false;
  bool flag_h = false;
  std::optional<WeaponData> weapon;
  friend bool operator==(const BaseItem&, const BaseItem&) = default;

  // `value`, else `alt_value`.
  std::optional<std::int32_t> unit_value() const { return value ? value : alt_value; }
  // The armour's general flag bits as the game rebuilds them.
  std::uint32_t armor_flag_bits() const;
};

struct BaseContainer {
  bool flag = false;
  std::vector<InventoryEntry> inventory;
  friend bool operator==(const BaseContainer&, const BaseContainer&) = default;
};

struct BaseDoor {
  bool flag_a = false;
  bool flag_b = false;
  friend bool operator==(const BaseDoor&, const BaseDoor&) = default;
};

// Activators and talking activators ("TACT" by signature).
struct BaseActivator {
  friend bool operator==(const BaseActivator&, const BaseActivator&) = default;
};

struct BasePlain {
  friend bool operator==(const BasePlain&, const BasePlain&) = default;
};

struct BaseActor {
  std::vector<InventoryEntry> inventory;
  // The seven primary attributes, one byte each; absent means none at all.
  std::optional<std::array<std::uint8_t, 7>> special;
  friend bool operator==(const BaseActor&, const BaseActor&) = default;
};

struct BaseLeveledEntry {
  std::uint16_t level = 0;
  std::uint32_t form = 0;
  std::uint16_t count = 0;
  std::optional<float> condition;
  friend bool operator==(const BaseLeveledEntry&, const BaseLeveledEntry&) = default;
};

// "LVLI" bases.
struct BaseLeveled {
  std::uint8_t chance_none = 0;
  bool all_levels = false;
  bool each_in_count = false;
  bool use_all = false;
  std::optional<std::uint32_t> chance_none_global;
  std::vector<BaseLeveledEntry> entries;
  friend bool operator==(const BaseLeveled&, const BaseLeveled&) = default;
};

// "PROJ" bases.
struct BaseProjectile {
  std::optional<std::uint32_t> form;
  bool flag = false;
  friend bool operator==(const BaseProjectile&, const BaseProjectile&) = default;
};

// The alternative's index is the stored variant index.
using BaseData = std::variant<BaseItem, BaseContainer, BaseDoor, BaseActivator, BasePlain,
                              BaseActor, BaseLeveled, BaseProjectile>;
inline constexpr std::uint64_t BASE_DATA_COUNT = std::variant_size_v<BaseData>;

struct BaseRecord {
  std::uint32_t form_id = 0;  // repeats the map key; not compared with it
  Signature signature{};
  std::optional<std::string> first_text;
  std::optional<std::string> name;  // display name
  std::optional<std::uint32_t> form_ref;
  std::optional<std::string> second_text;
  bool flag = false;
  BaseData data;
  friend bool operator==(const BaseRecord&, const BaseRecord&) = default;
};

Result<ItemKind> read_item_kind(SnapReader& r);
Result<ArmorClass> read_armor_class(SnapReader& r);
Result<StackProps> read_stack_props(SnapReader& r);
Result<InventoryEntry> read_inventory_entry(SnapReader& r);
Result<std::vector<InventoryEntry>> read_inventory(SnapReader& r);
Result<WeaponData> read_weapon_data(SnapReader& r);
Result<BaseItem> read_base_item(SnapReader& r);
Result<BaseLeveledEntry> read_base_leveled_entry(SnapReader& r);
Result<BaseLeveled> read_base_leveled(SnapReader& r);
Result<BaseData> read_base_data(SnapReader& r);
Result<BaseRecord> read_base_record(SnapReader& r);

}  // namespace ziz::snap
