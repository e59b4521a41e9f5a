#include "ziz/game/actors/equip_stat_effects.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t ENTRY_POINT_BOOK_BONUS = 11;
constexpr std::uint16_t STAT_BOOKS_READ = 15;
constexpr double SKILL_CAP = 100;

// The skill a book teaches: its flags' bit 0 says it teaches one, and the
// skill must be an actor-value code. A clone teaches what its source does.
std::optional<std::uint16_t> taught_skill(const Game& game, FormId item) {
  const auto type = game.data.record_types.find(clone_source(game, item));
  if (type == game.data.record_types.end() || type->second != esm::make_signature("BOOK")) return std::nullopt;
  if ((saturate_cast<std::uint64_t>(book_flags(game, item)) & 1) == 0) return std::nullopt;
  const double code = book_skill_code(game, item);
  return exact_cast<std::uint16_t>(code);
}

std::optional<double> current(Game& game, FormId actor, std::uint16_t skill) {
  const Result<double> v = actor_value(game, actor, skill);
  return v ? std::optional<double>(*v) : std::nullopt;
}

}  // namespace

std::optional<BookReading> equip_stat_effects(Game& game, FormId actor, FormId item) {
  const std::optional<std::uint16_t> skill = taught_skill(game, item);
  if (!skill) return std::nullopt;
  BookReading out;
  out.book = item;
  out.skill = *skill;

  const double base_bonus = sim::game_setting_f32(game.sim, "fBookPerkBonus").value_or(3.0f);
  const PerkValue bonus =
      perk_entry_point_value(game, actor, ENTRY_POINT_BOOK_BONUS, {}, std::nullopt, base_bonus);
  out.bonus = bonus.value;
  for (const auto& [value, perk] : bonus.steps) out.perks.push_back(perk);

  out.before = current(game, actor, *skill);
  // The cap counts the base and the permanent modifier, not damage or
  // temporary effects; an unreadable base counts as 0.
  const double cap_base = actor_value_current_or_stored(game, actor, *skill);
  const double room = SKILL_CAP - cap_base;
  double points = std::trunc(out.bonus);
  if (!std::isnan(room)) points = std::min(points, room);
  if (!(points >= 0)) points = 0;  // NaN too
  out.points = points;

  if (points != 0) ziz::ignore(force_actor_value(game, actor, *skill, points),
      "the skill read back below shows what the book gave; an actor without values gains nothing");
  out.after = current(game, actor, *skill);

  // The player's count grows with every reading, even one that adds nothing.
  if (actor == PLAYER_REF) add_misc_stat(game, STAT_BOOKS_READ, 1);
  record_event(game, event::BookRead{out.perks, out.points, out.after.value_or(0), actor, item, *skill});
  return out;
}

}  // namespace ziz::game
