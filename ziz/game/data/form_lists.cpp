/*
 * Reads form lists out of up to three tables. A copy in form_list_copies stands for the whole
 * list; without one, the entries of game.form_lists come first and those of the game data follow.
 * form_list_members and form_list_member keep the same order, so an index means the same member in
 * both.
 */
#include "ziz/game/data/form_lists.hpp"

#include <algorithm>

#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool holds(const auto& list, FormId form) { return std::ranges::find(list, form) != list.end(); }

}  // namespace

std::vector<FormId> form_list_members(const Game& game, FormId list) {
  // A copy answers even when it is empty; the other two tables are not looked at behind it.
  if (auto copy = game.form_list_copies.find(list); copy != game.form_list_copies.end()) return copy->second;
  std::vector<FormId> out;
  if (auto it = game.form_lists.find(list); it != game.form_lists.end())
    out.assign(it->second.begin(), it->second.end());
  if (auto it = game.data.form_lists.find(list); it != game.data.form_lists.end())
    out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

std::optional<std::vector<FormId>> paid_form_list_members(Game& game, FormId list) {
  if (!charge_work(game, form_list_work(game, list))) return std::nullopt;
  return form_list_members(game, list);
}

bool paid_form_list_contains(Game& game, FormId list, FormId form) {
  // The charge stands on the left of the &&, so a refused charge skips the search.
  return charge_work(game, form_list_work(game, list)) && form_list_contains(game, list, form);
}

std::optional<FormId> form_list_member(const Game& game, FormId list, std::size_t index) {
  if (auto copy = game.form_list_copies.find(list); copy != game.form_list_copies.end())
    return index < copy->second.size() ? std::optional(copy->second[index]) : std::nullopt;
  if (auto it = game.form_lists.find(list); it != game.form_lists.end()) {
    if (index < it->second.size()) return it->second[index];
    // With 2 added entries and 3 in the game data, index 3 becomes 1 here and picks the data's
    // second entry. The check above proves the index is at least the size, so the unsigned
    // subtraction cannot wrap.
    index -= it->second.size();
  }
  if (auto it = game.data.form_lists.find(list); it != game.data.form_lists.end() && index < it->second.size())
    return it->second[index];
  return std::nullopt;
}

bool form_list_contains(const Game& game, FormId list, FormId form) {
  if (auto copy = game.form_list_copies.find(list); copy != game.form_list_copies.end()) return holds(copy->second, form);
  if (auto it = game.form_lists.find(list); it != game.form_lists.end() && holds(it->second, form)) return true;
  auto it = game.data.form_lists.find(list);
  return it != game.data.form_lists.end() && holds(it->second, form);
}

}  // namespace ziz::game
