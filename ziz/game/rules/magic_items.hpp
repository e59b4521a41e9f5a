#pragma once
// Magic items (spells, ingestibles, enchantments, abilities) applied to an
// actor as entries of the game's active effects: each effect of the item
// makes an entry, or extends the entry the same item and effect already
// have on the actor.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/game/state/run_machinery.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/snap/gamedata/items.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The base effect whose entries count a usage (the magnitudes applied).
inline constexpr FormId USAGE_BASE_EFFECT = 335;

// Base-effect flag bits as the item table keeps them.
inline constexpr std::uint32_t EFFECT_HOSTILE = 0x1;
inline constexpr std::uint32_t EFFECT_RECOVERS = 0x2;
inline constexpr std::uint32_t EFFECT_DETRIMENTAL = 0x4;

// Archetypes 34 and 35 change the conditions of limbs.
constexpr bool limb_archetype(std::int64_t archetype) { return archetype == 34 || archetype == 35; }

// The actor value that an effect of its base effect's archetype changes:
// for the value-changing archetypes (0, 11, 12, 24, 36 and the limb one 34)
// the value the effect names, else the one its base effect names; for
// archetype 35 the first limb condition (25); none for any other archetype
// or when neither names a value.
std::optional<std::uint16_t> effect_value_code(const snap::ItemData& base, const snap::EffectItem& e);

// Whether the effect's conditions hold on the target (no conditions hold).
bool effect_conditions_pass(Game& game, const snap::EffectItem& e, FormId target, std::optional<FormId> caster,
                            const std::string& label);

// What the caller's perks, skills and settings make of the cast.
struct MagicItemOptions {
  bool only_one = false;  // apply only the effect at `index`
  std::uint64_t index = 0;
  std::optional<FormId> worn;  // the worn item carrying an enchantment
  double magnitude_mult = 1;
  double duration_mult = 1;
  double negative_rad_level_mult = 1;
  double positive_health_mult = 1;
  std::optional<std::uint16_t> limb;
  bool refresh = false;  // a repeat refreshes the duration, and resistance counts
};

// One effect applied or extended by a cast.
struct AppliedEffect {
  std::optional<EffectChange> change;  // as it stands after the effect started
  double duration = 0;
  std::uint32_t id = 0;
  FormId effect = 0;
  bool extended = false;
  bool inactive = false;
  friend bool operator==(const AppliedEffect&, const AppliedEffect&) = default;
};

// Applies the item's effects to the target; effects that cannot be applied
// are left out. A non-permanent cast then raises the block-type-22 events
// of the base effects that took hold.
std::vector<AppliedEffect> apply_magic_item(Game& game, const MagicCast& cast, bool permanent,
                                            const MagicItemOptions& options);

}  // namespace ziz::game
