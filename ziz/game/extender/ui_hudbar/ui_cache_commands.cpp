/*
 * Lets scripts remember menu tiles under a key and a number, then read, write or animate traits
 * below them without giving the full path again. cache_ui fills the registry and erase empties it;
 * the other commands look a registration up and, apart from dump, follow a path from it to one
 * trait. The single commands name one number, while the range commands visit each registration
 * between two numbers, charge the work first and answer how many traits they reached or started.
 * The registry sits in the menu state, so it lasts between calls.
 */
#include "ziz/game/extender/ui_hudbar/ui_cache_commands.hpp"

#include <cmath>
#include <limits>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/menus/hud_bars.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_gradient.hpp"
#include "ziz/game/menus/ui_ranges.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

std::int64_t int_arg(Args args, std::size_t i) { return code_integer(number_arg(args, i)); }
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

// The tile is the one that holds the trait, which need not be the registered tile the path started
// from.
struct Target {
  ui::TileId tile;
  std::string trait;
};

// Resolves afresh on each call and stores nothing, so a tile that has gone since its registration
// simply yields no target. The result is also empty when the path leads to no trait.
std::optional<Target> cached_trait_target(Game& game, const std::string& key, std::int64_t number,
                                          std::string_view path) {
  const auto tile = ui::registered_tile(menu_ui(game).ui_cache.tiles, *game.ui, key, number);
  if (!tile) return std::nullopt;
  const auto r = ui::find_trait_from(*game.ui, *tile, path);
  if (!r) return std::nullopt;
  return Target{r->first, ui::tile_or_empty(*game.ui, r->first).traits[r->second].name};
}

// A trait without a number counts as 0, so adding 5 to it stores 5. A sum that overflows to
// infinity is stored as 0.
void add_to(Game& game, const Target& t, double delta) {
  const double now = ui::trait_number(*game.ui, t.tile, t.trait).value_or(0.0);
  ui::set_trait(*game.ui, t.tile, t.trait, finite_or_zero(now + delta));
}

// The key of a call's registrations and the arguments after it: the "alt"
// names take a script's key as argument 0, the others the calling mod's.
struct CacheCall {
  std::string key;
  Args args;
};

// The prefixes keep a script's key apart from a mod of the same name. For an alt name, the
// arguments ("Foo", 3, path) become the key "key:foo" and the arguments (3, path), so handlers can
// use the same positions for both forms. The returned arguments are a view into the call and must
// not outlive it.
CacheCall cache_call(Game& game, const DispatchCall& call) {
  const bool alt = call.name.ends_with("alt");
  const Args all = call.args;
  if (!alt) return {fmt::format("mod:{}", current_mod(game)), all};
  return {fmt::format("key:{}", ascii_lowercase(text_arg(all, 0))), all.empty() ? Args{} : all.subspan(1)};
}

ui::TileRegistry& registry(Game& game) { return menu_ui(game).ui_cache.tiles; }

// The ranges' path comes first or third; the traits it reaches among the
// registrations numbered from..to get `value`, set or added.
CommandResult change_range(Game& game, const DispatchCall& call, bool add) {
  const auto [key, args] = cache_call(game, call);
  // Both orders are accepted: ("p", 1, 5, 80) and (1, 5, "p", 80) mean the same. A string in first
  // place tells them apart, and the value is argument 3 either way.
  const bool path_first = !args.empty() && args[0].as_str() != nullptr;
  const std::string path = text_arg(args, path_first ? 0 : 2);
  const double from = number_arg(args, path_first ? 1 : 0);
  const double to = number_arg(args, path_first ? 2 : 1);
  const double value = finite_number_arg(args, 3);
  const std::vector<std::int64_t> ids = registered_ids_in_range(registry(game), key, from, to);
  // Charged for each registration in the range, even those where the path turns out to lead
  // nowhere. A refused charge answers 0 with nothing changed.
  if (!charge_work(game, ids.size())) return number(0);
  double count = 0;
  for (std::int64_t id : ids)
    if (const auto t = cached_trait_target(game, key, id, path)) {
      if (add)
        add_to(game, *t, value);
      else
        ui::set_trait(*game.ui, t->tile, t->trait, value);
      count += 1;
    }
  return number(count);
}

// Here the path is always the third argument, and what follows it is handed to the animation as
// its settings. Only animations that actually started are counted.
CommandResult gradual_range(Game& game, const DispatchCall& call, bool delayed) {
  const auto [key, args] = cache_call(game, call);
  const std::string path = text_arg(args, 2);
  const Args rest = args.size() > 3 ? args.subspan(3) : Args{};
  const std::vector<std::int64_t> ids =
      registered_ids_in_range(registry(game), key, number_arg(args, 0), number_arg(args, 1));
  if (!charge_work(game, ids.size())) return number(0);
  double count = 0;
  for (std::int64_t id : ids)
    if (const auto t = cached_trait_target(game, key, id, path)) {
      const bool started = delayed ? set_gradual_delay(game, t->tile, t->trait, rest)
                                   : set_float_gradual(game, 1, t->tile, t->trait, rest);
      if (started) count += 1;
    }
  return number(count);
}

// The trait at path argument 1 under the registration numbered argument 0.
struct CachedTrait {
  std::optional<Target> target;
  Args rest;  // after the path
};

// The arguments come back with the number and the path still in front, so callers read their own
// value at index 2 or cut the front off with after_path.
CachedTrait cached_trait(Game& game, const DispatchCall& call) {
  const auto [key, args] = cache_call(game, call);
  return {cached_trait_target(game, key, int_arg(args, 0), text_arg(args, 1)), args};
}

