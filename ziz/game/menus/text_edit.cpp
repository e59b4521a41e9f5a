/*
 * Pushes a text-edit request into the tiles of the open text-input menu. The two entry points that
 * take the game first check that this menu is current and a request exists, then find its root
 * tile and write to traits that are already there. Tiles are updated only after a write succeeded.
 * The input and title are looked up under two alternative tile paths.
 */
#include "ziz/game/menus/text_edit.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"

namespace ziz::game {
namespace {

constexpr std::uint16_t TEXT_EDIT_MENU = 1051;

// Empty when the code table has no entry for the menu.
std::string_view text_edit_menu_name() {
  for (const ui::MenuCode& m : ui::MENU_CODES)
    if (m.code == TEXT_EDIT_MENU) return m.name;
  return {};
}

// Paths begin with the menu tile's own name. The second path is tried only when the first finds
// nothing.
std::optional<ui::TileId> first_of(const ui::Ui& ui, ui::TileId menu, std::string_view first, std::string_view second) {
  const std::string& name = ui::tile_or_empty(ui, menu).name;
  if (auto t = ui::find_tile(ui, fmt::format("{}/{}", name, first))) return t;
  return ui::find_tile(ui, fmt::format("{}/{}", name, second));
}

// Both callers test this before they dereference game.ui.
bool gate(const Game& game, const std::optional<TextEditRequest>& request) {
  return game.menu == TEXT_EDIT_MENU && request.has_value();
}

}  // namespace

std::optional<ui::TileId> text_edit_menu_root(const ui::Ui& ui) {
  for (ui::TileId r : ui.roots) {
    const ui::Tile& t = ui::tile_or_empty(ui, r);
    if (t.tag != "menu") continue;
    const auto c = ui::find_trait(t, "class");
    if (!c) continue;
    // The class must hold an entity value; a number or plain text there does not match. Names are
    // compared without regard to case.
    if (const auto* e = std::get_if<ui::Entity>(&t.traits[*c].value); e && iequals(e->name, text_edit_menu_name()))
      return r;
  }
  return std::nullopt;
}

std::optional<ui::TileId> text_input_tile(const ui::Ui& ui, ui::TileId menu) {
  return first_of(ui, menu, "NOGLOW_BRANCH/TEM_TextInputBox/TEM_InputText", "TEM_MainRect/textedit_text");
}

bool fill_text_edit_menu(ui::Ui& ui, ui::TileId menu, const TextEditRequest& r) {
  if (!ui::tile_is_loaded(ui, menu)) return false;
  // The |= below has no short circuit, so each write is attempted even after one has succeeded.
  bool any = false;
  // user0 and user1 are written only when above 0, so a request that leaves them at 0 keeps the
  // menu's own values. user2 and user3 are written even when 0.
  if (r.user0 > 0) any |= ui::set_existing_trait(ui, menu, "user0", double{r.user0});
  if (r.user1 > 0) any |= ui::set_existing_trait(ui, menu, "user1", double{r.user1});
  any |= ui::set_existing_trait(ui, menu, "user2", double{r.user2});
  any |= ui::set_existing_trait(ui, menu, "user3", double{r.user3});
  if (const auto title = first_of(ui, menu, "NOGLOW_BRANCH/TEM_TitleText", "TEM_MainRect/textedit_prompt"))
    any |= ui::set_existing_trait(ui, *title, "string", r.title);
  if (const auto input = text_input_tile(ui, menu)) any |= ui::set_existing_trait(ui, *input, "string", r.text);
  return any;
}

bool refresh_text_edit_menu(Game& game, const std::optional<TextEditRequest>& request) {
  if (!gate(game, request)) return false;
  // Copied because the request is one the game keeps, and the game's menu is changed while it is
  // being read.
  const TextEditRequest copy = *request;
  const auto menu = text_edit_menu_root(*game.ui);
  if (!menu) return false;
  const bool any = fill_text_edit_menu(*game.ui, *menu, copy);
  if (any) ui::update_tiles(*game.ui);
  return any;
}

bool set_text_input_string(Game& game, const std::optional<TextEditRequest>& request, std::string_view text) {
  if (!gate(game, request)) return false;
  const auto menu = text_edit_menu_root(*game.ui);
  if (!menu) return false;
  const auto input = text_input_tile(*game.ui, *menu);
  // Changes the tile's text but not the request, so a later refresh_text_edit_menu with the same
  // request puts the request's text back.
  if (!input || !ui::set_existing_trait(*game.ui, *input, "string", std::string(text))) return false;
  ui::update_tiles(*game.ui);
  return true;
}

}  // namespace ziz::game
