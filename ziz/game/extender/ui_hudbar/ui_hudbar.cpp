/*
 * Joins the module's command names to the functions that run them and decides, per name, whether
 * the HUD main menu is brought up to date first. Wrapper templates around each command make that
 * decision: always, by the text of a path, or by the tile a path or the active tile gives. Five
 * tables hold the wrapped commands; they are joined at compile time into the one list that
 * ui_hudbar_commands searches, and each is also packed into a name list of its own. A command
 * therefore needs one table row, while a new table needs both an entry in the joined list and a
 * packed name list.
 */
#include "ziz/game/extender/ui_hudbar/ui_hudbar.hpp"

#include <algorithm>
#include <array>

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
  // A missing argument or one of another type gives nullopt, not an empty path, so callers can
  // tell "no path given" from a path that leads nowhere.
  if (i >= args.size()) return std::nullopt;
  if (const auto* s = args[i].as_str()) return s->text;
  if (const auto* n = args[i].as_num()) return ui::value_to_text(n->value);
  return std::nullopt;
}

// A command that addresses the HUD main menu brings the menu up to date
// before it reads or changes its tiles.
void use_hud(Game& game) {
  // Runs before the command has looked at its arguments, so the flag is set and pending changes
  // are applied even when the command then finds nothing to do.
  menu_ui(game).ui_used = true;
  apply_pending_hud(game);
}

// The HUD-bar, cache and attach commands always address the HUD.
template <CommandModule Run>
CommandResult at_hud(Game& game, const DispatchCall& call) {
  // The update must come first, because Run looks up its bars and tiles itself and would otherwise
  // search the menu as it was before the pending changes. Run is a template parameter, so each
  // wrapped command is a plain function that fits in a constexpr table.
  use_hud(game);
  return Run(game, call);
}

// The path of argument 0 says whether the command addresses the HUD.
template <CommandModule Run>
CommandResult hud_by_path(Game& game, const DispatchCall& call) {
  // Only the text of the path is tested and no tile is looked up, so a path to a HUD tile that
  // does not exist yet still triggers the update before Run searches for it.
  if (const auto p = path_text(call.args, 0); p && path_starts_at_hud(*p)) use_hud(game);
  return Run(game, call);
}

// The tile of a path argument, else the active tile, says whether the
// command addresses the HUD.
template <CommandModule Run, std::size_t Path>
CommandResult hud_by_tile(Game& game, const DispatchCall& call) {
  // Path is the index of the path argument and must match the index the wrapped command uses: 1
  // for dumptileinfo, whose argument 0 is a flag, and 0 for getuielementtype.
  const ui::Ui& ui = *game.ui;
  std::optional<ui::TileId> tile;
  if (const auto p = path_text(call.args, Path)) tile = ui::find_tile(ui, *p);
  // A path that finds no tile falls back to the active tile, just as a missing path does.
  // tile_or_active in the tile tools makes the same choice, so the tile tested here follows the
  // rule the command goes by.
  if (!tile) tile = ui::active_tile_if_loaded(menu_ui(game).input, ui);
  // The test uses the tile's own full path, so it also works for the active tile, for which the
  // caller gave no path.
  if (tile && path_starts_at_hud(ui::tile_path(ui, *tile))) use_hud(game);
  return Run(game, call);
}

CommandResult answer(bool b) { return CommandResult{ScriptValue::num(b ? 1 : 0)}; }

// The attach commands take the calling reference.
CommandResult attach_xml(Game& game, const DispatchCall& call) {
  // Argument 0 is the key to attach under, and the text comes from a file read through ui_host.
  // Without a host, or when the read gives no text, the answer is 0 and nothing is attached.
  MenuUiState& state = menu_ui(game);
  const std::string key = text_arg(call.args, 0);
  if (!state.ui_host) return answer(false);
  const std::optional<std::string> text = read_ui_xml_file(call.args, *state.ui_host);
  return answer(text && attach_ui_component(game, call.receiver, key, *text));
}

