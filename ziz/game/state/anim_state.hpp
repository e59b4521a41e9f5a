#pragma once
// The animation state a game keeps for its actors: the override table of
// "meshes\AnimGroupOverride" and the picks made from it, the animation paths
// scripts activate by name, the sequence clocks, text keys and the requests
// for the presentation side. The game animates nothing itself; none of this
// is saved.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/game/state/override_lists.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

// ---- override folders and the override table ----------------------------------

struct WeightedFile {
  std::string path;
  double weight = 0;
  friend bool operator==(const WeightedFile&, const WeightedFile&) = default;
};
using WeightedSet = std::vector<WeightedFile>;

// The files and choice sets that apply only with the weapon mods of `mask`
// (bits 1, 2 and 4 for mods 1, 2 and 3; never 0).
struct ModVariant {
  std::vector<std::string> files;
  std::vector<WeightedSet> sets;
  std::uint8_t mask = 0;
  friend bool operator==(const ModVariant&, const ModVariant&) = default;
};

// One override folder's ".kf" files per view: plain files, weighted sets,
// and weapon-mod variants ordered by bit count, then mask.
struct AnimFolderScan {
  std::vector<std::string> third_files;
  std::vector<std::string> first_files;
  std::vector<WeightedSet> third_sets;
  std::vector<WeightedSet> first_sets;
  std::vector<ModVariant> third_mod_variants;
  std::vector<ModVariant> first_mod_variants;
  friend bool operator==(const AnimFolderScan&, const AnimFolderScan&) = default;
};

// One row of the loaded override configuration. The rows that name one
// folder share its scan, which nothing changes once it is loaded.
struct AnimOverrideEntry {
  std::vector<FormId> forms;  // empty: every actor
  std::string folder;         // '\' separated, no leading or trailing '\', case kept
  std::shared_ptr<const AnimFolderScan> scan;
  std::optional<std::string> condition;
  std::int64_t priority = 0;  // larger applies later
  std::uint64_t ordinal = 0;  // position in the table
  bool poll_condition = false;
  friend bool operator==(const AnimOverrideEntry&, const AnimOverrideEntry&) = default;
};

struct AnimChoiceKey {
  std::uint64_t ordinal = 0;
  std::uint64_t set_index = 0;
  std::uint8_t variant_mask = 0;  // 0: the entry's own sets
  std::uint8_t view = 0;
  friend auto operator<=>(const AnimChoiceKey&, const AnimChoiceKey&) = default;
};

// The picks remembered for one actor while its weapon, weapon mods and
// matching rows stay the same.
struct AnimChoiceState {
  std::vector<std::uint64_t> ordinals;
  std::optional<FormId> weapon;
  std::uint8_t weapon_mods = 0;
  std::map<AnimChoiceKey, std::string> picks;
  friend bool operator==(const AnimChoiceState&, const AnimChoiceState&) = default;
};

// The picks draw from `Game::anim_rng`.
struct AnimOverrideState {
  HashMap<FormId, std::vector<std::size_t>> matched_entries;  // rows without a polled condition
  std::map<std::pair<FormId, std::uint8_t>, AnimFileList> override_files;  // (actor, view)
  AnimFileLists file_lists;  // the lists of `override_files`, each kept once
  HashSet<std::string> reported_conditions;
  HashMap<FormId, AnimChoiceState> choices;
  std::vector<AnimOverrideEntry> table;
  bool loaded = false;
  bool in_condition = false;  // while a row's condition runs
  // Ids a condition script added while the table was out; applied to the
  // table when it is put back.
  std::vector<std::pair<FormId, FormId>> deferred_adds;
};

// ---- animation files, active animation paths, clocks --------------------------

struct TextKey {
  double time = 0;
  std::string text;
  friend bool operator==(const TextKey&, const TextKey&) = default;
};

// What the game knows of a ".kf" file, by path key.
struct AnimFile {
  std::string sequence_name;
  std::string accum_root_name;
  std::vector<TextKey> text_keys;
  double frequency = 1;
  double begin_key_time = 0;
  double end_key_time = 0;
  std::int64_t cycle_type = 0;
  friend bool operator==(const AnimFile&, const AnimFile&) = default;
};

// (actor, view, path key).
struct ActiveAnimKey {
  FormId actor = 0;
  std::uint8_t view = 0;
  std::string path;
  friend auto operator<=>(const ActiveAnimKey&, const ActiveAnimKey&) = default;
};

