/*
 * Finds which perk effects act on an actor at an entry point and runs a number through them.
 * apply_perk_entry_points selects and orders the effects, perk_entry_point_value turns them into
 * steps and applies them one after another, and entry_point_value_noting_perks also records which
 * perks contributed. Selection finishes before the first step is applied, so conditions do not see
 * the running value. Condition checks and random draws both work on the shared game state, which
 * is why it is passed as mutable.
 */
#include "ziz/game/rules/perks.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/draws.hpp"
#include "ziz/game/rules/perk_entries.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t PERK_ENTRY_POINT = 1;  // the effect variant of an entry point
constexpr std::uint8_t RANDOM_RANGE = 4;     // the function type that draws

const snap::PerkEntryPoint* entry_point_of(const snap::PerkEntry& e, std::uint8_t entry_point) {
  const auto* ep = std::get_if<PERK_ENTRY_POINT>(&e.effect);
  return ep != nullptr && ep->entry_point == entry_point ? ep : nullptr;
}

// Whether every tab of the effect's conditions passes.
bool effect_applies(Game& game, FormId owner, FormId perk, std::uint8_t entry_point,
                    const std::vector<snap::PerkConditionTab>& tabs, PerkSubjects subjects,
                    std::optional<FormId> target) {
  // No conditions means nothing can fail. Returning here also avoids building the label.
  if (tabs.empty()) return true;
  const std::string label = fmt::format("{} entry point {}", form_label(game.data, perk), entry_point);
  // The tabs are alternatives to nobody: all must pass, and evaluation stops at the first that
  // fails, so the order of first appearance decides which tabs are evaluated.
  std::vector<std::uint8_t> order;  // the tabs in the order they first appear
  order.reserve(4);
  for (const snap::PerkConditionTab& t : tabs)
    if (std::ranges::find(order, t.tab) == order.end()) order.push_back(t.tab);
  std::vector<snap::Condition> conditions;
  for (std::uint8_t tab : order) {
    std::optional<FormId> subject = owner;
    std::optional<FormId> tab_target = target;
    if (tab > 0) {
      // Tab numbers above 0 are one ahead of the index: tab 3 needs subjects[2], so a caller that
      // passes two subjects makes the effect fail. An empty optional in the list fails it too.
      if (tab - 1u >= subjects.size() || !subjects[tab - 1]) return false;
      subject = subjects[tab - 1];
      tab_target = owner;
    }
    // The buffer is reused between tabs, so it has to be emptied or the previous tab's conditions
    // would be tested again with the wrong subject.
    conditions.clear();
    for (const snap::PerkConditionTab& t : tabs)
      if (t.tab == tab) conditions.push_back(t.condition);
    if (!conditions_pass(evaluate_conditions(game, conditions, subject, tab_target, label))) return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<FormId, std::uint8_t>> actor_perks(const Game& game, FormId actor) {
  std::vector<std::pair<FormId, std::uint8_t>> out;
  if (actor == PLAYER_REF) {
    out.assign(game.player.perks.begin(), game.player.perks.end());
    return out;
  }
  auto it = game.extra.find(actor);
  if (it == game.extra.end()) return out;
  out.assign(it->second.perks.begin(), it->second.perks.end());
  // Teammate perks are appended behind the actor's own, which is why the list is sorted again in
  // this branch.
  if (!game.player.teammate_perks.empty() && is_living_teammate(game, actor)) {
    for (FormId perk : game.player.teammate_perks)
      if (!it->second.perks.contains(perk)) out.emplace_back(perk, 1);
    std::ranges::sort(out);
  }
  return out;
}

std::vector<AppliedPerkEffect> apply_perk_entry_points(Game& game, FormId actor, std::uint8_t entry_point,
                                                       PerkSubjects subjects, std::optional<FormId> target) {
  std::vector<std::pair<FormId, std::uint8_t>> perks;
  if (actor == PLAYER_REF) {
    perks.assign(game.player.perks.begin(), game.player.perks.end());
  } else if (!game.player.teammate_perks.empty() && is_living_teammate(game, actor)) {
    // This call merges in the teammate perks. An actor without an entry, or with no perks, ends up
    // with an empty list and so no effects.
    perks = actor_perks(game, actor);
  } else if (auto it = game.extra.find(actor); it != game.extra.end()) {
    perks.assign(it->second.perks.begin(), it->second.perks.end());
  }

  std::vector<AppliedPerkEffect> out;
  for (const auto& [perk, rank] : perks) {
    const snap::PerkData* record = perk_record(game, perk);
    if (record == nullptr) continue;
    // Rank 0 counts as 1, which lets entries of rank 0 through the strict comparison below.
    const std::uint8_t effective = std::max<std::uint8_t>(rank, 1);
    std::optional<std::uint8_t> top;
    // With entries of ranks 0, 1 and 2 on this entry point and a perk at rank 2, the top is 1.
    // Failing conditions do not bring back the effects of rank 0, since the top is chosen without
    // regard to them.
    for (const snap::PerkEntry& e : record->entries)
      if (entry_point_of(e, entry_point) != nullptr && e.rank < effective && (!top || e.rank > *top)) top = e.rank;
    if (!top) continue;
    for (const snap::PerkEntry& e : record->entries) {
      const snap::PerkEntryPoint* ep = entry_point_of(e, entry_point);
      if (ep == nullptr || e.rank != *top || !ep->condition_tabs) continue;
      if (!effect_applies(game, actor, perk, entry_point, *ep->condition_tabs, subjects, target)) continue;
      // The effect is copied, so the returned list does not depend on the record staying in place.
      out.push_back(AppliedPerkEffect{perk, *ep, e.rank, e.priority});
    }
  }

  // The later-taken perk of the player first among equal priorities.
  const auto from_end = [&](FormId perk) -> std::size_t {
    // A constant for other actors makes this key tie, leaving the perk id to decide.
    if (actor != PLAYER_REF) return 0;
    const FormList& order = game.player.perk_order;
    auto it = std::find(order.rbegin(), order.rend(), perk);
    // The latest perk taken gives 0, the one before it 1; a perk missing from the list gets the
    // largest value and sorts last within its priority.
    return it == order.rend() ? std::numeric_limits<std::size_t>::max()
                              : static_cast<std::size_t>(it - order.rbegin());
  };
  // Effects of one perk with equal priority compare equal, so stability is what keeps them in
  // record order.
  std::ranges::stable_sort(out, [&](const AppliedPerkEffect& a, const AppliedPerkEffect& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    const std::size_t pa = from_end(a.perk), pb = from_end(b.perk);
    if (pa != pb) return pa < pb;
    return a.perk < b.perk;
  });
  return out;
}

PerkValue perk_entry_point_value(Game& game, FormId actor, std::uint8_t entry_point, PerkSubjects subjects,
                                 std::optional<FormId> target, double start) {
  PerkValue out{start, {}};
  for (const AppliedPerkEffect& a : apply_perk_entry_points(game, actor, entry_point, subjects, target)) {
    const auto step = perk_entry_operation(
        a.effect, [&](std::uint16_t code) { return clamped_actor_value(game, actor, code); },
        [&] { return a.effect.entry_function == RANDOM_RANGE ? draw_fraction32(game) : 0.0; });
    if (!step) continue;
    out.value = apply_perk_step(*step, out.value);
    // The recorded number is the running value after this step, not the step's operand: a start of
    // 10 with an Add of 5 records 15.
    out.steps.emplace_back(out.value, a.perk);
  }
  return out;
}

double entry_point_value_noting_perks(Game& game, std::vector<std::pair<FormId, std::uint8_t>>& noted,
                                      FormId actor, std::uint8_t entry_point, double start) {
  PerkValue v = perk_entry_point_value(game, actor, entry_point, {}, std::nullopt, start);
  // Entries are appended to what the caller already has in `noted`. A perk with two effects that
  // act is noted twice, and an effect without an operation is not noted.
  for (const auto& [value, perk] : v.steps) noted.emplace_back(perk, entry_point);
  return v.value;
}

}  // namespace ziz::game
