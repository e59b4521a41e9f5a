#include "ziz/game/extender/ui_hudbar/ui_hudbar.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/extender/ui_hudbar/hud_bar_commands.hpp"
#include "ziz/game/extender/ui_hudbar/ui_cache_commands.hpp"
#include "ziz/game/extender/ui_hudbar/ui_queues.hpp"
#include "ziz/game/extender/ui_hudbar/ui_tools.hpp"
#include "ziz/game/menus/hud.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_attach.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/input.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Argument 0 as a path text: a text, or a number's text.
std::optional<std::string> path_text(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const auto* s = args[i].as_str()) return s->text;
  if (const auto* n = args[i].as_num()) return ui::value_to_text(n->value);
  return std::nullopt;
}

bool checks_first_argument(std::string_view n) {
  for (std::string_view name :
       {"sortuilistbox", "addtraittotile", "getuivaluetype", "setuifloatgradual", "setuistringreveal",
        "setuifloatmultiple", "dumptileinfotoarray", "getuifloatgradualmode", "getuifloatgradualtimer",
        "getuifloatgradualactivefortile", "getuifloatgradualactivefortiletrait"})
    if (n == name) return true;
  return false;
}

void bring_hud_up_to_date(Game& game, std::string_view n, Args args) {
  bool hud = false;
  if (n == "getuielementtype" || n == "dumptileinfo") {
    const ui::Ui& ui = *game.ui;
    std::optional<ui::TileId> tile;
    if (const auto p = path_text(args, n == "getuielementtype" ? 0 : 1)) tile = ui::find_tile(ui, *p);
    if (!tile) tile = ui::active_tile_if_loaded(menu_ui(game).input, ui);
    hud = tile && path_starts_at_hud(ui::tile_path(ui, *tile));
  } else if (n.starts_with("hudbar") || n.starts_with("cacheui") || n == "attachuicomponent" ||
             n == "dumptileinfoall" || n == "attachuixml") {
    hud = true;
  } else if (checks_first_argument(n)) {
    const auto p = path_text(args, 0);
    hud = p && path_starts_at_hud(*p);
  }
  if (!hud) return;
  menu_ui(game).ui_used = true;
  apply_pending_hud(game);
}

// The attach commands take the calling reference.
std::optional<CommandResult> attach_command(Game& game, std::string_view n, std::optional<FormId> receiver,
                                            Args args) {
  if (n != "attachuixml" && n != "attachuicomponent") return std::nullopt;
  const std::string key = text_arg(args, 0);
  const auto answer = [](bool b) { return CommandResult{ScriptValue::num(b ? 1 : 0)}; };
  if (n == "attachuixml") {
    MenuUiState& state = menu_ui(game);
    if (!state.ui_host) return answer(false);
    const std::optional<std::string> text = read_ui_xml_file(args, *state.ui_host);
    return answer(text && attach_ui_component(game, receiver, key, *text));
  }
  return answer(attach_ui_component(game, receiver, key, text_arg(args, 1)));
}

}  // namespace

CommandResult ui_hudbar_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId> receiver, Args args) {
  if (name.empty()) return CommandResult{CommandResult::NotMine{}};
  const std::string n = ascii_lowercase(name);
  bring_hud_up_to_date(game, n, args);
  if (n.starts_with("cui"))
    if (auto r = ui_queue_command(game, n, args)) return *r;
  if (n.starts_with("cacheui"))
    if (auto r = ui_cache_command(game, n, args)) return *r;
  if (auto r = hud_bar_command(game, n, args)) return *r;
  if (auto r = ui_tool_command(game, n, args)) return *r;
  if (auto r = attach_command(game, n, receiver, args)) return *r;
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
