#include "ziz/snap/gamedata/actor_base.hpp"

#include <bit>

namespace ziz::snap {

namespace {

// Which field supplies a bit of the flags word, per record type.
struct FlagBit {
  std::uint8_t bit;
  bool ActorBaseData::*npc;
  bool ActorBaseData::*creature;
};

using B = ActorBaseData;
constexpr FlagBit FLAG_BITS[] = {
    {0, &B::female, nullptr},
    {1, &B::essential, &B::essential},
    {3, &B::respawn, &B::respawn},
    {4, &B::npc_flag_4, &B::creature_flag_4},
    {5, nullptr, &B::creature_flag_5},
    {6, nullptr, &B::creature_flag_6},
    {7, &B::pc_level_mult, &B::pc_level_mult},
    {9, &B::flag_9, &B::flag_9},
    {11, &B::flag_11, &B::flag_11},
    {12, &B::flag_12, &B::flag_12},
    {15, nullptr, &B::creature_flag_15},
    {16, nullptr, &B::creature_flag_16},
    {17, nullptr, &B::creature_flag_17},
    {18, nullptr, &B::creature_flag_18},
    {20, &B::flag_20, &B::flag_20},
    {21, nullptr, &B::creature_flag_21},
    {22, nullptr, &B::creature_flag_22},
    {23, &B::npc_flag_23, &B::creature_flag_23},
    {26, &B::flag_26, &B::flag_26},
    {27, &B::flag_27, &B::flag_27},
    {28, nullptr, &B::creature_flag_28},
    {29, nullptr, &B::creature_flag_29},
    {30, &B::flag_30, &B::flag_30},
    {31, nullptr, &B::creature_flag_31},
};

}  // namespace

std::uint32_t actor_base_flags(const ActorBaseData& base) {
  const bool npc = base.signature == NPC_SIGNATURE;
  const bool creature = base.signature == CREA_SIGNATURE;
  std::uint32_t word = 0;
  for (const FlagBit& f : FLAG_BITS) {
    bool ActorBaseData::*field = nullptr;
    if (npc) field = f.npc;
    else if (creature) field = f.creature;
    else if (f.npc == f.creature) field = f.npc;
    if (field != nullptr && base.*field) word |= std::uint32_t{1} << f.bit;
  }
  return word;
}

Result<FactionRank> read_faction_rank(SnapReader& r) {
  FactionRank f;
  f.faction = ZIZ_TRY(read_u32(r));
  f.rank = ZIZ_TRY(read_u8(r));
  return f;
}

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
  for (bool ActorBaseData::*f : {&B::npc_flag_23, &B::template_traits, &B::template_model,
                                 &B::template_inventory, &B::template_script})
    a.*f = ZIZ_TRY(read_bool(r));
  a.combat_style = ZIZ_TRY(read_opt_u32(r));
  a.death_item = ZIZ_TRY(read_opt_u32(r));
  for (bool ActorBaseData::*f : {&B::npc_flag_4, &B::flag_20, &B::flag_27, &B::flag_30, &B::creature_flag_15,
                                 &B::creature_flag_16, &B::creature_flag_17, &B::flag_11, &B::flag_12,
                                 &B::creature_flag_21})
    a.*f = ZIZ_TRY(read_bool(r));
  a.level = ZIZ_TRY(read_i64(r));
  a.pc_level_mult = ZIZ_TRY(read_bool(r));
  a.calc_min_level = ZIZ_TRY(read_i64(r));
  a.calc_max_level = ZIZ_TRY(read_i64(r));
  for (bool ActorBaseData::*f :
       {&B::template_stats, &B::creature_flag_31, &B::creature_flag_29, &B::creature_flag_28, &B::flag_26,
        &B::creature_flag_23, &B::creature_flag_4, &B::creature_flag_6, &B::creature_flag_5,
        &B::creature_flag_18, &B::creature_flag_22, &B::flag_9, &B::aux_flag_2, &B::respawn,
        &B::template_base_data})
    a.*f = ZIZ_TRY(read_bool(r));
  a.aux_form = ZIZ_TRY(read_opt_u32(r));
  a.aux_text_2 = ZIZ_TRY(read_opt_string(r));
  a.template_actor_effects = ZIZ_TRY(read_bool(r));
  a.actor_effects = ZIZ_TRY(read_u32_list(r));
  return a;
}

Result<FormTable<ActorBaseData>> read_actor_base_map(SnapReader& r) {
  return read_form_table(r, by<read_actor_base>);
}

}  // namespace ziz::snap
