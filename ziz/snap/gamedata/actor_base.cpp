/*
 * Reads the digest of an actor base from the snapshot stream and folds its separate truth values
 * back into one flags word. Reading is purely positional: the order of the statements is the
 * format, and a failed read ends the function with its error. The flags word is worked out on
 * demand from a table that says, for each bit, which field supplies it for an NPC and which for a
 * creature.
 */
#include "ziz/snap/gamedata/actor_base.hpp"

#include <bit>

namespace ziz::snap {

namespace {

// Which field supplies a bit of the flags word, per record type.
struct FlagBit {
  // Bit number counted from the lowest bit, used as the shift count.
  std::uint8_t bit;
  // A null pointer means that the bit has no source for that record type and stays clear.
  bool ActorBaseData::*npc;
  bool ActorBaseData::*creature;
};

using B = ActorBaseData;
// Bits 4 and 23 take a different field for each type. Bits without a row, such as 2 and 8, are
// zero in every result.
constexpr FlagBit FLAG_BITS[] = {
    {0, &B::female, nullptr},
    {1, &B::essential, &B::essential},
    {3, &B::respawn, &B::respawn},
    {4, &B::auto_calc_stats, &B::swims},
    {5, nullptr, &B::flies},
    {6, nullptr, &B::walks},
    {7, &B::pc_level_mult, &B::pc_level_mult},
    {9, &B::no_low_level_processing, &B::no_low_level_processing},
    {11, &B::no_blood_spray, &B::no_blood_spray},
    {12, &B::no_blood_decal, &B::no_blood_decal},
    {15, nullptr, &B::no_head},
    {16, nullptr, &B::no_right_arm},
    {17, nullptr, &B::no_left_arm},
    {18, nullptr, &B::no_combat_in_water},
    {20, &B::no_vats_melee, &B::no_vats_melee},
    {21, nullptr, &B::allows_player_dialogue},
    {22, nullptr, &B::cannot_open_doors},
    {23, &B::auto_calc_services, &B::immobile},
    {26, &B::no_knockdowns, &B::no_knockdowns},
    {27, &B::not_pushable, &B::not_pushable},
    {28, nullptr, &B::allows_pickpocket},
    {29, nullptr, &B::ghost},
    {30, &B::no_head_tracking, &B::no_head_tracking},
    {31, nullptr, &B::invulnerable},
};

}  // namespace

// With only female and essential set, an NPC gives 0x1 | 0x2 = 0x3, while a creature gives 0x2
// because its column has no source for bit 0.
std::uint32_t actor_base_flags(const ActorBaseData& base) {
  const bool npc = base.signature == NPC_SIGNATURE;
  const bool creature = base.signature == CREA_SIGNATURE;
  std::uint32_t word = 0;
  for (const FlagBit& f : FLAG_BITS) {
    bool ActorBaseData::*field = nullptr;
    // For any other signature the two member pointers are compared, not the values behind them.
    // Bit 1 names the same field twice and is kept; bit 4 names two fields and is dropped even if
    // both are true.
    if (npc) field = f.npc;
    else if (creature) field = f.creature;
    else if (f.npc == f.creature) field = f.npc;
    // The one is unsigned and 32 bits wide so that the shift to bit 31 is well defined.
    if (field != nullptr && base.*field) word |= std::uint32_t{1} << f.bit;
  }
  return word;
}

// The rank stays the raw byte: 0xFF is stored as 255, and reading it as -1 is left to the user of
// the value.
Result<FactionRank> read_faction_rank(SnapReader& r) {
  FactionRank f;
  f.faction = ZIZ_TRY(read_u32(r));
  f.rank = ZIZ_TRY(read_u8(r));
  return f;
}

// Nothing in the stream names a field, so swapping two reads of the same kind would still succeed
// and silently exchange their values.
Result<ActorBaseData> read_actor_base(SnapReader& r) {
  ActorBaseData a;
  a.signature = ZIZ_TRY(read_signature(r));
  a.factions = ZIZ_TRY(read_list(r, by<read_faction_rank>));
  a.template_factions = ZIZ_TRY(read_bool(r));
  a.voice_type = ZIZ_TRY(read_opt_u32(r));
  a.female = ZIZ_TRY(read_bool(r));
  a.essential = ZIZ_TRY(read_bool(r));
  a.race = ZIZ_TRY(read_opt_u32(r));
  a.class_id = ZIZ_TRY(read_opt_u32(r));
  a.packages = ZIZ_TRY(read_u32_list(r));
  a.template_id = ZIZ_TRY(read_opt_u32(r));
  a.template_packages = ZIZ_TRY(read_bool(r));
  a.creature_type = ZIZ_TRY(read_opt_i64(r));
  a.energy = ZIZ_TRY(read_opt_u8(r));
  a.base_health = ZIZ_TRY(read_i64(r));
  // One presence byte, then seven raw bytes without a count if it is nonzero.
  a.attributes = ZIZ_TRY(read_opt_bytes7(r));
  a.skill_values = ZIZ_TRY(read_opt_bytes14(r));
  a.skill_offsets = ZIZ_TRY(read_opt_bytes14(r));
  a.combat_skill = ZIZ_TRY(read_opt_u8(r));
  a.sneak_skill = ZIZ_TRY(read_opt_u8(r));
  a.aux_opt_i64 = ZIZ_TRY(read_opt_i64(r));
  a.aux_opt_u8 = ZIZ_TRY(read_opt_u8(r));
  a.aux_text_1 = ZIZ_TRY(read_opt_string(r));
  a.aux_i64_1 = ZIZ_TRY(read_i64(r));
  a.aux_i64_2 = ZIZ_TRY(read_i64(r));
  // The eight bytes are the bit pattern of the double. A numeric conversion would turn the pattern
  // of 1.0, 0x3FF0000000000000, into a huge number instead.
  a.karma = std::bit_cast<double>(ZIZ_TRY(read_fixed64(r)));
  a.disposition_base = ZIZ_TRY(read_i64(r));
  a.aggression = ZIZ_TRY(read_opt_i64(r));
  a.confidence = ZIZ_TRY(read_opt_i64(r));
  a.responsibility = ZIZ_TRY(read_opt_i64(r));
  a.mood = ZIZ_TRY(read_opt_i64(r));
  a.assistance = ZIZ_TRY(read_opt_i64(r));
  a.template_ai_data = ZIZ_TRY(read_bool(r));
  a.aux_flag_1 = ZIZ_TRY(read_bool(r));
  a.aux_u32_1 = ZIZ_TRY(read_u32(r));
  a.aux_u32_2 = ZIZ_TRY(read_u32(r));
  // The member pointers are listed in stream order, so this list is part of the format as much as
  // the statements around it.
  for (bool ActorBaseData::*f : {&B::auto_calc_services, &B::template_traits, &B::template_model,
                                 &B::template_inventory, &B::template_script})
    a.*f = ZIZ_TRY(read_bool(r));
  a.combat_style = ZIZ_TRY(read_opt_u32(r));
  a.death_item = ZIZ_TRY(read_opt_u32(r));
  for (bool ActorBaseData::*f : {&B::auto_calc_stats, &B::no_vats_melee, &B::not_pushable, &B::no_head_tracking, &B::no_head,
                                 &B::no_right_arm, &B::no_left_arm, &B::no_blood_spray, &B::no_blood_decal,
                                 &B::allows_player_dialogue})
    a.*f = ZIZ_TRY(read_bool(r));
  // The level arrives before the flag that gives its unit: 1500 means 1.5 times the player's level
  // once pc_level_mult is true.
  a.level = ZIZ_TRY(read_i64(r));
  a.pc_level_mult = ZIZ_TRY(read_bool(r));
  a.calc_min_level = ZIZ_TRY(read_i64(r));
  a.calc_max_level = ZIZ_TRY(read_i64(r));
  // Stream order is not bit order: walks, bit 6, comes before flies, bit 5. Do not sort this list
  // to match FLAG_BITS.
  for (bool ActorBaseData::*f :
       {&B::template_stats, &B::invulnerable, &B::ghost, &B::allows_pickpocket, &B::no_knockdowns,
        &B::immobile, &B::swims, &B::walks, &B::flies,
        &B::no_combat_in_water, &B::cannot_open_doors, &B::no_low_level_processing, &B::aux_flag_2, &B::respawn,
        &B::template_base_data})
    a.*f = ZIZ_TRY(read_bool(r));
  a.aux_form = ZIZ_TRY(read_opt_u32(r));
  a.aux_text_2 = ZIZ_TRY(read_opt_string(r));
  a.template_actor_effects = ZIZ_TRY(read_bool(r));
  a.actor_effects = ZIZ_TRY(read_u32_list(r));
  return a;
}

// Each base has a varying length, so an entry begins just where the one before it ended.
Result<FormTable<ActorBaseData>> read_actor_base_map(SnapReader& r) {
  return read_form_table(r, by<read_actor_base>);
}

}  // namespace ziz::snap