// The same attachment with the text passed directly as argument 1, so no ui_host is needed for a
// file.
CommandResult attach_component(Game& game, const DispatchCall& call) {
  return answer(attach_ui_component(game, call.receiver, text_arg(call.args, 0), text_arg(call.args, 1)));
}

// Every row goes through at_hud, since these commands work on bars in the HUD menu. Unlike the
// "alt" names of the cache table, hudbarsetsizealt has a function of its own and is no second name
// for hudbarsetsize.
constexpr ModuleCommand HUD_BAR_COMMANDS[] = {
    {"hudbarcreate", at_hud<hudbar::create_bar>},
    {"hudbarexists", at_hud<hudbar::bar_exists>},
    {"hudbarsetpos", at_hud<hudbar::set_pos>},
    {"hudbardestroy", at_hud<hudbar::destroy_bar>},
    {"hudbarsetzoom", at_hud<hudbar::set_zoom>},
    {"hudbarsetsize", at_hud<hudbar::set_size>},
    {"hudbarsetitem", at_hud<hudbar::set_item>},
    {"hudbarshowbar", at_hud<hudbar::show_bar>},
    {"hudbarsetalpha", at_hud<hudbar::set_alpha>},
    {"hudbarsetdepth", at_hud<hudbar::set_depth>},
    {"hudbarsetcolor", at_hud<hudbar::set_color>},
    {"hudbarsetindent", at_hud<hudbar::set_indent>},
    {"hudbargetallbars", at_hud<hudbar::get_all_bars>},
    {"hudbargetvisible", at_hud<hudbar::get_bar_visible>},
    {"hudbarsetvisible", at_hud<hudbar::set_visible>},
    {"hudbarsetsizealt", at_hud<hudbar::set_size_alt>},
    {"hudbarsettexture", at_hud<hudbar::set_texture>},
    {"hudbarsetautopos", at_hud<hudbar::set_auto_pos>},
    {"hudbargetbartrait", at_hud<hudbar::get_bar_trait>},
    {"hudbarsetbartrait", at_hud<hudbar::set_bar_trait>},
    {"hudbarsetrotation", at_hud<hudbar::set_rotation>},
    {"hudbarsetvaluemax", at_hud<hudbar::set_value_max>},
    {"hudbarsetformlist", at_hud<hudbar::set_form_list>},
    {"hudbargetdebuginfo", at_hud<hudbar::get_debug_info>},
    {"hudbarsettexttrait", at_hud<hudbar::set_text_trait>},
    {"hudbarsettextstring", at_hud<hudbar::set_text_string>},
    {"hudbarsetmetertrait", at_hud<hudbar::set_meter_trait>},
    {"hudbarsetvaluefloat", at_hud<hudbar::set_value_float>},
    {"hudbardestroyallbars", at_hud<hudbar::destroy_all_bars>},
    {"hudbarsetsystemcolor", at_hud<hudbar::set_system_color>},
    {"hudbargetdebuginfoall", at_hud<hudbar::get_all_bars_debug_info>},
    {"hudbargetelementuipath", at_hud<hudbar::get_element_ui_path>},
    {"hudbarsetvaluepercentage", at_hud<hudbar::set_value_percentage>},
};

// These rows have no wrapper: the queues are plain number lists and touch no tile, so running them
// leaves the HUD alone.
constexpr ModuleCommand UI_QUEUE_COMMANDS[] = {
    {"cuicreatequeue", ui_queue::create_queue}, {"cuiqueuefloat", ui_queue::queue_float},
    {"cuiqueuecycle", ui_queue::queue_cycle},   {"cuigetqueue", ui_queue::get_queue},
    {"cuigetqueuesize", ui_queue::get_queue_size},
};

