// The player's active effects with their remaining time, and the place
// where the player stood.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/cell_change.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/player.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/effect_apply.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/global_data.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace key {
constexpr std::string_view EFFECT = "player_active_effect";
constexpr std::string_view EFFECTS = "player_active_effects";
constexpr std::string_view PLACE = "player_place";
}  // namespace key

namespace reason {
constexpr std::string_view NO_EFFECT = "effect index not in source record";
constexpr std::string_view NO_PLAYER = "player reference missing in world";
}  // namespace reason

// Created references are looked up among the ids this conversion gave them, the others through the
// mod index map. Finding no caster is no failure: the effect is converted without one.
std::optional<FormId> caster_of(const Conversion& c, const std::optional<std::uint32_t>& ref) {
  if (!ref) return std::nullopt;
  if (*ref >= save::CREATED_FORM_BASE) {
    auto it = c.created_ref_ids.find(*ref);
    if (it == c.created_ref_ids.end()) return std::nullopt;
    return it->second;
  }
  auto id = resolve_save_form(c.mods, ref);
  if (!id) return std::nullopt;
  return *id;
}

// Gives none when the base effect has no item data or names no actor value; convert_effect still
// keeps such an effect, only without a change.
std::optional<EffectChange> effect_change(const std::optional<snap::ItemData>& d, const snap::EffectItem& e, std::uint32_t magnitude) {
  if (!d) return std::nullopt;
  const std::optional<std::uint16_t> code = effect_value_code(*d, e);
  if (!code) return std::nullopt;
  const std::int64_t a = d->kind;
  EffectChange change;
  change.code = *code;
  change.parts = limb_archetype(a);
  change.amount = static_cast<double>(magnitude);
  // A detrimental effect of magnitude 10 becomes a change of -10.
  if (d->value_a & EFFECT_DETRIMENTAL) change.amount = -change.amount;
  // Without EFFECT_RECOVERS the amount counts per second, and kind 35 does so whatever the flag
  // says. This choice decides whether convert_effect applies the change at once.
  change.kind =
      (d->value_a & EFFECT_RECOVERS) == 0 || a == 35 ? EffectChangeKind::PerSecond : EffectChangeKind::Modifier;
  return change;
}

void convert_effect(Conversion& c, const save::ActiveEffect& saved) {
  if (!std::isfinite(saved.duration) || !std::isfinite(saved.elapsed) || !std::isfinite(saved.magnitude)) {
    c.leave_out(key::EFFECT, REASON_NON_FINITE);
    return;
  }
  // An effect that has run out, such as 60 seconds with 60 elapsed, is dropped without a tally, as
  // is one with no duration.
  if (saved.duration <= 0.0f || saved.duration <= saved.elapsed) return;
  auto source = c.resolve(key::EFFECT, saved.source);
  if (!source) return;
  auto list = c.data.effect_lists.find(*source);
  if (list == c.data.effect_lists.end() || saved.effect_index >= list->second.size()) {
    c.leave_out(key::EFFECT, reason::NO_EFFECT);
    return;
  }
  const snap::EffectItem& e = list->second[saved.effect_index];
  const std::optional<FormId> caster = caster_of(c, saved.ref_1);
  const std::optional<snap::ItemData> d = item_data(c.game, e.effect);
  // A saved magnitude of 0 falls back to the one in the source record. Any other is rounded to a
  // whole number, so 12.5 becomes 13.
  const std::uint32_t magnitude = saved.magnitude != 0.0f
                                      ? saturate_cast<std::uint32_t>(std::round(static_cast<double>(saved.magnitude)))
                                      : e.magnitude;
  std::optional<EffectChange> change = effect_change(d, e, magnitude);
  // An effect whose conditions fail is not dropped: it is stored below as inactive and its change
  // is not applied here.
  const bool pass = effect_conditions_pass(c.game, e, PLAYER_REF, caster,
                                           fmt::format("{} effect {}", form_label(c.data, *source), saved.effect_index));
  // A modifier is applied once, here. A per-second change is only recorded in the active effect.
  if (change && pass && change->kind == EffectChangeKind::Modifier) {
    ref_effect_apply(c.game, PLAYER_REF, *change);
  }
  std::optional<FormId> script;
  // form_a counts as a script only if a loaded script has that id; otherwise the effect is kept
  // without one.
  if (d && d->form_a && script_by_id(c.data, *d->form_a) != nullptr) script = d->form_a;

  ActiveEffect a;
  a.id = c.game.next_effect++;
  a.target = PLAYER_REF;
  a.source = *source;
  a.effect = e.effect;
  a.index = saved.effect_index;
  a.magnitude = magnitude;
  a.duration = saved.duration;
  // A negative elapsed time is raised to 0, so that the time left cannot exceed the duration.
  a.elapsed = std::max(static_cast<double>(saved.elapsed), 0.0);
  a.caster = caster;
  a.script = script;
  a.change = change;
  a.usage = e.effect == USAGE_BASE_EFFECT ? static_cast<double>(magnitude) : 0.0;
  a.inactive = !pass;
  c.game.effects.push_back(std::move(a));
  c.count(key::EFFECTS);
}

bool finite(const std::array<float, 3>& v) { return std::ranges::all_of(v, [](float x) { return std::isfinite(x); }); }

// The place in the player record wins. Failing that, the save's global location is used, which
// supplies no rotation, so the angles stay zero. With neither, the player is not moved.
void convert_place(Conversion& c, const save::FosPlayer& r) {
  std::optional<std::uint32_t> id;
  std::array<float, 3> pos{}, rot{};
  const auto location = save::read_global_type_1(c.save);
  if (r.place) {
    id = r.place->cell;
    pos = r.place->position;
    rot = r.place->rotation;
  } else if (location && location->cell) {
    id = location->cell;
    pos = location->position;
  } else {
    return;
  }
  // All checks come before the first write, so a rejected place leaves the player's cell, position
  // and rotation as they were.
  if (!finite(pos) || !finite(rot)) {
    c.leave_out(key::PLACE, REASON_NON_FINITE_TRANSFORM);
    return;
  }
  auto mapped = c.resolve(key::PLACE, id);
  if (!mapped) return;
  // From here on the cell found from the mapped form and the x and y position is used, not the
  // saved form itself.
  auto cell = find_place_cell(c.world, *mapped, pos[0], pos[1]);
  if (!cell) {
    c.leave_out(key::PLACE, REASON_NO_CELL);
    return;
  }
  auto player = sim::ref_mut(c.game.sim, PLAYER_REF);
  if (!player) {
    c.leave_out(key::PLACE, reason::NO_PLAYER);
    return;
  }
  (*player)->cell = *cell;
  (*player)->pos = pos;
  (*player)->rot = rot;
  // Called after the reference is updated, so the player already stands in the new cell when the
  // follow-up runs.
  activation_followup(c.game, *cell);
  // The location's own cell is passed even when the position came from the player record. Of the
  // rotation, only the first and third angles go in.
  c.place = player_place_record(c.world, location ? location->cell : std::nullopt, c.mods, *cell, pos, rot[0], rot[2]);
  c.count(key::PLACE);
}

}  // namespace

// Effects are converted in saved order, which is also the order of their new ids.
void convert_player_effects_and_place(Conversion& c, const save::FosPlayer& r) {
  for (const save::ActiveEffect& e : r.active_effects) convert_effect(c, e);
  convert_place(c, r);
}

}  // namespace ziz::game
