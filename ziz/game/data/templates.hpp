#pragma once
// Actor templates: the base that supplies one aspect of an actor's data,
// through leveled actor lists and template links. A walk draws its random
// numbers from a generator of its own, seeded from the reference, so the
// answer is the same every time it is asked and after a save and load.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/base/chacha.hpp"

namespace ziz::snap {
struct GameData;
struct ActorBaseData;
}  // namespace ziz::snap

namespace ziz::sim {
struct World;
struct RefLevel;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class TemplateAspect : std::uint8_t {
  Traits, Stats, Factions, ActorEffects, AiData, AiPackages, Model, BaseData, Inventory, Script, None,
};

// One list as the walk reads it.
struct WalkList {
  std::vector<std::pair<std::uint16_t, FormId>> entries;  // level and form, in list order
  std::uint8_t chance_none = 0;
  bool all_levels = false;
};

// The state of one walk.
struct LeveledPick {
  std::uint32_t seed = 0;
  std::uint16_t level = 0;
  bool all_levels = false;
  std::optional<ChaCha8> rng;  // seeded when first needed
  std::vector<std::pair<FormId, FormId>> picks;
  std::vector<FormId> nones;
};

struct TemplateAnswer {
  FormId base = 0;  // 0 when the walk leads to no actor base
  const snap::ActorBaseData* record = nullptr;
};

// One choice from one list; a list met again in the walk answers the same.
std::optional<FormId> leveled_pick(LeveledPick& pick, FormId list_id, const WalkList& list);

// A form followed through the game data's leveled lists to an actor base.
std::pair<bool, FormId> leveled_actor_base_data(const snap::GameData& data, FormId form, LeveledPick& pick);
// The same, with the game's own versions of changed lists.
std::pair<bool, FormId> leveled_actor_base(const Game& game, FormId form, LeveledPick& pick);

TemplateAnswer template_chain_data(const snap::GameData& data, FormId base, std::uint32_t seed,
                                   std::uint16_t level, bool all_levels, TemplateAspect aspect);
TemplateAnswer template_chain(const Game& game, FormId base, std::uint32_t seed, std::uint16_t level,
                              bool all_levels, TemplateAspect aspect);

// The base that supplies `aspect` for `reference`, whose base form is `base`.
TemplateAnswer template_source(const Game& game, FormId base, FormId reference, TemplateAspect aspect);

// The seed of a reference's leveled walks: its id mixed with its re-roll
// count (`rolls`).
std::uint32_t leveled_seed(const Game& game, FormId reference);
// The level at which the reference's lists choose: the player's level
// (1 to 65535) through the reference's zone, as `world` tells it.
sim::RefLevel leveled_level(const Game& game, const sim::World& world, FormId reference);

// Whether the running game changed any leveled list, and whether the base
// reaches one it changed through templates (for the aspect) and list
// entries, at most 32 steps deep.
bool any_leveled_list_edits(const Game& game);
bool leveled_list_edit_reached(const Game& game, FormId base, TemplateAspect aspect);

// The game's own version of a leveled list it changed; none otherwise.
std::optional<WalkList> leveled_form_entries(const Game& game, FormId form);

// Template links followed inside the game data alone, with no leveled step
// and no seed; a chain with a 16th link gives the starting form.
FormId template_base(const snap::GameData& data, FormId form, TemplateAspect aspect);

// The traits base of a reference, with the level taken from `world`; the
// base itself when the walk finds nothing.
FormId traits_base(const Game& game, const sim::World& world, FormId base, FormId reference);

// Every actor base the form can lead to, whatever the levels and chances,
// ascending and without repeats.
std::vector<FormId> possible_bases(const snap::GameData& data, FormId form, TemplateAspect aspect);

// The effective base of a placed actor while the game is built, before any
// list changed: its placed base through leveled lists and the traits
// templates; none when the first step finds no actor base.
std::optional<FormId> placed_actor_base(const snap::GameData& data, FormId placed_base, FormId reference,
                                        std::uint16_t level, bool all_levels);

}  // namespace ziz::game