// The "alt" names answer as the others do, under a script's key.
constexpr ModuleCommand UI_CACHE_COMMANDS[] = {
    {"cacheui", at_hud<ui_cache::cache_ui>},
    {"cacheuidump", at_hud<ui_cache::dump>},
    {"cacheuifloat", at_hud<ui_cache::set_float>},
    {"cacheuirange", at_hud<ui_cache::set_range>},
    {"cacheuierase", at_hud<ui_cache::erase>},
    {"cacheuistring", at_hud<ui_cache::set_string>},
    {"cacheuigradual", at_hud<ui_cache::gradual>},
    {"cacheuimodfloat", at_hud<ui_cache::mod_float>},
    {"cacheuigetfloat", at_hud<ui_cache::get_float>},
    {"cacheuirangemod", at_hud<ui_cache::range_mod>},
    {"cacheuigetstring", at_hud<ui_cache::get_string>},
    {"cacheuirangegradual", at_hud<ui_cache::range_gradual>},
    {"cacheuigradualdelay", at_hud<ui_cache::gradual_delay>},
    {"cacheuistringreveal", at_hud<ui_cache::string_reveal>},
    {"cacheuirangegradualdelay", at_hud<ui_cache::range_gradual_delay>},
    {"cacheuialt", at_hud<ui_cache::cache_ui>},
    {"cacheuidumpalt", at_hud<ui_cache::dump>},
    {"cacheuifloatalt", at_hud<ui_cache::set_float>},
    {"cacheuirangealt", at_hud<ui_cache::set_range>},
    {"cacheuierasealt", at_hud<ui_cache::erase>},
    {"cacheuistringalt", at_hud<ui_cache::set_string>},
    {"cacheuigradualalt", at_hud<ui_cache::gradual>},
    {"cacheuimodfloatalt", at_hud<ui_cache::mod_float>},
    {"cacheuigetfloatalt", at_hud<ui_cache::get_float>},
    {"cacheuirangemodalt", at_hud<ui_cache::range_mod>},
    {"cacheuigetstringalt", at_hud<ui_cache::get_string>},
    {"cacheuirangegradualalt", at_hud<ui_cache::range_gradual>},
    {"cacheuigradualdelayalt", at_hud<ui_cache::gradual_delay>},
    {"cacheuistringrevealalt", at_hud<ui_cache::string_reveal>},
    {"cacheuirangegradualdelayalt", at_hud<ui_cache::range_gradual_delay>},
};

// The wrapper follows from where a command gets its tile. hud_by_path suits those whose argument 0
// is a path, hud_by_tile those that can fall back to the active tile, and at_hud the dump of all
// menus, which includes the HUD whatever the arguments are. A command under the wrong wrapper
// could read the HUD before its pending changes are applied.
constexpr ModuleCommand UI_TOOL_COMMANDS[] = {
    {"dumptileinfo", hud_by_tile<ui_tool::dump_tile_info, 1>},
    {"dumptileinfoall", at_hud<ui_tool::dump_tile_info_all>},
    {"dumptileinfotoarray", hud_by_path<ui_tool::dump_tile_info_to_array>},
    {"addtraittotile", hud_by_path<ui_tool::add_trait_to_tile>},
    {"sortuilistbox", hud_by_path<ui_tool::sort_list_box>},
    {"getuivaluetype", hud_by_path<ui_tool::get_value_type>},
    {"getuielementtype", hud_by_tile<ui_tool::get_element_type, 0>},
    {"setuifloatmultiple", hud_by_path<ui_tool::set_float_multiple>},
    {"setuifloatgradual", hud_by_path<ui_tool::set_float_gradual>},
    {"setuistringreveal", hud_by_path<ui_tool::set_string_reveal>},
    {"getuifloatgradualmode", hud_by_path<ui_tool::gradual_mode>},
    {"getuifloatgradualtimer", hud_by_path<ui_tool::gradual_timer>},
    {"getuifloatgradualactivefortile", hud_by_path<ui_tool::gradual_active_for_tile>},
    {"getuifloatgradualactivefortiletrait", hud_by_path<ui_tool::gradual_active_for_tile_trait>},
    {"getstringuidimensions", ui_tool::get_string_dimensions},
};

