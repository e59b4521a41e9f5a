#include "ziz/game/extender/ui_functions/ui_functions.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/ui_functions/mcm_commands.hpp"
#include "ziz/game/menus/hud.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/ui/input.hpp"
#include "ziz/ui/menu_host.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using answers::number;
using answers::text;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

CommandResult flag(bool b) { return number(b ? 1 : 0); }

// Clamped to [lo, hi] and truncated; NaN reads lo.
double clamp_truncate(double v, double lo, double hi) {
  if (std::isnan(v)) return lo;
  return std::trunc(std::clamp(v, lo, hi));
}

double inherited_float(Game& game, const std::string& path, Args args) {
  ui::Ui& ui = *game.ui;
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return -999;
  const std::string_view trait = std::string_view(path).substr(cut + 1);
  if (!iequals(trait, "x") && !iequals(trait, "y") && !iequals(trait, "depth")) {
    return ui::trait_number_at_path(ui, path).value_or(-999);
  }
  const auto tile = ui::find_tile(ui, std::string_view(path).substr(0, cut));
  if (!tile) return -999;
  double sum = ui::trait_number_at_path(ui, path).value_or(0.0);
  const double flag_arg = ui_number_arg(args, 1);
  const auto is_screen = [&](std::optional<ui::TileId> t) { return t && ui.screen_tile && *t == *ui.screen_tile; };
  ui::TileId current = *tile;
  for (;;) {
    const std::optional<ui::TileId> parent = ui::tile_or_empty(ui, current).parent;
    if (!parent || is_screen(parent)) break;
    current = *parent;
    const ui::Tile& p = ui::tile_or_empty(ui, current);
    const auto locus = ui::find_trait(p, "locus");
    if (!locus || ui::value_to_number(p.traits[*locus].value) == 0) continue;
    const std::optional<ui::TileId> grand = p.parent;
    if (flag_arg != 0 && (!grand || is_screen(grand))) continue;
    sum += ui::trait_number(ui, current, trait).value_or(0.0);
  }
  return sum;
}

// Pieces split at the first two '|', each trimmed.
bool add_tile_from_template(Game& game, const std::string& spec) {
  const std::size_t a = spec.find('|');
  const std::size_t b = a == std::string::npos ? std::string::npos : spec.find('|', a + 1);
  const std::string_view all = spec;
  const std::string_view parent_path = trim_white_space(all.substr(0, a));
  const std::string_view template_name =
      a == std::string::npos ? std::string_view{} : trim_white_space(all.substr(a + 1, b == std::string::npos ? b : b - a - 1));
  std::optional<std::string_view> new_name;
  if (b != std::string::npos) new_name = trim_white_space(all.substr(b + 1));
  MenuUiState& state = menu_ui(game);
  ui::GameUiHost fresh;
  ui::UiHost& host = state.ui_host ? *state.ui_host : fresh;
  game.ui->operation_label = "add_from_template";
  const auto parent = ui::find_tile(*game.ui, parent_path);
  if (!parent) return false;
  return ui::add_from_template(*game.ui, host, *parent, template_name, new_name).has_value();
}

bool click_times(Game& game, std::optional<ui::TileId> tile, std::uint32_t count) {
  if (!tile || count == 0) return false;
  ui::Ui& ui = *game.ui;
  const ui::Tile& t = ui::tile_or_empty(ui, *tile);
  const ui::TileId menu = ui::tile_is_loaded(ui, *tile) ? t.menu : *tile;
  MenuUiState& state = menu_ui(game);
  if (iequals(ui::tile_or_empty(ui, menu).name, "HUDMainMenu")) {
    state.ui_used = true;
    apply_pending_hud(game);
  }
  state.input.click_stamp = dialogue_click_stamp(game);
  for (std::uint32_t i = 0; i < count; ++i) ui::record_click(state.input, ui, *tile);
  return true;
}

bool button_tile(const ui::Ui& ui, ui::TileId tile) {
  const ui::Tile& t = ui::tile_or_empty(ui, tile);
  const auto target = ui::find_trait(t, "target");
  return target && ui::value_is_true(t.traits[*target].value) && ui::find_trait(t, "id").has_value();
}

std::optional<ui::TileId> active_tile(Game& game) {
  return ui::active_tile_if_loaded(menu_ui(game).input, *game.ui);
}

// The commands whose path argument may start at the HUD.
bool checks_hud(std::string_view n) {
  return n != "clickmenutile" && n != "clickmenubutton" && n != "menutapkey" && n != "printactivetile" &&
         !n.starts_with("getactiveuicomponent");
}

}  // namespace

std::uint64_t dialogue_click_stamp(const Game& game) {
  if (!game.dialogue) return 0;
  // The conversation counter is the conversations started with the player,
  // the topic counter the lines said in this one; the conversation state
  // keeps no entry index.
  const std::uint64_t conversation = game.conversations_started, topic = game.dialogue->lines;
  return (conversation << 40) | ((topic & 0xFFFFF) << 20) | (std::uint64_t{1} << 63);
}