// The size test is needed because taking a subspan past the end is undefined.
Args after_path(Args args) { return args.size() > 2 ? args.subspan(2) : Args{}; }

}  // namespace

namespace ui_cache {

// A path that finds no tile answers 0 and leaves an earlier registration of that number in place;
// a found tile replaces it.
CommandResult cache_ui(Game& game, const DispatchCall& call) {
  const auto [key, args] = cache_call(game, call);
  const auto t = ui::find_tile(*game.ui, text_arg(args, 1));
  if (!t) return number(0);
  registry(game).insert_or_assign(std::pair{key, int_arg(args, 0)}, *t);
  return number(1);
}

CommandResult dump(Game& game, const DispatchCall& call) {
  const auto [key, args] = cache_call(game, call);
  ui::TileRegistry& tiles = registry(game);
  const std::int64_t wanted = int_arg(args, 0);
  // One number is looked up; -1 walks the key's registrations, which the
  // run pays for.
  const std::vector<std::int64_t> ids = wanted == -1 ? registered_ids(tiles, key) : std::vector{wanted};
  if (!charge_work(game, ids.size())) return number(0);
  std::vector<std::string> lines;
  // Registrations whose tile can no longer be found are skipped without a line.
  for (std::int64_t id : ids)
    if (const auto t = ui::registered_tile(tiles, *game.ui, key, id))
      lines.push_back(fmt::format("CacheUI [{}] {}", id, ui::tile_path(*game.ui, *t)));
  emit_dump_lines(game, false, lines);
  return number(0);
}

CommandResult erase(Game& game, const DispatchCall& call) {
  const auto [key, args] = cache_call(game, call);
  ui::TileRegistry& tiles = registry(game);
  const std::int64_t from = int_arg(args, 0);
  // With one number only that registration goes; with 3 and 5, numbers 3, 4 and 5 go.
  const std::int64_t to = args.size() > 1 ? int_arg(args, 1) : from;
  // The registrations of one key lie together, ordered by number: only
  // the erased range is walked, however many other mods registered.
  constexpr std::int64_t LOWEST = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t HIGHEST = std::numeric_limits<std::int64_t>::max();
  const auto [lo, hi] = from == -1 ? std::pair{LOWEST, HIGHEST} : std::pair{from, to};
  // A first number of -1 spans all numbers of the key. A reversed range such as 5 to 3 is skipped,
  // because its iterators would be in the wrong order for erase.
  if (lo <= hi) tiles.erase(tiles.lower_bound({key, lo}), tiles.upper_bound({key, hi}));
  return number(0);
}

CommandResult set_range(Game& game, const DispatchCall& call) { return change_range(game, call, false); }
CommandResult range_mod(Game& game, const DispatchCall& call) { return change_range(game, call, true); }
CommandResult range_gradual(Game& game, const DispatchCall& call) { return gradual_range(game, call, false); }
CommandResult range_gradual_delay(Game& game, const DispatchCall& call) { return gradual_range(game, call, true); }

CommandResult get_float(Game& game, const DispatchCall& call) {
  const std::optional<Target> t = cached_trait(game, call).target;
  return number(cached_trait_number(*game.ui, t ? std::optional{std::pair{t->tile, t->trait}} : std::nullopt));
}

// A missing target gives an empty string, which a script cannot tell from an empty trait.
CommandResult get_string(Game& game, const DispatchCall& call) {
  const std::optional<Target> t = cached_trait(game, call).target;
  return CommandResult{ScriptValue::str(t ? ui::trait_text(*game.ui, t->tile, t->trait) : std::string())};
}

CommandResult set_float(Game& game, const DispatchCall& call) {
  const auto [t, args] = cached_trait(game, call);
  if (!t) return number(0);
  ui::set_trait(*game.ui, t->tile, t->trait, finite_number_arg(args, 2));
  return number(1);
}

CommandResult set_string(Game& game, const DispatchCall& call) {
  const auto [t, args] = cached_trait(game, call);
  if (!t) return number(0);
  ui::set_trait(*game.ui, t->tile, t->trait, text_arg(args, 2));
  return number(1);
}

CommandResult mod_float(Game& game, const DispatchCall& call) {
  const auto [t, args] = cached_trait(game, call);
  if (!t) return number(0);
  add_to(game, *t, finite_number_arg(args, 2));
  return number(1);
}

// Answers 1 only if the animation started, so 0 can mean either an unresolved trait or refused
// settings.
CommandResult gradual(Game& game, const DispatchCall& call) {
  const auto [t, args] = cached_trait(game, call);
  if (!t) return number(0);
  return number(set_float_gradual(game, 1, t->tile, t->trait, after_path(args)) ? 1 : 0);
}

CommandResult gradual_delay(Game& game, const DispatchCall& call) {
  const auto [t, args] = cached_trait(game, call);
  if (!t) return number(0);
  return number(set_gradual_delay(game, t->tile, t->trait, after_path(args)) ? 1 : 0);
}

// Unlike the gradual commands, this answers 1 as soon as the trait is found.
CommandResult string_reveal(Game& game, const DispatchCall& call) {
  const auto [t, args] = cached_trait(game, call);
  if (!t) return number(0);
  set_string_reveal(game, t->tile, t->trait, after_path(args));
  return number(1);
}

}  // namespace ui_cache

}  // namespace ziz::game
