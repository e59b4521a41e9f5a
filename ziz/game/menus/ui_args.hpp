#pragma once
// What the HUD-bar and UI-cache commands share: script arguments read as
// numbers, tile dumps as text lines, and one-number answers about tiles.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;

// A missing or array argument reads 0; a reference its id; a text parses
// after trimming, else 0.
double number_arg(std::span<const script::ScriptValue> args, std::size_t i);
std::optional<double> optional_number_arg(std::span<const script::ScriptValue> args, std::size_t i);
// As `number_arg`, with infinities and NaN read as 0.
double finite_number_arg(std::span<const script::ScriptValue> args, std::size_t i);
// A text as it is, a number as the menus write it; a missing, reference or
// array argument reads empty.
std::string text_arg(std::span<const script::ScriptValue> args, std::size_t i);

std::vector<std::string> tile_dump_lines(const ui::Ui& ui, ui::TileId tile);
std::vector<std::string> all_menus_dump_lines(const ui::Ui& ui);
// To the console output, or each line an information event of "telmoor::ui".
void emit_dump_lines(Game& game, bool to_log, const std::vector<std::string>& lines);

std::string trait_name_at(const ui::Ui& ui, ui::TileId tile, std::uint32_t index);
// rect 1, image 2, text 3, nif 4, menu 5, anything else and no tile 0.
double element_type_code(const ui::Ui& ui, std::optional<ui::TileId> tile);
// Computed 3, text 2, number or entity 1, no trait -1.
double value_type_code(const ui::Ui& ui, std::optional<ui::TraitRef> trait);
// The trait as a number; -999 without the tile or the trait.
double cached_trait_number(const ui::Ui& ui, std::optional<std::pair<ui::TileId, std::string>> trait);

}  // namespace ziz::game
