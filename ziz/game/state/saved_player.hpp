#pragma once
// The player's record of the game state and the small progress records that
// it shares with the co-op characters. The game keeps these as they are
// saved; every field is named after its key in the saved state, and fields
// are declared in the order in which the state writes them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ziz::game {

using FormId = std::uint32_t;
using FormSet = std::set<FormId>;
using FormList = std::vector<FormId>;
using FloatPair = std::pair<double, double>;

struct ChallengeProgress {
  bool unlocked = false;
  bool completed = false;
  bool not_recurring = false;
  std::uint32_t progress = 0;
  double carry = 0;  // progress not yet counted
  std::uint32_t times = 0;
  friend bool operator==(const ChallengeProgress&, const ChallengeProgress&) = default;
};

struct WeaponPoison {
  FormId poison = 0;
  std::uint32_t hits = 0;
  friend bool operator==(const WeaponPoison&, const WeaponPoison&) = default;
};

struct FastTravelState {
  bool travel_disabled = false;
  bool wait_disabled = false;
  bool keep = false;
  friend bool operator==(const FastTravelState&, const FastTravelState&) = default;
};

// The results against one Caravan opponent.
struct CaravanRecord {
  std::uint32_t won = 0;
  std::uint32_t lost = 0;
  std::uint64_t winnings = 0;
  std::uint64_t losses = 0;
  std::uint32_t biggest_pot = 0;
  friend bool operator==(const CaravanRecord&, const CaravanRecord&) = default;
};

struct CaravanState {
  FormList cards;  // in the order held, repeats allowed
  FormList deck;
  std::uint8_t help = 0;
  std::map<FormId, CaravanRecord> records;
  friend bool operator==(const CaravanState&, const CaravanState&) = default;
};

struct ClaimedStage {
  std::int32_t stage = 0;
  std::optional<std::pair<FormId, bool>> line;
  friend bool operator==(const ClaimedStage&, const ClaimedStage&) = default;
};

struct ClaimsState {
  std::map<FormId, std::vector<ClaimedStage>> stages;  // by quest
  std::map<FormId, std::set<std::int32_t>> done;
  std::map<FormId, FloatPair> reputation;
  FormSet markers;
  friend bool operator==(const ClaimsState&, const ClaimsState&) = default;
};

struct QuestSyncState {
  std::optional<bool> on;
  std::set<std::string> sat_out;  // ordered by bytes
  friend bool operator==(const QuestSyncState&, const QuestSyncState&) = default;
};

// The appearance of a character.
struct CharacterLook {
  FormId race = 0;
  bool female = false;
  std::optional<FormId> hair;
  std::optional<std::array<std::uint8_t, 3>> hair_color;
  std::optional<FormId> eyes;
  FormList head_parts;
  std::vector<float> fggs;  // face-morph values
  std::vector<float> fgga;
  std::vector<float> fgts;
  friend bool operator==(const CharacterLook&, const CharacterLook&) = default;
};

// Who disabled the player's controls.
struct ControlsDisabledBy {
  std::string unit;
  std::optional<FormId> quest;
  std::optional<FormId> reference;
  friend bool operator==(const ControlsDisabledBy&, const ControlsDisabledBy&) = default;
};

struct MarkerOptions {
  bool shown = false;
  bool travel = false;
  bool skip_hidden = false;
  friend bool operator==(const MarkerOptions&, const MarkerOptions&) = default;
};

// Maps keyed by the game's 16-bit codes (skills, needs, statistics).
using CodeFloatMap = std::map<std::uint16_t, double>;

struct PlayerState {
  double xp = 0;
  bool auto_objectives = false;
  std::optional<std::string> name;
  std::map<FormId, std::uint8_t> perks;  // rank
  FormList perk_order;
  FormSet teammate_perks;
  FormSet notes;
  FormSet notes_read;
  std::map<FormId, FloatPair> reputation;  // by faction
  std::map<FormId, FloatPair> reputation_hidden;
  std::optional<bool> female;
  std::optional<CharacterLook> look;
  std::set<std::uint16_t> tag_skills;
  std::map<std::uint8_t, std::uint16_t> tag_slots;  // slot to skill code
  CodeFloatMap skill_points;
  std::set<std::int32_t> achievements;
  std::map<FormId, std::uint32_t> dead_count;
  std::array<bool, 7> controls_disabled{};
  std::optional<ControlsDisabledBy> controls_disabled_by;
  std::optional<bool> hardcore;
  std::map<std::uint16_t, FormId> need_stages;
  CodeFloatMap need_carry;
  CodeFloatMap misc_stats;
  std::optional<bool> show_quest_items;
  FormSet map_markers;
  FormSet travel_markers;
  std::map<FormId, WeaponPoison> weapon_poisons;  // by weapon
  FormSet found_markers;
  std::optional<MarkerOptions> all_markers;
  std::map<FormId, ChallengeProgress> challenges;
  FastTravelState fast_travel;
  FormSet enemy_of;
  std::map<FormId, double> enemy_of_crimes;  // faction to the game day of the crime
  FormSet enemy_of_script;
  FormSet expelled_from;
  bool in_chargen = false;
  std::map<FormId, std::int32_t> casino_levels;
  std::map<FormId, std::int64_t> casino_earnings;
  bool roulette_help_shown = false;
  bool blackjack_help_shown = false;
  bool slots_help_shown = false;
  CaravanState caravan;
  std::uint64_t character_id = 0;
  ClaimsState claims;
  QuestSyncState quest_sync;
  bool power_armor = false;
  bool young = false;
  bool toddler = false;
  std::optional<FormId> no_activation_sound;
  bool location_load_screens_only = false;
  FormList topics;
  std::optional<std::int32_t> level;
  std::optional<FormId> race;
  bool hardcore_was_off = false;
  bool murderer = false;
  std::map<FormId, std::pair<std::uint32_t, std::uint32_t>> crime_counts;
  FormSet crime_enemies;
  std::map<FormId, double> crime_enemy_since;  // faction to game day
  friend bool operator==(const PlayerState&, const PlayerState&) = default;
};

}  // namespace ziz::game
