#pragma once
// The effects of a magic item (spell, ingestible, ingredient, enchantment)
// as scripts changed them: the effects added in front, newest first, then
// the authored effects that were not removed, then the effects added at the
// end, oldest first. The authored effects are those of the form a clone was
// made from; the edits are kept under the id the script gave.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/snap/gamedata/items.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The authored effects: those of the form a clone was made from; none when
// the game data gives the item no list.
const std::vector<snap::EffectItem>* base_effect_list(const Game& game, FormId item);

// The positions of the authored effects that are not removed, ascending.
std::vector<std::uint32_t> kept_base_effect_indexes(const Game& game, FormId item);

// The effective list: the authored list itself when the item has no edits.
class MagicItemEffects {
 public:
  std::span<const snap::EffectItem> items() const { return in_place_ ? *in_place_ : std::span(built_); }

 private:
  friend MagicItemEffects magic_item_effects(const Game& game, FormId item);
  const std::vector<snap::EffectItem>* in_place_ = nullptr;
  std::vector<snap::EffectItem> built_;
};
MagicItemEffects magic_item_effects(const Game& game, FormId item);
std::size_t magic_item_effect_count(const Game& game, FormId item);

// Where position n of the effective list comes from.
enum class EffectSource : std::uint8_t { front, base, end };
struct EffectPosition {
  EffectSource source = EffectSource::base;
  std::size_t index = 0;  // in the front list, the authored list or the end list
  friend bool operator==(const EffectPosition&, const EffectPosition&) = default;
};
std::optional<EffectPosition> nth_magic_item_effect(const Game& game, FormId item, std::size_t n);

// The added effect at the index of the front or the end list.
const snap::EffectItem* added_effect_record(const Game& game, FormId item, bool end_list, std::size_t index);
snap::EffectItem* added_effect_record_mut(Game& game, FormId item, bool end_list, std::size_t index);

// What casting the item walks: every authored effect at its authored place,
// with the numbers scripts set for it (the cast leaves out those the item's
// removed effects name), then the front list newest first, then the end
// list oldest first.
std::vector<snap::EffectItem> magic_item_effects_for_apply(const Game& game, FormId item);
// The effects a cast of the item applies, each with its place in that walk:
// the walk without the authored effects scripts removed.
struct WalkedEffect {
  std::size_t index = 0;
  snap::EffectItem effect;
};
std::vector<WalkedEffect> magic_item_cast_effects(const Game& game, FormId item);
// The record at a place of that walk (an active effect's index): the
// authored effect there, removed or not, else the added effect; its
// conditions and base effect as the running game keeps them, its numbers
// without what scripts set for an authored one.
const snap::EffectItem* effect_record_for_apply(const Game& game, FormId item, std::size_t index);
// The conditions of the effect at a place of that walk: for an authored
// effect the list scripts edited under the item's id, else the record's.
const snap::ConditionList* effect_conditions_for_apply(const Game& game, FormId item, std::size_t index);

// The magnitude, area and duration of each authored effect, with the
// numbers scripts set for the item as given.
std::vector<std::array<double, 3>> base_effect_traits(const Game& game, FormId item);
// Trait 0-2 of an added effect (list 0 the front one, any other the end
// one): the number a script set, else the record's.
std::optional<double> added_effect_trait(const Game& game, FormId item, std::uint8_t list, std::size_t index,
                                         std::uint32_t trait);
// The record keeps the value clamped to 32 bits; the override keeps it as given.
void set_added_effect_trait(Game& game, FormId item, std::uint8_t list, std::size_t index, std::uint32_t trait,
                            double value);
// Removes an added effect; the traits set for later effects of that list
// move down with them.
void remove_added_effect(Game& game, FormId item, bool end_list, std::size_t index);

}  // namespace ziz::game
