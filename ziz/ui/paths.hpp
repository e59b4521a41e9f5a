/*
 * Declares the lookups that turn path text, or parts already split, into a TileId or a TraitRef.
 * Absolute lookups start from a root name, while the "from" and "child" forms start at a given
 * tile. A miss is an empty result and not an error.
 */
#pragma once
// Tiles and traits named by text paths: a root name, child names (with '*'
// and "name:N"), and for a trait its name as the last part.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

std::optional<TileId> find_root(const Ui& ui, std::string_view name);
std::optional<TileId> find_menu(const Ui& ui, std::string_view name);
std::optional<TileId> find_tile(const Ui& ui, std::string_view path);
std::optional<TileId> find_tile_from(const Ui& ui, TileId tile, std::string_view path);
std::optional<TileId> find_child_path(const Ui& ui, TileId tile,
                                      std::span<const std::string_view> parts, bool from_first);
// The number counts from the last match unless from_first is set.
std::optional<TileId> find_nth_child(const Ui& ui, TileId tile, std::string_view name,
                                     std::uint64_t n, bool from_first);
std::optional<TraitRef> find_trait_path(const Ui& ui, TileId tile,
                                        std::span<const std::string_view> parts,
                                        std::string_view trait, bool from_first);
std::optional<TraitRef> find_trait_from(const Ui& ui, TileId tile, std::string_view path);
std::optional<TraitRef> resolve_trait_uncached(const Ui& ui, std::string_view path, bool from_first);
std::optional<TraitRef> resolve_trait_path(const Ui& ui, std::string_view path, bool from_first);
// Takes a mutable Ui because it stores its result, including a miss; resolve_trait_path reads the
// same caches without adding to them.
std::optional<TraitRef> resolve_trait_path_cached(Ui& ui, std::string_view path, bool from_first);
// Null when nothing is found. The pointer leads into the tile, so use it before traits are added
// or removed.
const Trait* trait_at_path(const Ui& ui, std::string_view path);
std::optional<double> trait_number_at_path(const Ui& ui, std::string_view path);
bool path_exists(const Ui& ui, std::string_view path);
std::string tile_path(const Ui& ui, TileId tile);
std::optional<TileId> find_named_among(const Ui& ui, std::span<const TileId> ids, TileId skipped,
                                       std::string_view name);

}  // namespace ziz::ui
