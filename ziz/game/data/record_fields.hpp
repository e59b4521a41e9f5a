#pragma once
// Readers of record fields with the game's edits applied: the reference a
// weapon mod or a race names, a cell's grid position, flag words, an actor
// base's flags, an ingestible's data and a magic effect's data; making a
// form playable or not, and writing an armour's flags with the world's
// armour record. Every reader asks the edit overlay first, then
// the game data, following the clone rule where it says so.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/script/vm/value.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/messages.hpp"

namespace ziz::sim {
struct BaseOverride;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The whole field "RNAM", "WMI1" or "WNAM" when it reads as a reference
// other than the null reference.
std::optional<FormId> read_form_rnam(const Game& game, FormId form);
std::optional<FormId> read_form_wmi1(const Game& game, FormId form);
std::optional<FormId> read_form_wnam(const Game& game, FormId form);

// A cell's "XCLC" x and y; 0 each when absent or not a number.
std::pair<double, double> read_cell_grid(const Game& game, FormId cell);

// The field "DATA/" and `name` as an unsigned 32-bit word: a number clamped
// and truncated, a reference or array its id, anything else 0.
std::uint32_t form_field_u32(const Game& game, FormId form, std::string_view name);

// A book's "DATA" flags as a number: the edit "DATA/flags" first, else the
// record's; 0 when neither holds a number.
double book_flags(const Game& game, FormId book);
// The actor-value code of the skill a book teaches: the edit
// "DATA/skill_code" (SetBookSkill keeps the code itself), else the record's
// skill index plus 32; -1 for a book that teaches none.
double book_skill_code(const Game& game, FormId book);

// The ACBS flags word: the game's override, else the edited "ACBS/flags",
// else built from the game data's base of the clone source; 0 without any.
std::uint32_t actor_base_flags(const Game& game, FormId base);

// The model path of a form's base (a reference resolved first): the whole
// "MODL" field as a text, else its "model"; none unless a non-empty text.
std::optional<std::string> model_path(const Game& game, FormId form);

// Makes a form playable or not; for armour through its general-flags byte.
void set_form_playable(Game& game, FormId form, bool playable);

// An ingestible's data (the source of a clone must be an ALCH record), with
// the requested form's own field edits applied.
std::optional<snap::IngestibleData> ingestible_data(const Game& game, FormId form);

// The field at `tag` and `path` (empty for the whole subrecord). A clone
// inherits its source's edits, except a projectile clone and the model of
// any clone. From the record: a number (as the script float it stands for),
// a "0x" text as the reference it names, another text as it is; anything
// else, and no value, gives none.
std::optional<script::ScriptValue> get_form_field(const Game& game, FormId form, std::string_view tag,
                                                  std::string_view path);

// A weapon's skill (the actor-value code) and its type number as the
// running game holds them: a script's edit of the DNAM field first (a clone
// takes its source's), then the game data's skill and type tables for the
// weapon a clone copies. None for a form neither gives a number for.
std::optional<std::int64_t> weapon_skill_code(const Game& game, FormId weapon);
std::optional<std::int64_t> weapon_type_code(const Game& game, FormId weapon);

// A getter of a weapon's record field and the field it reads.
struct WeaponField {
  std::string_view name;  // lower case
  std::string_view tag;
  std::string_view path;
};
extern const std::array<WeaponField, 43> WEAPON_FIELD_NAMES;
const WeaponField* weapon_field(std::string_view name);

// A message's record after the clone rule: a clone of a message shows its
// source's buttons and text.
const snap::MessageData* message_record(const Game& game, FormId message);
// A message's text: the description a script set (the field "DESC", on the
// message or the form it was cloned from), else the record's.
std::optional<std::string> message_text(const Game& game, FormId message);
// A message's flags: an overlay number cut to 32 bits, else the record's.
std::uint32_t message_flags(const Game& game, FormId message);
// How long a notice stays, in seconds: the display time a script set, else
// the record's, else 2.
double message_display_time(const Game& game, FormId message);
// An armour's general flags: the overlay's, else built from its base data
// (weight class, power armour, not playable).
std::uint32_t armor_flags_for_class(const Game& game, FormId armor);

// A base's live stats change as one record: the one in force with `edit`
// applied, stored whole in its place.
void edit_base_override(Game& game, FormId base, const std::function<void(sim::BaseOverride&)>& edit);

// Stores an armour's general-flags byte as the field edit
// "BMDT/general_flags" and keeps the game's power-armour set (bit 0x20),
// playable map (bit 0x40 clear) and the world's armour record in step.
void set_armor_general_flags(Game& game, FormId armor, std::uint32_t flags);
// Stores an armour's biped slot mask and its live slot mask.
void set_armor_biped_flags(Game& game, FormId armor, std::uint32_t mask);

}  // namespace ziz::game
