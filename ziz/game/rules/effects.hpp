#pragma once
// Active magic effects, and two reference queries of the load and
// activation code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ziz::game {

struct Game;
struct MagicCast;
struct ActiveEffect;
using FormId = std::uint32_t;

inline constexpr std::uint16_t BLOCK_SCRIPT_EFFECT_FINISH = 18;
inline constexpr std::uint16_t BLOCK_SCRIPT_EFFECT_UPDATE = 19;

// Ends an effect instance: its ScriptEffectFinish block (when asked and
// the effect is active), its actor-value change undone, its script
// instance gone. The last chem effect on the player may apply the item's
// wearing-off modifier.
void remove_active_effect(Game& game, std::uint32_t effect_id, bool run_finish);

// Ends the target's effect instances of the id, each as `remove_active_effect`
// ends it; whether one was ended. An instance id names one entry of a game
// (a load refuses a state that repeats one), and an entry of the id that
// another actor holds is never ended.
bool end_effects_by_id(Game& game, FormId target, std::uint32_t effect_id);

// Runs a block of a script effect for one instance, with the seconds that
// ScriptEffectElapsedSeconds reads; `hint` is the effect's likely position.
void run_effect_block(Game& game, std::uint32_t effect_id, std::optional<std::size_t> hint,
                      std::uint16_t block_type, double seconds);

// Whether `run_effect_block` would run anything for the effect: its script
// has a block of the type.
bool effect_has_block(const Game& game, const ActiveEffect& effect, std::uint16_t block_type);

// A walk over the active effects in list order that ends some of them, as
// the passage of time does. Each is ended as `remove_active_effect` ends it;
// but when nothing that ending runs can read the list (no finish block, no
// test machinery, a change taken back within the actor's own values, no
// wearing-off modifier), its entry is only marked, and the marked entries
// leave the list together before anything else may look at it: the walk
// calls `settle` before any block, handler or value change that reaches
// further, and at its end. Ending n effects so closes the gaps once rather
// than moving the rest of the list n times.
class EffectWalk {
 public:
  explicit EffectWalk(Game& game) : game_(game) {}
  EffectWalk(const EffectWalk&) = delete;
  EffectWalk& operator=(const EffectWalk&) = delete;
  ~EffectWalk() { settle(); }

  // Where the listed (not ended) entry with the id stands, looked for from
  // the last one found on: ids taken in list order are found at once.
  std::optional<std::size_t> find(std::uint32_t id);
  // `remove_active_effect(game, id, true)`.
  void end(std::uint32_t id);
  // Takes the marked entries out of the list.
  void settle();

 private:
  bool marked(std::size_t at) const;
  bool ends_quietly(const ActiveEffect& effect) const;

  Game& game_;
  std::size_t from_ = 0;              // where the last entry was found
  std::vector<std::size_t> marked_;   // positions of ended entries, ascending
};

// Casts a magic item with plain multipliers; the ids of the effects it made.
std::vector<std::uint32_t> cast_magic_item(Game& game, const MagicCast& cast);

// Whether the reference's base takes its data from templates: an unscripted
// actor base with a template and template flags, or a leveled actor list.
bool ref_base_is_template_actor(const Game& game, FormId reference);

}  // namespace ziz::game
