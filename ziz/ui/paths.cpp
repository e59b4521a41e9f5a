/*
 * Turns text paths into tile ids and trait positions. A path is split into parts, the first part
 * picks a root by name, and walk_parts searches the tree below it for the rest, ending in a check
 * that either accepts a tile or asks it for a trait. Trait lookups by full path can be answered
 * from two caches in Ui, one for each counting direction of indexed parts. Those caches hold
 * misses as well as hits, so they must be emptied when tiles or traits come or go.
 */
#include "ziz/ui/paths.hpp"

#include <algorithm>

#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {
namespace {

// The wildcard is handled here, for children, so a root name goes through names_match alone and
// "*" has no special meaning there.
bool child_matches(const Ui& ui, TileId child, std::string_view name) {
  return name == "*" || names_match(tile_or_empty(ui, child).name, name);
}

// Depth-first over the parts with backtracking, on an explicit stack so that
// deep trees cost no native stack; an indexed part takes one child, no retry.
template <class Leaf>
auto walk_parts(const Ui& ui, TileId start, std::span<const std::string_view> parts,
                bool from_first, Leaf leaf) -> decltype(leaf(start)) {
  // Each entry is a tile and the number of parts already matched on the way to it.
  std::vector<std::pair<TileId, std::size_t>> stack{{start, 0}};
  while (!stack.empty()) {
    const auto [tile, i] = stack.back();
    stack.pop_back();
    // With no parts left the start tile itself is offered to the leaf, which is how a path of just
    // a root name finds that root. A refusing leaf sends the walk on to the next candidate.
    if (i == parts.size()) {
      if (auto r = leaf(tile)) return r;
      continue;
    }
    const ChildIndex ci = split_child_index(parts[i]);
    if (ci.index) {
      if (auto child = find_nth_child(ui, tile, ci.name, *ci.index, from_first))
        stack.emplace_back(*child, i + 1);
      continue;
    }
    // Children are pushed last to first so that the first is popped first. For "A/deep" with two
    // tiles A, the first A is tried, found to have no "deep", and the second is then popped.
    const auto& children = tile_or_empty(ui, tile).children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (child_matches(ui, *it, ci.name)) stack.emplace_back(*it, i + 1);
  }
  return std::nullopt;
}

const PathCache& cache_of(const Ui& ui, bool from_first) {
  return from_first ? ui.path_cache_from_first : ui.path_cache;
}

}  // namespace

std::optional<TileId> find_root(const Ui& ui, std::string_view name) {
  // The loaded check must come before the slot is used, because a stale id may point at a slot
  // that another tile has taken.
  for (TileId r : ui.roots)
    if (tile_is_loaded(ui, r) && names_match(ui.tiles[r.slot].name, name)) return r;
  return std::nullopt;
}

std::optional<TileId> find_menu(const Ui& ui, std::string_view name) {
  for (TileId r : ui.roots) {
    const Tile& t = tile_or_empty(ui, r);
    // A root of the same name with another tag is passed over, where find_root would have returned
    // it.
    if (t.loaded && t.tag == "menu" && names_match(t.name, name)) return r;
  }
  return std::nullopt;
}

std::optional<TileId> find_child_path(const Ui& ui, TileId tile,
                                      std::span<const std::string_view> parts, bool from_first) {
  return walk_parts(ui, tile, parts, from_first,
                    [](TileId t) -> std::optional<TileId> { return t; });
}

std::optional<TileId> find_nth_child(const Ui& ui, TileId tile, std::string_view name,
                                     std::uint64_t n, bool from_first) {
  std::vector<TileId> matches;
  for (TileId c : tile_or_empty(ui, tile).children)
    if (child_matches(ui, c, name)) matches.push_back(c);
  if (matches.empty()) return std::nullopt;
  // With matches a, b, c the numbers 0, 1, 2 give c, b, a when from_first is off, and c, b, c when
  // it is on.
  if (from_first) {
    if (n == 0) return matches.back();
    if (n < matches.size()) return matches[n];
    return std::nullopt;
  }
  if (n < matches.size()) return matches[matches.size() - 1 - n];
  return std::nullopt;
}

std::optional<TileId> find_tile(const Ui& ui, std::string_view path) {
  const auto parts = split_tile_path(path);
  if (parts.empty()) return std::nullopt;
  auto root = find_root(ui, parts.front());
  if (!root) return std::nullopt;
  return find_child_path(ui, *root, std::span(parts).subspan(1), false);
}