CommandResult ui_function_command(Game& game, std::string_view lower, Args args) {
  ui::Ui& ui = *game.ui;
  const std::string path = text_arg(args, 0);
  if (checks_hud(lower)) {
    const std::string_view p = lower == "addtilefromtemplate" ? std::string_view(path).substr(0, path.find('|'))
                                                              : std::string_view(path);
    touch_hud_for_path(game, p);
  }
  const auto value_at = [&](bool from_first) -> std::optional<ui::TraitValue> {
    const auto r = ui::resolve_trait_path(ui, path, from_first);
    if (!r) return std::nullopt;
    return ui::tile_or_empty(ui, r->first).traits[r->second].value;
  };
  MenuUiState& state = menu_ui(game);

  if (lower == "getuifloat") {
    const auto v = value_at(true);
    return number(v ? ui::value_to_number(*v) : -999);
  }
  if (lower == "getuifloatalt") return number(ui::trait_number_at_path(ui, path).value_or(-999));
  if (lower == "setuifloat" || lower == "setuifloatalt")
    return flag(ui::set_trait_at_path(ui, path, lower == "setuifloat", ui_number_arg(args, 1)));
  if (lower == "moduifloat") return flag(ui::add_to_trait_at_path(ui, path, ui_number_arg(args, 1)));
  if (lower == "getuistring") {
    const auto v = value_at(false);
    const std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return text(s ? *s : std::string());
  }
  if (lower == "setuistring" || lower == "setuistringex")
    return flag(ui::set_trait_at_path(ui, path, true, text_arg(args, 1)));
  if (lower == "setuistringalt") return flag(ui::set_trait_text_at_path(ui, path, text_arg(args, 1)));
  if (lower == "getuifloatinherited") return number(inherited_float(game, path, args));
  if (lower == "iscomponentloaded")
    return flag(ui::path_exists(ui, path));
  if (lower == "injectuixml") {
    if (!state.ui_host) return number(0);
    // The menu file is read, parsed and built into tiles whole: the run pays
    // for its text before any tile is made.
    const std::optional<std::string> xml = ui::read_menu_text(*state.ui_host, text_arg(args, 1));
    if (!xml || !charge_work(game, xml->size())) return number(0);
    return flag(ui::inject_text(ui, *state.ui_host, path, *xml));
  }
  if (lower == "injectuicomponent") {
    // Reading the menu text and building its tiles is the run's to pay for.
    const std::string xml = text_arg(args, 1);
    if (!charge_work(game, xml.size())) return number(0);
    ui::GameUiHost fresh;
    return flag(ui::inject_text(ui, state.ui_host ? *state.ui_host : fresh, path, xml));
  }
  if (lower == "unloaduicomponent") {
    const auto t = ui::find_tile(ui, path);
    if (!t) return number(0);
    ui::unload_tile(ui, *t);
    return number(1);
  }
  if (lower == "addtilefromtemplate") return flag(add_tile_from_template(game, path));
  if (lower == "clickmenutile") {
    const auto t = ui::find_tile_by_reference(ui, path);
    return flag(click_times(game, t ? ui::nearest_target(ui, *t) : std::nullopt, 1));
  }
  if (lower == "clickmenubutton") {
    std::optional<ui::TileId> t = ui::find_tile_by_reference(ui, path);
    if (t && !button_tile(ui, *t)) t.reset();
    const double count = args.size() <= 1 ? 1 : clamp_truncate(ui_number_arg(args, 1), 0, 16);
    return flag(click_times(game, t, saturate_cast<std::uint32_t>(count)));
  }
  if (lower == "menutapkey") {
    state.tapped_menu_keys.push_back(saturate_cast<std::uint32_t>(clamp_truncate(ui_number_arg(args, 0), 0, 4294967295.0)));
    return number(0);
  }
  if (lower == "printactivetile") {
    if (const auto t = active_tile(game)) game.console_output.push_back(ui::tile_or_empty(ui, *t).name);
    return number(0);
  }
  if (lower == "getactiveuicomponentname") {
    const auto t = active_tile(game);
    return text(t ? ui::tile_or_empty(ui, *t).name : std::string());
  }
  if (lower == "getactiveuicomponentfullname") {
    const auto t = active_tile(game);
    return text(t ? ui::tile_path(ui, *t) : std::string());
  }
  if (lower == "getactiveuicomponentid") {
    const auto t = active_tile(game);
    return number(t ? ui::trait_number(ui, *t, "id").value_or(-1.0) : -1.0);
  }
  return CommandResult{CommandResult::NotMine{}};
}

CommandResult ui_functions_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                    std::optional<FormId>, Args args) {
  if (ascii_lowercase(name) != name) return CommandResult{CommandResult::NotMine{}};  // names come lower-cased
  const std::string lower(name);
  if (MCM_NAMES.find(lower)) return mcm_command(game, lower, args);
  if (!UI_FUNCTION_NAMES.find(lower)) return CommandResult{CommandResult::NotMine{}};
  return ui_function_command(game, lower, args);
}

}  // namespace ziz::game
