#pragma once
// The enchantments of worn apparel: while an actor wears an enchanted piece
// of apparel, the enchantment's effects stand on the actor as permanent
// active effects that name the worn item. A refresh brings them in line
// with what the actor wears now. Also the enchanted apparel an actor wears, as
// the refresh and the extender's iteration commands read it.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What the game's "EITM/" record edits say of a form's object effect.
struct ObjectEffectEdit {
  enum class Kind : std::uint8_t { NoEdit, Removed, Enchantment };
  Kind kind = Kind::NoEdit;
  FormId enchantment = 0;  // for Kind::Enchantment
  friend bool operator==(const ObjectEffectEdit&, const ObjectEffectEdit&) = default;
};

// Ends the worn-item effects of items the actor no longer wears (or of all
// of them when the actor is not present) and applies the enchantments of
// newly worn items; an enchantment dispelled while its item stays on is
// not applied again.
void refresh_active_effects(Game& game, FormId actor);

// The edit of the form's object effect, else of its clone source's.
ObjectEffectEdit object_effect_edit(const Game& game, FormId form, FormId source);

// The enchantment a form carries: the game's edits first, then the
// enchantment map, then (not for armour) the record's "EITM" text.
std::optional<FormId> object_effect_of(const Game& game, FormId form);


// (item, enchantment) of each worn armour piece whose object effect is an
// apparel enchantment with effects; ascending, each pair once. Nothing for
// an actor without a live state.
std::vector<std::pair<FormId, FormId>> worn_apparel_enchantments(const Game& game, FormId actor);

}  // namespace ziz::game
