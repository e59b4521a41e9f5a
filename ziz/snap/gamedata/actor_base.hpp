#pragma once
// The digest of an NPC_ or CREA base form that the cook tool keeps: template
// link and aspect flags, factions, AI values, stats, the actor-base flags as
// separate truth values, packages and actor effects.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/esm/schema.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct FactionRank {
  FormId faction = 0;
  std::uint8_t rank = 0;  // a signed byte to the faction queries: 0xFF is rank -1
  friend bool operator==(const FactionRank&, const FactionRank&) = default;
};

// In stream order. The `template_*` flags take their aspect from `template`.
// The actor-base flags are kept one truth value each, named by their bit of
// the ACBS flags word (`actor_base_flags` puts them back).
struct ActorBaseData {
  Signature signature{};  // "NPC_" or "CREA"; anything else is kept as read
  std::vector<FactionRank> factions;
  bool template_factions = false;
  std::optional<FormId> voice_type;
  bool female = false;
  bool essential = false;
  std::optional<FormId> race;
  std::optional<FormId> class_id;
  std::vector<FormId> packages;
  std::optional<FormId> template_id;
  bool template_packages = false;
  std::optional<std::int64_t> creature_type;
  std::optional<std::uint8_t> energy;
  std::int64_t base_health = 0;
  std::optional<std::array<std::uint8_t, 7>> attributes;     // actor values 5 to 11
  std::optional<std::array<std::uint8_t, 14>> skill_values;  // actor values 32 to 45
  std::optional<std::array<std::uint8_t, 14>> skill_offsets;
  std::optional<std::uint8_t> combat_skill;
  std::optional<std::uint8_t> sneak_skill;
  std::optional<std::int64_t> aux_opt_i64;
  std::optional<std::uint8_t> aux_opt_u8;
  std::optional<std::string> aux_text_1;
  std::int64_t aux_i64_1 = 0;
  std::int64_t aux_i64_2 = 0;
  double karma = 0;
  std::int64_t disposition_base = 0;
  std::optional<std::int64_t> aggression;
  std::optional<std::int64_t> confidence;
  std::optional<std::int64_t> responsibility;
  std::optional<std::int64_t> mood;
  std::optional<std::int64_t> assistance;
  bool template_ai_data = false;
  bool aux_flag_1 = false;
  std::uint32_t aux_u32_1 = 0;
  std::uint32_t aux_u32_2 = 0;
  bool auto_calc_services = false;  // bit 23, NPC bases
  bool template_traits = false;
  bool template_model = false;
  bool template_inventory = false;
  bool template_script = false;
  std::optional<FormId> combat_style;
  std::optional<FormId> death_item;
  bool auto_calc_stats = false;  // bit 4, NPC bases
  bool no_vats_melee = false;  // bit 20
  bool not_pushable = false;  // bit 27
  bool no_head_tracking = false;  // bit 30
  bool no_head = false;  // bit 15, creatures
  bool no_right_arm = false;  // bit 16, creatures
  bool no_left_arm = false;  // bit 17, creatures
  bool no_blood_spray = false;  // bit 11
  bool no_blood_decal = false;  // bit 12
  bool allows_player_dialogue = false;  // bit 21, creatures
  std::int64_t level = 0;  // thousandths of the player's level with `pc_level_mult`
  bool pc_level_mult = false;
  std::int64_t calc_min_level = 0;
  std::int64_t calc_max_level = 0;  // 0 or less: no upper bound
  bool template_stats = false;
  bool invulnerable = false;  // bit 31, creatures
  bool ghost = false;  // bit 29, creatures
  bool allows_pickpocket = false;  // bit 28, creatures
  bool no_knockdowns = false;  // bit 26
  bool immobile = false;  // bit 23, creatures
  bool swims = false;  // bit 4, creatures
  bool walks = false;  // bit 6, creatures
  bool flies = false;  // bit 5, creatures
  bool no_combat_in_water = false;  // bit 18, creatures
  bool cannot_open_doors = false;  // bit 22, creatures
  bool no_low_level_processing = false;  // bit 9
  bool aux_flag_2 = false;
  bool respawn = false;
  bool template_base_data = false;
  std::optional<FormId> aux_form;  // goes with `aux_text_2` under the actor-effects aspect
  std::optional<std::string> aux_text_2;
  bool template_actor_effects = false;
  std::vector<FormId> actor_effects;
  friend bool operator==(const ActorBaseData&, const ActorBaseData&) = default;
};

inline constexpr Signature NPC_SIGNATURE = esm::make_signature("NPC_");
inline constexpr Signature CREA_SIGNATURE = esm::make_signature("CREA");

// The 32-bit actor-base flags word as the base's record type lays it out; a
// type that is neither keeps only the bits both types take from one field.
std::uint32_t actor_base_flags(const ActorBaseData& base);

Result<FactionRank> read_faction_rank(SnapReader& r);
Result<ActorBaseData> read_actor_base(SnapReader& r);
Result<FormTable<ActorBaseData>> read_actor_base_map(SnapReader& r);

}  // namespace ziz::snap
