#pragma once
// The heads-up display "HUDMainMenu": a pending HUD input laid out for the
// screen's shape, its visibility switches, texts and values written into
// the tiles, and the text tiles whose width the application measures.

#include <vector>

#include "ziz/game/menus/hud_input.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;

// Takes the pending input out of the game and applies it; nothing without one.
void apply_pending_hud(Game& game);
void apply_hud_input(ui::Ui& ui, const HudFlags& flags, const HudInput& input);
std::vector<ui::TileId> measured_text_tiles(const ui::Ui& ui);
void measure_hud_texts(ui::Ui& ui, const MeasureText& measure_text);
// The per-element values: meters, reticle, prompt, subtitles, needs,
// experience, crippled limbs and compass icons.
void copy_hud_values(ui::Ui& ui, ui::TileId hud, const HudFlags& flags, const HudInput& input);

// Whether the first non-empty part of a '/' or '\' path is "HUDMainMenu".
bool path_starts_at_hud(std::string_view path);
// Sets `ui_used` and applies the pending input when the path starts at the HUD.
void touch_hud_for_path(Game& game, std::string_view path);

}  // namespace ziz::game
