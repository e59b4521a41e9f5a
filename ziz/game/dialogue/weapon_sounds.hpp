#pragma once
// A weapon's sounds by slot (attack, loop, idle, equip, pick-up, put-down
// ...), with the replacements scripts make for the rest of the game, and
// small tests the extender's commands share.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The weapon record's subrecord (tag, occurrence) behind each sound slot.
inline constexpr std::array<std::pair<std::string_view, std::uint8_t>, 14> WEAPON_SOUND_SLOTS{{
    {"SNAM", 0}, {"SNAM", 1}, {"XNAM", 0}, {"NAM7", 0}, {"TNAM", 0}, {"NAM6", 0}, {"UNAM", 0},
    {"NAM9", 0}, {"NAM8", 0}, {"WMS1", 0}, {"WMS1", 1}, {"WMS2", 0}, {"YNAM", 0}, {"ZNAM", 0},
}};
inline constexpr std::uint8_t PICKUP_SOUND_SLOT = 12;
inline constexpr std::uint8_t PUTDOWN_SOUND_SLOT = 13;

// The sound of the slot of the weapon a form or reference names: the
// game's replacement first, then the authored record; none for a form
// that is no weapon or a slot past 13.
std::optional<FormId> weapon_sound(const Game& game, FormId form, std::uint8_t slot);

// Replaces the slot's sound (none: silence); false, changing nothing, when
// the form is no weapon, the slot is past 13 or the sound is no sound.
bool set_weapon_sound(Game& game, FormId form, std::uint8_t slot, std::optional<FormId> sound);

// Gives a new clone the replacements its source has.
void copy_weapon_sounds(Game& game, FormId from, FormId to);

bool is_weapon_id(const Game& game, FormId id);
// Whether a form or reference names a weapon, the only kind with sound
// slots: a placed weapon answers for its base.
bool has_sound_slots(const Game& game, FormId form);
bool is_sound_id(const Game& game, FormId id);

// The player, or a placed reference of an NPC or creature.
bool is_actor_reference(const Game& game, FormId id);

// The actor's own multiplier, else the game's default, else 1.
double fall_damage_mult(const Game& game, FormId actor);

}  // namespace ziz::game