enum class ActiveAnimStateKind : std::uint8_t { active = 0, deactivating = 1 };

struct ActiveAnim {
  ActiveAnimStateKind state = ActiveAnimStateKind::active;
  double deactivated_at = 0;
  std::string path;  // as the script gave it
  std::optional<float> blend_in;
  double time_offset = 0;
  std::uint32_t sequence = 0;
  std::int32_t priority = 0;
  float weight = 1;
  float blend_out = 0.2F;
  std::uint8_t view = 0;
  bool play_once = false;
  friend bool operator==(const ActiveAnim&, const ActiveAnim&) = default;
};

struct AnimTiming {
  double start_time = 0;
  double clock_at_start = 0;
  bool timed = false;  // clear for a play-once activation
  friend bool operator==(const AnimTiming&, const AnimTiming&) = default;
};

struct SavedAnimTime {
  double time = 0;
  float weight = 1;
  friend bool operator==(const SavedAnimTime&, const SavedAnimTime&) = default;
};

struct SequenceClock {
  double time = 0;
  double anchor = 0;
  bool running = false;
  friend bool operator==(const SequenceClock&, const SequenceClock&) = default;
};

struct AdditiveAnim {
  std::string base_path;
  std::uint8_t view = 0;
  double base_value = 0;
  friend bool operator==(const AdditiveAnim&, const AdditiveAnim&) = default;
};

struct AnimTimeRequest {
  std::string path;  // path key
  FormId actor = 0;
  std::uint8_t view = 0;
  double time = 0;
  friend bool operator==(const AnimTimeRequest&, const AnimTimeRequest&) = default;
};

// Text keys and registered lists are scoped to one reference or, with no
// id, to every reference.
using AnimScope = std::optional<FormId>;

// The presentation-side request lists keep this many, dropping the oldest.
inline constexpr std::size_t ANIM_REQUEST_LIMIT = 64;
inline constexpr std::size_t ATTACK_ALLOWED_LIMIT = 1024;

struct GameAnim {
  AnimOverrideState anim_overrides;

  HashMap<std::string, AnimFile> anim_files;
  std::map<ActiveAnimKey, ActiveAnim> active_anims;
  std::map<ActiveAnimKey, AnimTiming> anim_timings;
  std::map<ActiveAnimKey, SavedAnimTime> saved_anim_times;
  std::uint32_t anim_activation_counter = 0;
  std::map<std::pair<FormId, std::uint8_t>, std::vector<std::string>> actor_anim_paths;
  std::map<std::pair<FormId, std::uint8_t>, std::vector<std::string>> weapon_anim_paths;
  std::map<std::tuple<FormId, std::uint8_t, std::string>, script::ScriptValue> anim_path_conditions;
  HashMap<FormId, std::vector<std::string>> activated_anim_paths;

  // The clocks: the running clock is the game's seconds clock; the player's
  // first-person animations run on a clock of their own.
  double first_person_clock = 0;
  std::optional<double> first_person_clock_mark;
  double global_anim_time_shift = 0;
  HashMap<FormId, double> sequence_clock_bases;
  std::map<std::pair<FormId, std::uint8_t>, std::pair<double, double>> global_anim_times;  // time, stamp
  std::map<std::pair<FormId, std::string>, double> sequence_time_offsets;
  std::map<std::pair<FormId, std::string>, double> sequence_weights;
  std::set<std::tuple<FormId, std::uint8_t, std::string>> running_sequences;
  std::map<std::tuple<FormId, std::uint8_t, std::string>, SequenceClock> sequence_clocks;
  std::map<std::pair<FormId, std::string>, float> anim_sequence_frequencies;
  std::map<std::pair<AnimScope, std::string>, std::vector<std::string>> registered_anim_lists;
  HashMap<std::string, std::vector<std::string>> general_anim_lists;

  std::map<std::pair<AnimScope, std::string>, std::vector<TextKey>> anim_text_keys;
  std::map<std::pair<FormId, std::string>, AdditiveAnim> additive_anims;
  std::map<std::tuple<FormId, std::uint8_t, std::string>, AdditiveAnim> additive_anims_by_view;
  std::vector<AnimTimeRequest> anim_time_requests;          // view unused
  std::vector<AnimTimeRequest> anim_time_requests_by_view;
  std::vector<FormId> attack_allowed_actors;
};

}  // namespace ziz::game
