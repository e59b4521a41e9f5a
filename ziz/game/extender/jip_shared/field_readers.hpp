#pragma once
// Record fields read the way the record-field commands read them: the edit
// overlay first (a clone inheriting its source's edits), then the record.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/esm/decode.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::snap {
struct GameData;
struct NameFlag;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A number as stored; a form or an array as its id; a text or nothing 0.
double form_field_as_number(const Game& game, FormId form, std::string_view tag, std::string_view path);
// Stores the value as the overlay entry "tag/path".
void set_form_field_text(Game& game, FormId form, std::string_view tag, std::string_view path,
                         script::ScriptValue value);
// "red", "green" or "blue" of the DNAM colour at the path.
double color_component(const Game& game, FormId form, std::string_view color_path, std::string_view component);
// An NPC's or creature's death item (INAM) and template (TPLT).
std::optional<FormId> death_item_of(const Game& game, FormId form);
std::optional<FormId> actor_template_of(const Game& game, FormId form);

struct ActorBaseArg {
  bool pass = false;
  FormId base = 0;
  friend bool operator==(const ActorBaseArg&, const ActorBaseArg&) = default;
};
// The argument as a form, else the calling reference, taken to its base;
// passes for an NPC_ or CREA.
ActorBaseArg arg_actor_base(std::span<const script::ScriptValue> args, std::optional<FormId> receiver,
                            const Game& game, std::size_t index);

// A form's spell list: the one scripts set for the id itself, else its
// record's SPLO ids (hexadecimal texts) from the last to the first.
std::vector<FormId> spell_list_ids(const Game& game, FormId form);
// 0 without a form.
std::size_t spell_list_count(std::optional<FormId> form, const Game& game);

// A base effect's script: the game's for the id as given, else the
// effect's own; only for script effects (after clones).
std::optional<FormId> base_effect_script(const Game& game, FormId effect);
// Class 2 medium, 3 heavy, any other light.
void set_armor_class(Game& game, FormId armor, std::int64_t armor_class);
// The weight class that general flags give: 3 heavy (bit 7), 2 medium
// (bit 3), else 1 light.
constexpr std::uint8_t armor_class_of_flags(std::uint64_t flags) {
  if (flags & 0x80) return 3;
  if (flags & 0x08) return 2;
  return 1;
}
// The rank a script gave the base form in the faction.
std::optional<std::int8_t> faction_rank_override(const Game& game, FormId base, FormId faction);
const snap::NameFlag* recipe_category_entry(const snap::GameData& data, FormId form);

}  // namespace ziz::game
