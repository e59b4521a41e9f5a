// The actor data of placed and created actors (scale, factions, limbs,
// script variables, inventory, package, actor values), their ash piles, and
// the three actor-value lists of an actor other than the player.

#include <cmath>

#include "ziz/base/result.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/items.hpp"
#include "ziz/game/convert/script_vars.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/actors.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

namespace key {
// Row names of the conversion report. Where a pair exists, the plural counts what was converted
// and the singular heads what was left out; AV_DAMAGE and AV_PERMANENT serve for both.
constexpr std::string_view SCALE = "actor_scale";
constexpr std::string_view SCALES = "actor_scales";
constexpr std::string_view FACTION = "actor_faction";
constexpr std::string_view FACTIONS = "actor_factions";
constexpr std::string_view LIMBS = "actor_limbs_gone";
constexpr std::string_view SCRIPT_VARS = "actor_script_vars";
constexpr std::string_view SCRIPT_VAR = "actor_script_var";
constexpr std::string_view INVENTORIES = "actor_inventories";
constexpr std::string_view PACKAGE = "actor_package";
constexpr std::string_view PACKAGES = "actor_packages";
constexpr std::string_view DEAD = "actor_dead";
constexpr std::string_view ASH_PILE = "actor_ash_pile";
constexpr std::string_view ASH_PILES = "actor_ash_piles";
constexpr std::string_view AV_DAMAGE = "actor_av_damage";
constexpr std::string_view AV_BASE_OVERRIDE = "actor_av_base_override";
constexpr std::string_view AV_BASE_OVERRIDES = "actor_av_base_overrides";
constexpr std::string_view AV_PERMANENT = "actor_av_permanent";
}  // namespace key

constexpr std::string_view NOT_FACTION = "not a FACT record";
constexpr std::string_view PILE_NOT_PLACED = "ash pile reference not placed in load order";
constexpr std::uint32_t FORM_DISABLED = 0x800, FORM_DELETED = 0x20, FORM_TALKED = 0x40, FORM_DEAD = 0x10000;
// Valid indexes run from 0 to 76; convert_actor_values skips higher ones without a report.
constexpr std::uint32_t AV_COUNT = 77;

using AshPiles = std::vector<std::pair<FormId, std::uint32_t>>;

// For these codes a saved positive number is kept as a value of its own in actor_values, not as
// damage.
bool is_need(std::uint32_t code) { return code == 54 || code == 73 || code == 74 || code == 75; }

// Steps shared by both actor passes; true when any applied. A created actor
// skips unusable factions and packages without a report.
bool convert_actor_data(Conversion& c, FormId actor, const save::ActorBody& body, bool created, AshPiles& piles) {
  // Set by each step that applied something. For a placed actor it decides whether the change form
  // counts as handled, so a step that only reports must leave it alone.
  bool applied = false;
  if (body.scale) {
    const float s = *body.scale;
    if (!std::isfinite(s)) {
      // Tested first, because a NaN would fail the comparisons below and vanish without a report.
      c.leave_out(key::SCALE, REASON_NON_FINITE);
    } else if (s > 0.0f && std::fabs(s - 1.0f) > 0.00001f) {
      // A scale of zero or less, or one within 0.00001 of 1, is passed over silently and leaves
      // the reference as it was.
      if (auto state = sim::ref_mut(c.game.sim, actor)) {
        (*state)->scale = s;
        c.count(key::SCALES);
        applied = true;
      }
    }
  }
  for (const save::RankedForm& f : body.factions) {
    std::optional<FormId> faction;
    if (created) {
      if (auto id = resolve_save_form(c.mods, f.form); id && c.is_record(*id, "FACT")) faction = *id;
    } else if (auto id = c.resolve(key::FACTION, f.form)) {
      if (c.is_record(*id, "FACT")) faction = *id;
      else c.leave_out(key::FACTION, NOT_FACTION);
    }
    if (!faction) continue;
    // The cast turns a saved rank of 0xFF into -1. A faction listed twice keeps its last rank, but
    // both entries are counted.
    actor_entry_mut(c.game, actor).factions.insert_or_assign(*faction, static_cast<std::int8_t>(f.rank));
    c.count(key::FACTIONS);
    applied = true;
  }
  for (const auto& [limb, gone] : body.limbs_gone) {
    actor_entry_mut(c.game, actor).limbs_gone.insert_or_assign(static_cast<std::int32_t>(limb), gone);
    c.count(key::LIMBS);
    applied = true;
  }
  if (body.ash_pile) {
    // Only noted here: the pile may be a created reference, whose new id has to be looked up.
    // convert_ash_piles makes the link later, and the actor counts as applied even if the pile is
    // not found then.
    piles.emplace_back(actor, *body.ash_pile);
    applied = true;
  }
  // The call stands before || so that it runs even when an earlier step has already applied
  // something.
  if (body.script)
    applied = convert_saved_ref_vars(c.game, actor, *body.script, c.mods, c.created_ref_ids,
                                     key::SCRIPT_VARS, key::SCRIPT_VAR, c.report.converted, c.report.left_out) ||
              applied;
  if (body.inventory && convert_actor_items(c, actor, *body.inventory)) {
    c.count(key::INVENTORIES);
    applied = true;
  }
  if (body.package) {
    std::optional<FormId> package;
    if (created) {
      if (auto id = resolve_save_form(c.mods, body.package)) package = *id;
    } else {
      package = c.resolve(key::PACKAGE, body.package);
    }
    // A form that resolves but is no PACK record is dropped without a report, for placed and
    // created actors alike.
    if (package && c.is_record(*package, "PACK")) {
      actor_entry_mut(c.game, actor).current_package = *package;
      c.count(key::PACKAGES);
      applied = true;
    }
  }
  // Called first here too, since applied on the left would skip the actor values.
  return convert_actor_values(c, actor, body.av_damage, body.av_base_overrides, body.av_permanent) || applied;
}

}  // namespace

