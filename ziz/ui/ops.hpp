#pragma once
// Changes the game makes to the tile tree, each keeping stamps, caches and
// dependency registrations consistent for the next update.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

// The game's registry of tiles under (name, number) keys.
using TileRegistry = std::map<std::pair<std::string, std::int64_t>, TileId>;

void unload_tile(Ui& ui, TileId id);
// Expects a loaded tile.
std::uint32_t find_or_add_trait(Ui& ui, TileId id, std::string_view name);
void set_trait(Ui& ui, TileId id, std::string_view name, TraitValue value);
void set_trait_text(Ui& ui, TileId id, std::string_view name, std::string_view text);
bool set_existing_trait(Ui& ui, TileId id, std::string_view name, TraitValue value);
bool remove_trait(Ui& ui, TileId id, std::string_view name);
void write_changed(Ui& ui, TileId id, std::string_view name, const TraitValue& value);
bool set_trait_text_at_path(Ui& ui, std::string_view path, std::string_view text);
bool set_trait_at_path(Ui& ui, std::string_view path, bool from_first, TraitValue value);
bool add_to_trait_at_path(Ui& ui, std::string_view path, double x);
// A menu file's text, its path taken with either slash and an optional
// leading "Data\"; none when the host has no such file.
std::optional<std::string> read_menu_text(UiHost& host, std::string_view file_path);
bool inject_text(Ui& ui, UiHost& host, std::string_view target_path, std::string_view text);
std::optional<TileId> add_from_template(Ui& ui, UiHost& host, TileId parent,
                                        std::string_view template_name,
                                        std::optional<std::string_view> new_name);
std::optional<TileId> registered_tile(TileRegistry& registry, const Ui& ui, std::string_view name,
                                      std::int64_t number);
std::optional<double> trait_number(const Ui& ui, TileId id, std::string_view name);
std::string trait_text(const Ui& ui, TileId id, std::string_view name);

}  // namespace ziz::ui