std::optional<TileId> find_tile_from(const Ui& ui, TileId tile, std::string_view path) {
  const auto parts = split_tile_path(path);
  return find_child_path(ui, tile, parts, false);
}

std::optional<TraitRef> find_trait_path(const Ui& ui, TileId tile,
                                        std::span<const std::string_view> parts,
                                        std::string_view trait, bool from_first) {
  return walk_parts(ui, tile, parts, from_first, [&](TileId t) -> std::optional<TraitRef> {
    if (auto i = find_trait(tile_or_empty(ui, t), trait)) return TraitRef{t, *i};
    return std::nullopt;
  });
}

std::optional<TraitRef> find_trait_from(const Ui& ui, TileId tile, std::string_view path) {
  const auto parts = split_tile_path(path);
  if (parts.empty()) return std::nullopt;
  // A single part leaves no tile names, so the trait is looked up on the given tile itself.
  return find_trait_path(ui, tile, std::span(parts).first(parts.size() - 1), parts.back(), false);
}

std::optional<TraitRef> resolve_trait_uncached(const Ui& ui, std::string_view path, bool from_first) {
  const auto parts = split_tile_path(path);
  // A root and a trait name are the least that can resolve. "screen()/t/v" has three parts: the
  // root, one child name "t", and the trait "v".
  if (parts.size() < 2) return std::nullopt;
  auto root = find_root(ui, parts.front());
  if (!root) return std::nullopt;
  return find_trait_path(ui, *root, std::span(parts).subspan(1, parts.size() - 2), parts.back(),
                         from_first);
}

std::optional<TraitRef> resolve_trait_path(const Ui& ui, std::string_view path, bool from_first) {
  const PathCache& cache = cache_of(ui, from_first);
  // A cached miss is returned as it is, without a new search. Ui is const here, so a fresh result
  // is not stored.
  if (auto it = cache.find(std::string(path)); it != cache.end()) return it->second;
  return resolve_trait_uncached(ui, path, from_first);
}

std::optional<TraitRef> resolve_trait_path_cached(Ui& ui, std::string_view path, bool from_first) {
  PathCache& cache = from_first ? ui.path_cache_from_first : ui.path_cache;
  // The key is the path exactly as written, so two spellings of one path take two entries.
  std::string key(path);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto result = resolve_trait_uncached(ui, path, from_first);
  // A full cache stops storing; the next structural change empties it.
  if (cache.size() < PATH_CACHE_LIMIT) cache.emplace(std::move(key), result);
  return result;
}

const Trait* trait_at_path(const Ui& ui, std::string_view path) {
  auto r = resolve_trait_path(ui, path, false);
  if (!r) return nullptr;
  const Tile& t = tile_or_empty(ui, r->first);
  // The position may come from the cache, so it is checked against the traits the tile has now.
  if (r->second >= t.traits.size()) return nullptr;
  return &t.traits[r->second];
}

std::optional<double> trait_number_at_path(const Ui& ui, std::string_view path) {
  const Trait* t = trait_at_path(ui, path);
  if (!t) return std::nullopt;
  return value_to_number(t->value);
}

bool path_exists(const Ui& ui, std::string_view path) {
  return find_tile(ui, path) || resolve_trait_path(ui, path, false);
}

std::string tile_path(const Ui& ui, TileId tile) {
  const Tile* t = &tile_or_empty(ui, tile);
  // Names are collected from the tile up to its root and then written out backwards. They are
  // views into the tiles, which do not change during the call.
  std::vector<std::string_view> names{t->name};
  // Parent links of loaded tiles never cycle; the bound guards the walk anyway.
  for (std::size_t steps = 0; t->parent && steps <= ui.tiles.size(); ++steps) {
    const Tile& p = tile_or_empty(ui, *t->parent);
    names.push_back(p.name);
    t = &p;
  }
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // The second test keeps the slash after an empty root name: an unnamed root with a child "a"
    // gives "/a".
    if (!out.empty() || it != names.rbegin()) out += '/';
    out += *it;
  }
  return out;
}

std::optional<TileId> find_named_among(const Ui& ui, std::span<const TileId> ids, TileId skipped,
                                       std::string_view name) {
  for (TileId id : ids)
    if (id != skipped && names_match(tile_or_empty(ui, id).name, name)) return id;
  return std::nullopt;
}

}  // namespace ziz::ui