bool convert_actor_values(Conversion& c, FormId actor, std::span<const save::AvEntry> damage,
                          std::span<const save::AvEntry> base_overrides, std::span<const save::AvEntry> permanent) {
  // The lists are taken in a fixed order. Needs from the damage list and base overrides both land
  // in actor_values, so for the same code the override replaces the need. An actor whose entries
  // are all dropped gets no entry from this function.
  bool written = false;
  for (const save::AvEntry& e : damage) {
    if (!std::isfinite(e.value)) {
      c.leave_out(key::AV_DAMAGE, REASON_NON_FINITE);
      continue;
    }
    if (e.index >= AV_COUNT) continue;
    const auto code = static_cast<std::uint16_t>(e.index);
    const double v = e.value;
    if (is_need(e.index)) {
      // A need of 12.5 is stored as 12.5; zero or less stores nothing.
      if (v <= 0.0) continue;
      actor_entry_mut(c.game, actor).actor_values.insert_or_assign(code, v);
    } else {
      // Damage is saved as a negative number and kept as a positive one: -40 becomes 40, while a
      // gain of 40 is skipped.
      if (v >= 0.0) continue;
      actor_entry_mut(c.game, actor).av_damage.insert_or_assign(code, -v);
    }
    c.count(key::AV_DAMAGE);
    written = true;
  }
  for (const save::AvEntry& e : base_overrides) {
    if (!std::isfinite(e.value)) {
      c.leave_out(key::AV_BASE_OVERRIDE, REASON_NON_FINITE);
      continue;
    }
    if (e.index >= AV_COUNT) continue;
    actor_entry_mut(c.game, actor).actor_values.insert_or_assign(static_cast<std::uint16_t>(e.index), e.value);
    c.count(key::AV_BASE_OVERRIDES);
    written = true;
  }
  for (const save::AvEntry& e : permanent) {
    if (!std::isfinite(e.value)) {
      c.leave_out(key::AV_PERMANENT, REASON_NON_FINITE);
      continue;
    }
    // The comparison is also true for -0.0f, so neither zero makes an entry.
    if (e.index >= AV_COUNT || e.value == 0.0f) continue;
    actor_entry_mut(c.game, actor).av_permanent.insert_or_assign(static_cast<std::uint16_t>(e.index), e.value);
    c.count(key::AV_PERMANENT);
    written = true;
  }
  return written;
}

void convert_placed_actors(Conversion& c, AshPiles& piles) {
  for (const save::ActorChange& a : save::read_actor_changes(c.save)) {
    auto actor = resolve_save_form(c.mods, a.form_id);
    if (!actor || sim::placed_ref(c.world, *actor) == nullptr) continue;
    // The id is recorded as the save has it, not as resolved. A form from which nothing was
    // applied stays unhandled, and the final scan can still report it.
    if (convert_actor_data(c, *actor, a.body, false, piles)) c.handled.placed_actors.insert(a.form_id);
  }
}

void convert_created_actors(Conversion& c, AshPiles& piles) {
  for (const CreatedActorWork& w : c.created_actors) {
    // A created actor without saved data keeps the state it was placed with.
    if (!w.change.body) continue;
    const save::ActorBody& body = *w.change.body;
    if (body.form_flags) {
      const std::uint32_t f = *body.form_flags;
      // The saved bit means disabled, so it is inverted for set_enabled; the deleted bit is passed
      // on as it is.
      ziz::ignore(sim::set_enabled(c.game.sim, w.id, (f & FORM_DISABLED) == 0),
                  "an actor the world does not hold keeps no flags; the save's other records still convert");
      ziz::ignore(sim::set_deleted(c.game.sim, w.id, (f & FORM_DELETED) != 0),
                  "an actor the world does not hold keeps no flags; the save's other records still convert");
      // These two bits only ever set a mark; a clear bit leaves the entry untouched.
      if (f & FORM_TALKED) actor_entry_mut(c.game, w.id).talked_to_pc = true;
      if (f & FORM_DEAD) {
        actor_entry_mut(c.game, w.id).dead = true;
        c.count(key::DEAD);
      }
    }
    convert_actor_data(c, w.id, body, true, piles);
  }
}

void convert_ash_piles(Conversion& c, const AshPiles& piles) {
  // Needs created_ref_ids to be filled already, as saved ids from CREATED_FORM_BASE up are found
  // only there. Lower ids go through the load order and must name a placed reference.
  for (const auto& [actor, saved] : piles) {
    std::optional<FormId> pile;
    if (saved >= save::CREATED_FORM_BASE) {
      if (auto it = c.created_ref_ids.find(saved); it != c.created_ref_ids.end()) pile = it->second;
    } else if (auto id = resolve_save_form(c.mods, saved); id && sim::placed_ref(c.world, *id) != nullptr) {
      pile = *id;
    }
    if (!pile) {
      c.leave_out(key::ASH_PILE, PILE_NOT_PLACED);
      continue;
    }
    // The link is written on both sides, so that each entry leads to the other.
    actor_entry_mut(c.game, actor).ash_pile = *pile;
    actor_entry_mut(c.game, *pile).ash_pile_source = actor;
    c.count(key::ASH_PILES);
  }
}

}  // namespace ziz::game
