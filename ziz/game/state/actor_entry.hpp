#pragma once
// The per-actor runtime record: what the game learns or changes about one
// actor beyond what the world keeps for every reference. The game keeps one
// per actor that some operation changed, in `Game::extra`; a reader that
// finds none uses the defaults below. The saved fields come first, in the
// order the saved state writes them; the runtime-only ones are never saved.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ziz::game {

using FormId = std::uint32_t;

// One hit as the actor took it.
struct HitRecord {
  std::optional<FormId> attacker;
  std::optional<FormId> weapon;
  std::int32_t location = 0;  // body part
  bool critical = false;
  bool explosion = false;
  friend bool operator==(const HitRecord&, const HitRecord&) = default;
};

enum class KnockOutCause : std::uint8_t { Essential, Fatigue, Pushed, KnockedDown, Paralyzed };

struct KnockOut {
  KnockOutCause cause = KnockOutCause::Essential;
  double at = 0;  // when it began
  std::optional<bool> facing_up;
  bool held = false;
  std::optional<double> rising;  // when the actor began to get up
  bool pushed = false;           // not the cause "pushed"
  friend bool operator==(const KnockOut&, const KnockOut&) = default;
};

// The furniture an actor uses, its marker and the sitting or sleeping state.
struct FurnitureUse {
  FormId reference = 0;
  std::uint8_t marker_id = 0;
  std::uint8_t state = 0;
  friend bool operator==(const FurnitureUse&, const FurnitureUse&) = default;
};

// Face data matched from another actor or a race.
struct FaceMatch {
  FormId source = 0;
  float percent = 0;
  std::vector<float> fggs;  // empty unless the source is the player
  std::vector<float> fgga;
  friend bool operator==(const FaceMatch&, const FaceMatch&) = default;
};

// Actor values by the game's 16-bit code.
using ActorValueMap = std::map<std::uint16_t, double>;

struct ActorEntry {
  // ---- saved ----
  bool dead = false;
  bool destroyed = false;
  bool ghost = false;
  bool ghost_off = false;
  bool caught_pickpocket = false;
  bool restrained = false;
  std::optional<double> woken_until;
  bool unconscious = false;
  bool marked_for_delete = false;
  bool teammate = false;
  std::optional<bool> vats_target;
  std::optional<FormId> combat_style;
  bool alerted = false;
  bool force_sneak = false;
  std::map<FormId, std::int8_t> factions;  // rank -1: removed from the faction
  ActorValueMap actor_values;
  ActorValueMap av_permanent;
  ActorValueMap av_damage;
  ActorValueMap av_temporary;
  std::optional<FormId> script_package;
  std::optional<FormId> current_package;
  bool package_goal_met = false;
  bool package_relocated = false;
  std::map<FormId, float> package_chosen_at;
  std::optional<double> package_due;
  std::map<FormId, float> package_blocked;
  std::optional<std::pair<FormId, double>> package_ends;  // package, end in game days
  bool package_ends_by_schedule = false;
  bool ai_reset = false;
  bool ai_off = false;
  std::optional<bool> essential;
  std::optional<FormId> killer;
  std::optional<double> died_day;
  std::optional<std::int32_t> death_cause;
  std::optional<FurnitureUse> furniture;
  std::optional<HitRecord> last_hit;
  std::optional<HitRecord> killing_hit;
  std::map<std::int32_t, bool> limbs_gone;
  std::optional<FormId> last_target;
  std::optional<KnockOut> knocked_out;
  std::optional<double> concussed_until;
  bool head_crippled = false;
  bool weapon_out = false;
  double player_damage = 0;
  double total_damage = 0;
  std::optional<double> damage;
  std::optional<double> burning;
  std::vector<FormId> spells;
  bool abilities_given = false;
  std::optional<FormId> ability_race;
  std::vector<FormId> dispelled;
  std::vector<FormId> worn_dispelled;
  std::map<FormId, std::uint8_t> perks;
  std::optional<bool> broadcast;
  bool ignore_crime = false;
  bool ignore_friendly_hits = false;
  std::optional<FormId> talking_actor;
  bool talking_actor_set = false;
  std::uint16_t critical_stage = 0;
  std::optional<FormId> ash_pile;
  std::optional<FormId> ash_pile_source;
  std::optional<double> scale;
  std::optional<std::int32_t> level;
  std::optional<FormId> race;
  std::optional<bool> female;
  bool eaten = false;
  std::optional<bool> minimal_use;
  bool talked_to_pc = false;
  std::optional<float> pin_health;
  std::map<FormId, double> dispositions;
  std::optional<FormId> merchant_container;
  bool merchant_container_cleared = false;
  std::optional<FormId> waiting;
  std::vector<FaceMatch> face_matches;
  std::uint32_t rolls = 0;
  bool npc_weapon_mods_rolled = false;

  // ---- runtime only: a loaded game starts them at their defaults ----
  std::optional<FormId> used_item;
  std::optional<std::array<float, 3>> last_hit_point;
  std::optional<FormId> drawn_weapon;
  std::optional<FormId> playing_idle;
  std::optional<FormId> forced_idle;
  bool abilities_own_race = false;
  std::uint8_t ai_procedure = 255;  // none

  friend bool operator==(const ActorEntry&, const ActorEntry&) = default;

  // The entry with its runtime-only fields back at their defaults: what a
  // saved state keeps of it.
  ActorEntry saved_part() const {
    ActorEntry e = *this;
    e.used_item.reset();
    e.last_hit_point.reset();
    e.drawn_weapon.reset();
    e.playing_idle.reset();
    e.forced_idle.reset();
    e.abilities_own_race = false;
    e.ai_procedure = 255;
    return e;
  }
};

// Whether the entry still equals the one a first write creates; a float
// holding NaN is never default.
inline bool actor_entry_is_default(const ActorEntry& entry) { return entry == ActorEntry{}; }

}  // namespace ziz::game
