#pragma once
// The live world: what changed since the plugins, over the borrowed first two
// snapshot parts. Placed references get a live state the first time they
// change; everything else reads through to the static data.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/errors.hpp"
#include "ziz/sim/world/live_ids.hpp"
#include "ziz/sim/world/live_refs.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::sim {

struct JournalEntry {
  std::uint64_t stamp = 0;
  FormId ref = 0;
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};
inline constexpr std::size_t JOURNAL_CAPACITY = 2048;

// A precise clock value and the 32-bit global value it was taken for.
using ClockPair = std::pair<double, float>;

// Provenance of a temporary copy of a scene object.
struct SceneSource {
  std::optional<std::string> name;
  FormId base = 0;
  friend bool operator==(const SceneSource&, const SceneSource&) = default;
};

struct World {
  const snap::SimData* sim = nullptr;
  const snap::WorldData* world_data = nullptr;
  SimConfig config;
  std::optional<std::uint16_t> player_level_now;
  bool zone_levels_follow_player = false;

  ChaCha8 rng;

  std::optional<FormId> game_hour_id;
  std::optional<FormId> days_passed_id;
  std::optional<ClockPair> clock_hour;
  std::optional<ClockPair> clock_days_passed;

  LiveRefs live_refs;
  LiveIds live_ids;
  FormId next_dynamic = DYNAMIC_FIRST;
  std::map<FormId, FormId> deleted_created;
  std::set<FormId> dynamic_object_refs;
  std::uint64_t dynamic_object_changes = 1;
  ChangedIds changed_ids;
  std::uint64_t change_stamp = 0;
  std::vector<JournalEntry> change_journal;
  std::uint64_t journal_reset_stamp = 0;
  // Heap-held so that the world stays movable.
  std::unique_ptr<GuardedCellIndex> cell_index = std::make_unique<GuardedCellIndex>();
  std::map<FormId, std::optional<EnableLink>> enable_parent_overrides;
  std::set<FormId> dynamic_enable_parents;
  // How many present overrides name each dynamic parent, so that a parent
  // leaves the set above with its last child without a walk over the links.
  std::map<FormId, std::size_t> dynamic_parent_children;
  std::set<FormId> explicit_state_refs;
  std::map<FormId, SceneSource> scene_copies;  // keyed by the copy's alias base
  std::map<FormId, FormId> created_inventory_sources;
  std::map<FormId, FormId> inventory_sources;
  std::map<FormId, FormId> death_items;
  std::map<FormId, bool> default_open;
  std::map<FormId, RefLevel> ref_levels;
  // The effective bases of placed leveled or templated actors, where they
  // differ from the placed base; a placed actor takes its base from here
  // when it first gets a live state. The game fills it when it is built.
  std::map<FormId, FormId> placed_actor_bases;
  std::uint64_t lock_changes = 0;

  // Every number in here is a 32-bit float widened; only a form id stored
  // whole (which a float would round from 2^24 up) needs the width.
  std::map<FormId, double> globals;
  std::map<std::string, snap::Setting> setting_overrides;  // lower-case names
  std::map<FormId, bool> quest_objects;
  std::map<FormId, FormId> clone_aliases;
  std::map<FormId, BaseOverride> base_overrides;
  std::map<FormId, bool> container_respawn_overrides;
  std::map<FormId, std::vector<ItemEntry>> content_overrides;
  bool power_armor_training = false;

  std::map<FormId, LeveledList> leveled_overrides;
  std::map<FormId, std::vector<LeveledEntry>> leveled_added;
  std::map<FormId, std::uint16_t> zone_levels;
  std::map<FormId, bool> zone_respawns;
  std::map<FormId, std::int8_t> zone_min_level_overrides;
  std::map<FormId, bool> zone_match_pc_overrides;
  std::map<FormId, std::optional<FormId>> ref_zone_overrides;
  std::map<FormId, std::optional<FormId>> cell_zone_overrides;
  std::map<FormId, std::optional<FormId>> worldspace_zone_overrides;
  std::map<FormId, float> detached_cells;

  std::map<FormId, double> carry_bonus;
  std::map<FormId, WeightRules> weight_rules;

  std::uint64_t instance_stamp = 0;

  // The level the game set during play, else the configured one.
  std::uint16_t player_level() const { return player_level_now.value_or(config.player_level); }
  bool is_live(FormId id) const { return live_refs.contains(id); }
  const RefState* live_ref(FormId id) const { return live_refs.find_state(id); }
};

World new_world(const snap::SimData& sim, const snap::WorldData& world, SimConfig config);


// The references made during play that a world holds at most: the ids of
// the dynamic range in use, live or created and deleted. A sixteenth of the
// range, many times what a long game holds: at about half a KiB a
// reference's state the importer keeps these within about 500 MiB, where
// the whole range would take eight GiB. Past it the world makes no
// reference, as when the range is used up.
inline constexpr std::size_t MADE_REFS_LIMIT = std::size_t{1} << 20;
// The references made during play the world holds: its ids in use from
// DYNAMIC_FIRST, live or created and deleted.
std::size_t made_refs_held(const World& world);

// The next free dynamic id, passing over ids that are live or were created
// and deleted; `DynamicIdTaken` once the range is used up, or the world
// holds MADE_REFS_LIMIT references made during play. Advances `next_dynamic`.
SimResult<FormId> take_dynamic_id(World& world);
// Whether `take_dynamic_id` can still hand out `count` ids.
bool dynamic_ids_left(const World& world, std::uint64_t count);
void register_dynamic_object(World& world, FormId id, FormId base);

}  // namespace ziz::sim
