#pragma once
// Who an actor is: its base record, race, sex, class and voice, with the
// game's overrides layered over the template-resolved base record (the
// player's character, the override tables, the actor's runtime record, last
// the base record); and the few changes scripts make to race, sex and face.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ziz/base/result.hpp"

namespace ziz::snap {
struct ActorBaseData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct ActorBase {
  FormId base = 0;
  const snap::ActorBaseData* record = nullptr;  // null when the base has no record
};

// The base chosen for a placed actor when the game was made, else the
// traits base of the reference's base form; (the reference, none) when the
// reference does not resolve.
ActorBase actor_base_npc(const Game& game, FormId reference);

std::optional<FormId> actor_race(const Game& game, FormId reference);
bool actor_is_female(const Game& game, FormId reference);
// `form` is a reference or a base form.
std::optional<FormId> actor_class(const Game& game, FormId form);
std::optional<FormId> actor_voice_type(const Game& game, FormId reference);
// The player's voice: the game's default voice object for the player's sex,
// the child's one for a player of a child race when the game has one.
std::optional<FormId> player_voice_type(const Game& game);

void set_actor_race(Game& game, FormId reference, FormId race);
// `set_actor_race` and a queued appearance change, unless it has the race already.
void change_actor_race(Game& game, FormId reference, FormId race);
// Follows the older races (positive steps) or the younger ones, at most 16
// links; the race reached, which becomes the actor's when it differs.
std::optional<FormId> aged_race(Game& game, FormId reference, std::int32_t steps);
// 0 male, 1 female, 2 the other sex than now.
void set_actor_sex(Game& game, FormId reference, std::uint8_t value, std::uint8_t queue_flag);
// Matches a target's face to a source (an actor or a race) by a percent.
Result<void> match_face_geometry(Game& game, FormId target, FormId source, float percent);

// The record type number of a signature as GetIsObjectType counts it; none
// for a signature the game does not number.
std::optional<std::uint16_t> form_type_number(const std::array<std::uint8_t, 4>& signature);

// Whether the actor's race is a child race, as IsChild answers.
bool actor_is_child(const Game& game, FormId actor);

}  // namespace ziz::game
