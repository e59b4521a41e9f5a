/*
 * Searches nested leveled lists for a form and finds rows in the need-stage tables. The deep
 * search shares one table of visited depths and one unpaid flag across its whole recursion, so
 * running out of budget anywhere ends it everywhere.
 */
#include "ziz/game/extender/jip_shared/list_helpers.hpp"

#include <algorithm>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/leveled.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The shallowest depth each list was searched from without finding the
// form; a search from there or deeper can find nothing new.
using Searched = HashMap<FormId, std::uint32_t>;

// Ends the search (unpaid) once the run cannot pay for a list's entries.
bool search(Game& game, FormId list, FormId form, std::uint32_t depth, Searched& searched, bool& unpaid) {
  if (unpaid || depth > LEVELED_SEARCH_DEPTH) return false;
  // A list that holds itself is met again one level deeper and stops here.
  if (auto it = searched.find(list); it != searched.end() && it->second <= depth) return false;
  const std::optional<LeveledListView> view = leveled_list_entries(game, list);
  if (!view) return false;
  // The charge comes before the entries are read, and an unpaid list is not recorded as searched.
  if (!charge_work(game, view->entries.size())) {
    unpaid = true;
    return false;
  }
  searched.insert_or_assign(list, depth);
  // Direct entries are checked before any descent, so a hit here costs no nested charges.
  for (const LeveledEntry& e : view->entries)
    if (e.form == form) return true;
  for (const LeveledEntry& e : view->entries)
    if (search(game, e.form, form, depth + 1, searched, unpaid)) return true;
  return false;
}

}  // namespace

bool leveled_list_has_form_deep(Game& game, FormId list, FormId form, std::uint32_t depth) {
  Searched searched;
  bool unpaid = false;
  return search(game, list, form, depth, searched, unpaid) && !unpaid;
}

const snap::U32Triple* need_stage_row(const snap::GameData& data, FormId stage) {
  const snap::U32Triple* found = nullptr;
  std::uint16_t found_need = 0;
  for (const auto& [need, rows] : data.need_stages) {
    // This keeps the lowest need whatever order the map yields: with stage 7 under needs 9 and 3,
    // the row of 3 wins.
    if (found != nullptr && need > found_need) continue;
    for (const snap::U32Triple& row : rows)
      if (row[0] == stage) {
        found = &row;
        found_need = need;
        break;
      }
  }
  return found;
}

TriplePartner triple_list_partner(std::optional<std::uint32_t> override_value, std::uint32_t value,
                                  const snap::GameData& data) {
  // An override of 0 still counts as found.
  if (override_value) return {true, *override_value};
  if (const snap::U32Triple* row = need_stage_row(data, value)) return {true, (*row)[1]};
  return {};
}

}  // namespace ziz::game
