#pragma once
// Per-form item data, ingestibles, the effect lists of magic items and the
// destruction data of destructible objects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct ItemData {
  std::uint32_t value_a = 0;
  std::int64_t kind = 0;  // lookups that need a kind test it against 1
  std::optional<FormId> form_a;
  std::optional<std::uint16_t> short_a;
  std::optional<FormId> form_b;
  std::optional<std::uint16_t> short_b;
  std::optional<FormId> form_c;
  std::optional<FormId> form_d;
  friend bool operator==(const ItemData&, const ItemData&) = default;
};

// Fields addressed by the record-edit keys "ENIT/value",
// "ENIT/withdrawal_effect", "ENIT/addiction_chance" and "ENIT/sound_consume".
struct IngestibleData {
  std::int32_t value = 0;
  std::uint8_t flags = 0;
  std::optional<FormId> withdrawal_effect;
  float addiction_chance = 0;
  std::optional<FormId> sound_consume;
  std::int64_t equip_type = 0;  // as the ETYP subrecord gives it
  friend bool operator==(const IngestibleData&, const IngestibleData&) = default;
};

// One effect of a magic item; its position in the form's list is its index.
struct EffectItem {
  std::uint32_t effect = 0;
  std::uint32_t magnitude = 0;
  std::uint32_t area = 0;
  std::uint32_t duration = 0;  // 0: applies at once
  std::optional<std::uint16_t> actor_value;
  ConditionList conditions;
  friend bool operator==(const EffectItem&, const EffectItem&) = default;
};

struct DestructionStage {
  std::uint8_t health_percent = 0;
  std::uint8_t index = 0;
  std::uint8_t damage_stage = 0;
  std::uint8_t flags = 0;
  std::int32_t self_damage_per_second = 0;
  std::optional<FormId> explosion;
  std::optional<FormId> debris;
  std::int32_t debris_count = 0;
  std::optional<std::string> replacement_model;
  friend bool operator==(const DestructionStage&, const DestructionStage&) = default;
};

struct DestructionData {
  std::int32_t health = 0;
  bool targetable = false;
  std::vector<DestructionStage> stages;
  friend bool operator==(const DestructionData&, const DestructionData&) = default;
};

Result<ItemData> read_item_data(SnapReader& r);
Result<IngestibleData> read_ingestible_data(SnapReader& r);
Result<EffectItem> read_effect_item(SnapReader& r);
Result<DestructionStage> read_destruction_stage(SnapReader& r);
Result<DestructionData> read_destruction_data(SnapReader& r);

Result<FormTable<ItemData>> read_item_record_map(SnapReader& r);
Result<FormTable<IngestibleData>> read_ingestible_map(SnapReader& r);
Result<FormTable<std::vector<EffectItem>>> read_effect_list_map(SnapReader& r);
Result<FormTable<DestructionData>> read_destructible_map(SnapReader& r);

}  // namespace ziz::snap
