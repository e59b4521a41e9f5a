/*
 * Computes what an actor's perks make of a starting number at one entry point. The perks are
 * gathered first, then the effects of each perk's highest reached rank are filtered by their
 * conditions and sorted, and finally the survivors are applied in turn, each to the result of the
 * one before. Conditions are therefore all evaluated before the first step changes the value. The
 * random generator in the game state advances when a range effect draws, so the order of effects
 * also decides which draw each one gets.
 */
#include "ziz/game/rules/perk_entry_points.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/perk_routines.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// One effect that passed its conditions, with the keys for sorting it. `effect` points into the
// perk record in game.data, so that record must stay in place until the steps have been applied.
struct Applying {
  FormId perk = 0;
  const snap::PerkEntryPoint* effect = nullptr;
  std::uint8_t rank = 0;
  std::uint8_t priority = 0;
  std::size_t order = 0;  // within the perk record
};

// Returns null both for entries of another kind and for effects on another entry point, so callers
// need a single test.
const snap::PerkEntryPoint* entry_point_of(const snap::PerkEntry& e, std::uint8_t entry_point) {
  const auto* p = std::get_if<snap::PerkEntryPoint>(&e.effect);
  return p != nullptr && p->entry_point == entry_point ? p : nullptr;
}

// Every tab of the effect's conditions passes.
bool effect_applies(Game& game, FormId owner, FormId perk, const snap::PerkEntryPoint& e,
                    std::uint8_t entry_point, const std::vector<std::optional<FormId>>& subjects,
                    std::optional<FormId> target) {
  // An absent tab list means the effect does not apply, while a list that is present but empty
  // passes, because the loop below has nothing to reject.
  if (!e.condition_tabs) return false;
  std::vector<std::uint8_t> tabs;
  for (const snap::PerkConditionTab& c : *e.condition_tabs)
    if (std::ranges::find(tabs, c.tab) == tabs.end()) tabs.push_back(c.tab);
  const std::string label = fmt::format("{} entry point {}", form_label(game.data, perk), entry_point);
  for (std::uint8_t tab : tabs) {
    std::vector<snap::Condition> conditions;
    for (const snap::PerkConditionTab& c : *e.condition_tabs)
      if (c.tab == tab) conditions.push_back(c.condition);
    std::optional<FormId> subject = owner;
    std::optional<FormId> tab_target = target;
    // Tab 0 tests the perk's owner against `target`. Higher tabs test a subject from the caller,
    // with the owner as the target: tab 2 reads subjects[1]. A subject that is not supplied fails
    // the whole effect.
    if (tab > 0) {
      if (static_cast<std::size_t>(tab - 1) >= subjects.size() || !subjects[tab - 1]) return false;
      subject = subjects[tab - 1];
      tab_target = owner;
    }
    if (!conditions_pass(evaluate_conditions(game, conditions, subject, tab_target, label))) return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<FormId, std::uint8_t>> actor_perks(const Game& game, FormId actor) {
  std::vector<std::pair<FormId, std::uint8_t>> out;
  if (actor == PLAYER_REF) {
    for (const auto& [perk, rank] : game.player.perks) out.emplace_back(perk, rank);
    return out;
  }
  auto it = game.extra.find(actor);
  if (it == game.extra.end()) return out;
  for (const auto& [perk, rank] : it->second.perks) out.emplace_back(perk, rank);
  // A teammate perk the actor already has is not added again, so the actor's own rank for it
  // stands.
  if (!game.player.teammate_perks.empty() && it->second.teammate && !it->second.dead)
    for (FormId perk : game.player.teammate_perks)
      if (!it->second.perks.contains(perk)) out.emplace_back(perk, 1);
  std::ranges::sort(out);
  return out;
}

EntryPointSteps perk_entry_point_value(Game& game, FormId actor, std::uint8_t entry_point,
                                       const std::vector<std::optional<FormId>>& subjects,
                                       std::optional<FormId> target, double start) {
  std::vector<std::pair<FormId, std::uint8_t>> owned;
  if (actor == PLAYER_REF) {
    owned = actor_perks(game, actor);
  } else if (auto it = game.extra.find(actor); it != game.extra.end()) {
    // Going through actor_perks is needed just for living teammates when teammate perks exist;
    // other actors' perks are copied straight from their entry.
    if (!game.player.teammate_perks.empty() && it->second.teammate && !it->second.dead)
      owned = actor_perks(game, actor);
    else
      for (const auto& [perk, rank] : it->second.perks) owned.emplace_back(perk, rank);
  }

  std::vector<Applying> applying;
  for (const auto& [perk, rank] : owned) {
    auto record = game.data.perks.find(perk);
    if (record == game.data.perks.end()) continue;
    // A stored rank of 0 is treated as 1, so entries of rank 0 still count for it.
    const std::uint8_t effective = rank <= 1 ? 1 : rank;
    std::optional<std::uint8_t> top;
    // The top rank is fixed before conditions are looked at. If the conditions of that rank's
    // effects fail, lower ranks do not step in.
    for (const snap::PerkEntry& e : record->second.entries)
      if (entry_point_of(e, entry_point) != nullptr && e.rank < effective && (!top || e.rank > *top)) top = e.rank;
    if (!top) continue;
    std::size_t order = 0;
    for (const snap::PerkEntry& e : record->second.entries) {
      const snap::PerkEntryPoint* p = entry_point_of(e, entry_point);
      if (p == nullptr || e.rank != *top) continue;
      if (effect_applies(game, actor, perk, *p, entry_point, subjects, target))
        applying.push_back({perk, p, e.rank, e.priority, order++});
    }
  }

  // Lowest priority first; for the player the perk taken later first; then
  // the lower perk id; a perk's effects keep their record order.
  auto taken_from_end = [&](FormId perk) -> std::size_t {
    // With perk_order A, B, C this gives 0 for C and 2 for A; a perk not in the list gets 3 and
    // sorts after them.
    const auto& order = game.player.perk_order;
    for (std::size_t i = order.size(); i-- > 0;)
      if (order[i] == perk) return order.size() - 1 - i;
    return order.size();
  };
  std::ranges::stable_sort(applying, [&](const Applying& a, const Applying& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    if (actor == PLAYER_REF && a.perk != b.perk) {
      const std::size_t pa = taken_from_end(a.perk), pb = taken_from_end(b.perk);
      if (pa != pb) return pa < pb;
    }
    // Effects that tie here belong to the same perk, and the stable sort leaves them in the order
    // they were collected.
    return a.perk < b.perk;
  });

  EntryPointSteps out{start, {}};
  auto read_value = [&](std::uint16_t code) { return clamped_actor_value(game, actor, code); };
  // Dropping 8 of the 32 bits leaves 24, which scaled by 2^-24 give a fraction from 0 up to but
  // not including 1. A draw of 0x80000000 gives 0.5.
  auto fraction = [&]() { return static_cast<double>(game.rng.next_u32() >> 8) * 0x1p-24; };
  for (const Applying& a : applying) {
    const std::optional<EntryStep> step = perk_entry_operation(*a.effect, read_value, fraction);
    // An effect that yields no operation changes nothing and leaves no entry in `steps`.
    if (!step) continue;
    // Order matters: from 10, adding 5 and then multiplying by 2 gives 30, while the reverse gives
    // 25.
    out.value = apply_entry_step(*step, out.value);
    out.steps.emplace_back(out.value, a.perk);
  }
  return out;
}

}  // namespace ziz::game
