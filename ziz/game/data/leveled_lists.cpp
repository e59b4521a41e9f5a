#include "ziz/game/data/leveled_lists.hpp"

#include <bit>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::optional<LeveledListView> own_entries(const Game& game, FormId list) {
  // The world's view: its edited copy, else its own list (with the chance-none
  // global and the entries' conditions) followed by the entries it added.
  if (std::optional<sim::LeveledList> w = sim::leveled_list_of(game.sim, list)) {
    if (!game.sim.leveled_overrides.contains(list))
      if (auto added = game.sim.leveled_added.find(list); added != game.sim.leveled_added.end())
        w->entries.insert(w->entries.end(), added->second.begin(), added->second.end());
    LeveledListView view;
    view.entries.reserve(w->entries.size());
    for (const sim::LeveledEntry& e : w->entries)
      view.entries.push_back({e.item, e.level, e.count, e.condition ? std::bit_cast<std::uint32_t>(*e.condition) : 0});
    view.chance_none_global = w->chance_none_global;
    view.chance_none = w->chance_none;
    if (auto flags = game.leveled_flag_overrides.find(list); flags != game.leveled_flag_overrides.end())
      view.flags = flags->second;
    else
      view.flags = static_cast<std::uint8_t>((w->all_levels ? 0x1 : 0) | (w->each_count ? 0x2 : 0) | (w->use_all ? 0x4 : 0));
    return view;
  }
  if (auto rewritten = game.rewritten_leveled_lists.find(list); rewritten != game.rewritten_leveled_lists.end())
    return rewritten->second;
  auto authored = game.data.leveled_lists.find(list);
  if (authored == game.data.leveled_lists.end()) return std::nullopt;
  const snap::LeveledListData& d = authored->second;
  LeveledListView view;
  for (std::size_t i = 0; i < d.entries.size(); ++i)
    view.entries.push_back({d.entries[i].form, d.entries[i].level, snap::leveled_entry_count(d, i), 0});
  // The actors scripts added to the list follow, one of each: counts the
  // record holds past its own entries belong to no entry.
  if (auto actors = game.forms.actor_list_additions.find(list); actors != game.forms.actor_list_additions.end())
    for (const auto& [level, form] : actors->second) view.entries.push_back({form, level, 1, 0});
  view.chance_none = d.chance_none;
  view.flags = d.list_flags;
  return view;
}

}  // namespace

std::optional<LeveledListView> leveled_list_entries(const Game& game, FormId list) {
  if (std::optional<LeveledListView> own = own_entries(game, list)) return own;
  // A TempCloneForm of a list, or a clone of that clone, holds its source's
  // entries until a command rewrites the clone's own.
  const CloneMap::ChainEnd source = game.instance_parents.chain_end(list);
  if (!source.ended || source.reached == list) return std::nullopt;
  return own_entries(game, source.reached);
}

}  // namespace ziz::game