constexpr ModuleCommand UI_ATTACH_COMMANDS[] = {
    {"attachuixml", at_hud<attach_xml>},
    {"attachuicomponent", at_hud<attach_component>},
};

// The five tables one after another, in the order the sweep reads them.
template <std::size_t... N>
constexpr std::array<ModuleCommand, (N + ...)> joined(const ModuleCommand (&... lists)[N]) {
  // The size is the sum of the list lengths, and at runs on across the lists, so no slot is left
  // empty. With 33 bar names and 5 queue names, the bars fill 0 to 32, the queues 33 to 37, and
  // the cache names start at 38.
  std::array<ModuleCommand, (N + ...)> out{};
  std::size_t at = 0;
  // Arrays of different lengths are different types. Turning each into a span gives them one type,
  // so a single loop can go over them.
  for (const std::span<const ModuleCommand> list : {std::span<const ModuleCommand>(lists)...})
    for (const ModuleCommand& c : list) out[at++] = c;
  return out;
}

// A table left out of this call has names that can still be packed below but that
// run_listed_command never finds.
constexpr auto COMMANDS =
    joined(HUD_BAR_COMMANDS, UI_QUEUE_COMMANDS, UI_CACHE_COMMANDS, UI_TOOL_COMMANDS, UI_ATTACH_COMMANDS);

// The packed size is computed first, as a template argument, because the storage has to be fixed
// at compile time.
constexpr auto HUD_BAR_PACKED = pack_command_names<packed_names_size(HUD_BAR_COMMANDS)>(HUD_BAR_COMMANDS);
constexpr auto UI_QUEUE_PACKED = pack_command_names<packed_names_size(UI_QUEUE_COMMANDS)>(UI_QUEUE_COMMANDS);
constexpr auto UI_CACHE_PACKED = pack_command_names<packed_names_size(UI_CACHE_COMMANDS)>(UI_CACHE_COMMANDS);
constexpr auto UI_TOOL_PACKED = pack_command_names<packed_names_size(UI_TOOL_COMMANDS)>(UI_TOOL_COMMANDS);
constexpr auto UI_ATTACH_PACKED = pack_command_names<packed_names_size(UI_ATTACH_COMMANDS)>(UI_ATTACH_COMMANDS);

}  // namespace

// constinit has the compiler check that these lists are ready before any run-time initialisation,
// so static initialisers elsewhere may read them. The extern declarations in the headers give them
// external linkage; a const defined without one would be local to this source.
constinit const CommandNames HUD_BAR_NAMES = HUD_BAR_PACKED.names();
constinit const CommandNames UI_QUEUE_NAMES = UI_QUEUE_PACKED.names();
constinit const CommandNames UI_CACHE_NAMES = UI_CACHE_PACKED.names();
constinit const CommandNames UI_TOOL_NAMES = UI_TOOL_PACKED.names();
constinit const CommandNames UI_ATTACH_NAMES = UI_ATTACH_PACKED.names();

// The span views a constant with static storage, so callers may keep it.
std::span<const ModuleCommand> ui_hudbar_command_list() { return COMMANDS; }

// Runs a listed command, or hands NotMine back. For cacheuinosuch the search gives NotMine, the
// prefix cacheui matches, the HUD is updated and NotMine is still returned; for cuinosuch no
// prefix matches and the HUD is left as it is.
CommandResult ui_hudbar_commands(Game& game, const DispatchCall& call) {
  CommandResult r = run_listed_command(COMMANDS, game, call);
  // A bar or cache name no table lists is still one of those that address
  // the HUD main menu: the menu is brought up to date, then the name is
  // left to the others.
  if (std::holds_alternative<CommandResult::NotMine>(r.v) &&
      std::ranges::any_of(HUD_PREFIXES, [&](std::string_view p) { return call.name.starts_with(p); }))
    use_hud(game);
  return r;
}

}  // namespace ziz::game
