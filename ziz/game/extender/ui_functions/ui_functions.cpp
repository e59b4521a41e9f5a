/*
 * Runs the UI commands by name: a constexpr table pairs lower-case names with handlers, and the
 * dispatcher's call is looked up in it, the MCM commands included. The path commands read or
 * change one tile or trait and answer a fixed value on a miss, such as -999, 0 or an empty text.
 * Clicks, tapped keys and the active tile go through the menu UI state, which is shared between
 * calls. Injected menu text is charged to the script's run before any tile is built.
 */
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
  // std::clamp hands NaN back unchanged, so it has to be caught before the result is cast to an
  // integer.
  if (std::isnan(v)) return lo;
  return std::trunc(std::clamp(v, lo, hi));
}

// Adds up x, y or depth over the tile and its ancestors with a non-zero locus; other traits are
// read plainly. A row with x 4 in a list at 10 in a menu at 100 gives 114 when both ancestors have
// a locus. A non-zero argument 1 leaves the topmost tile out, which gives 14.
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
  // A tile without the trait counts as 0 and the sum goes on, whereas a missing tile has already
  // answered -999.
  double sum = ui::trait_number_at_path(ui, path).value_or(0.0);
  const double flag_arg = ui_number_arg(args, 1);
  const auto is_screen = [&](std::optional<ui::TileId> t) { return t && ui.screen_tile && *t == *ui.screen_tile; };
  ui::TileId current = *tile;
  for (;;) {
    const std::optional<ui::TileId> parent = ui::tile_or_empty(ui, current).parent;
    // The screen tile ends the climb and is not added itself.
    if (!parent || is_screen(parent)) break;
    current = *parent;
    const ui::Tile& p = ui::tile_or_empty(ui, current);
    const auto locus = ui::find_trait(p, "locus");
    // An ancestor without a locus adds nothing, but the climb continues past it to those above.
    if (!locus || ui::value_to_number(p.traits[*locus].value) == 0) continue;
    const std::optional<ui::TileId> grand = p.parent;
    // The topmost tile is one with no parent, or with the screen as its parent.
    if (flag_arg != 0 && (!grand || is_screen(grand))) continue;
    sum += ui::trait_number(ui, current, trait).value_or(0.0);
  }
  return sum;
}

// Pieces split at the first two '|', each trimmed.
bool add_tile_from_template(Game& game, const std::string& spec) {
  // A missing first bar leaves the whole text as the parent path and an empty template name. A
  // missing second bar makes the rest of the text the template name.
  const std::size_t a = spec.find('|');
  const std::size_t b = a == std::string::npos ? std::string::npos : spec.find('|', a + 1);
  const std::string_view all = spec;
  const std::string_view parent_path = trim_white_space(all.substr(0, a));
  const std::string_view template_name =
      a == std::string::npos ? std::string_view{} : trim_white_space(all.substr(a + 1, b == std::string::npos ? b : b - a - 1));
  // Left unset without a second bar, which differs from an empty name after one. Later bars stay
  // in the name: "list|row|a|b" names the new tile "a|b".
  std::optional<std::string_view> new_name;
  if (b != std::string::npos) new_name = trim_white_space(all.substr(b + 1));
  MenuUiState& state = menu_ui(game);
  // Declared at this level so that the reference below has an object to refer to for the whole
  // call when no host is installed.
  ui::GameUiHost fresh;
  ui::UiHost& host = state.ui_host ? *state.ui_host : fresh;
  game.ui->operation_label = "add_from_template";
  const auto parent = ui::find_tile(*game.ui, parent_path);
  if (!parent) return false;
  return ui::add_from_template(*game.ui, host, *parent, template_name, new_name).has_value();
}

bool click_times(Game& game, std::optional<ui::TileId> tile, std::uint32_t count) {
  // Leaves before any state changes, so a click on nothing neither applies the pending HUD input
  // nor renews the stamp.
  if (!tile || count == 0) return false;
  ui::Ui& ui = *game.ui;
  const ui::Tile& t = ui::tile_or_empty(ui, *tile);
  // An unloaded tile is taken as its own menu instead of following its menu link.
  const ui::TileId menu = ui::tile_is_loaded(ui, *tile) ? t.menu : *tile;
  MenuUiState& state = menu_ui(game);
  if (iequals(ui::tile_or_empty(ui, menu).name, "HUDMainMenu")) {
    state.ui_used = true;
    apply_pending_hud(game);
  }
  // Set once before the loop, so the clicks of one call share the same conversation and line.
  state.input.click_stamp = dialogue_click_stamp(game);
  for (std::uint32_t i = 0; i < count; ++i) ui::record_click(state.input, ui, *tile);
  return true;
}

// The id has to be present but may have any value, while the target has to be true.
bool button_tile(const ui::Ui& ui, ui::TileId tile) {
  const ui::Tile& t = ui::tile_or_empty(ui, tile);
  const auto target = ui::find_trait(t, "target");
  return target && ui::value_is_true(t.traits[*target].value) && ui::find_trait(t, "id").has_value();
}

std::optional<ui::TileId> active_tile(Game& game) {
  return ui::active_tile_if_loaded(menu_ui(game).input, *game.ui);
}

}  // namespace

std::uint64_t dialogue_click_stamp(const Game& game) {
  if (!game.dialogue) return 0;
  // The conversation counter is the conversations started with the player,
  // the topic counter the lines said in this one; the conversation state
  // keeps no entry index.
  const std::uint64_t conversation = game.conversations_started, topic = game.dialogue->lines;
  // Bit 63 tells a dialogue with both counters at 0 from no dialogue. The line count fills bits 20
  // to 39 and is masked so that it cannot spill into the conversation number from bit 40 up. Bits
  // 0 to 19 stay 0.
  return (conversation << 40) | ((topic & 0xFFFFF) << 20) | (std::uint64_t{1} << 63);
}

namespace {

// A path that starts at the HUD main menu brings the menu up to date before
// the command reads or changes its tiles.
template <CommandModule Run>
CommandResult hud_by_path(Game& game, const DispatchCall& call) {
  // The touch has to come first: the handler may look for a trait that the pending HUD input has
  // yet to write.
  touch_hud_for_path(game, text_arg(call.args, 0));
  return Run(game, call);
}

// With from_first a ":N" selector counts from the first match, otherwise from the last. Of two
// rows, "row:1" is then the second or the first. The value is returned as a copy, so it outlives
// later changes to the tree.
std::optional<ui::TraitValue> value_at(ui::Ui& ui, const std::string& path, bool from_first) {
  const auto r = ui::resolve_trait_path(ui, path, from_first);
  if (!r) return std::nullopt;
  return ui::tile_or_empty(ui, r->first).traits[r->second].value;
}

CommandResult get_float(Game& game, const DispatchCall& call) {
  const auto v = value_at(*game.ui, text_arg(call.args, 0), true);
  // A trait that really holds -999 cannot be told from a missing one.
  return number(v ? ui::value_to_number(*v) : -999);
}

// Reads by the helper's own selector order, which counts from the last: of two rows, "row:1" is
// the first here and the second in get_float.
CommandResult get_float_alt(Game& game, const DispatchCall& call) {
  return number(ui::trait_number_at_path(*game.ui, text_arg(call.args, 0)).value_or(-999));
}

CommandResult set_float(Game& game, const DispatchCall& call) {
  // Answers 0 when the tile has no such trait; a set does not add one.
  return flag(ui::set_trait_at_path(*game.ui, text_arg(call.args, 0), true, ui_number_arg(call.args, 1)));
}

CommandResult set_float_alt(Game& game, const DispatchCall& call) {
  return flag(ui::set_trait_at_path(*game.ui, text_arg(call.args, 0), false, ui_number_arg(call.args, 1)));
}

CommandResult mod_float(Game& game, const DispatchCall& call) {
  return flag(ui::add_to_trait_at_path(*game.ui, text_arg(call.args, 0), ui_number_arg(call.args, 1)));
}

CommandResult get_string(Game& game, const DispatchCall& call) {
  const auto v = value_at(*game.ui, text_arg(call.args, 0), false);
  // A trait that holds a number answers an empty text; it is not converted.
  const std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
  return text(s ? *s : std::string());
}

CommandResult set_string(Game& game, const DispatchCall& call) {
  return flag(ui::set_trait_at_path(*game.ui, text_arg(call.args, 0), true, text_arg(call.args, 1)));
}

CommandResult set_string_alt(Game& game, const DispatchCall& call) {
  // Uses the text store, which leaves the change stamp alone when the text is the same, so an
  // equal text does not count as a change.
  return flag(ui::set_trait_text_at_path(*game.ui, text_arg(call.args, 0), text_arg(call.args, 1)));
}

CommandResult get_float_inherited(Game& game, const DispatchCall& call) {
  return number(inherited_float(game, text_arg(call.args, 0), call.args));
}

CommandResult is_component_loaded(Game& game, const DispatchCall& call) {
  return flag(ui::path_exists(*game.ui, text_arg(call.args, 0)));
}

CommandResult inject_xml(Game& game, const DispatchCall& call) {
  MenuUiState& state = menu_ui(game);
  // The file can only be read through an installed host, so there is no fallback here as there is
  // in inject_component.
  if (!state.ui_host) return number(0);
  // The menu file is read, parsed and built into tiles whole: the run pays
  // for its text before any tile is made.
  const std::optional<std::string> xml = ui::read_menu_text(*state.ui_host, text_arg(call.args, 1));
  // The order matters: a file that cannot be read is not charged, and the text is paid for before
  // it is injected.
  if (!xml || !charge_work(game, xml->size())) return number(0);
  return flag(ui::inject_text(*game.ui, *state.ui_host, text_arg(call.args, 0), *xml));
}

CommandResult inject_component(Game& game, const DispatchCall& call) {
  MenuUiState& state = menu_ui(game);
  // Reading the menu text and building its tiles is the run's to pay for.
  const std::string xml = text_arg(call.args, 1);
  // Paid by the size of the text even when the parent path then turns out to lead nowhere.
  if (!charge_work(game, xml.size())) return number(0);
  ui::GameUiHost fresh;
  return flag(ui::inject_text(*game.ui, state.ui_host ? *state.ui_host : fresh, text_arg(call.args, 0), xml));
}

CommandResult unload_component(Game& game, const DispatchCall& call) {
  const auto t = ui::find_tile(*game.ui, text_arg(call.args, 0));
  if (!t) return number(0);
  ui::unload_tile(*game.ui, *t);
  return number(1);
}

// The parent's path is the text before the first '|'.
CommandResult add_from_template(Game& game, const DispatchCall& call) {
  // Argument 0 is a whole template spec and not a path, so this command makes its own HUD touch
  // instead of using hud_by_path. Without a bar the whole text is taken as the path.
  const std::string spec = text_arg(call.args, 0);
  touch_hud_for_path(game, std::string_view(spec).substr(0, spec.find('|')));
  return flag(add_tile_from_template(game, spec));
}

CommandResult click_menu_tile(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  const auto t = ui::find_tile_by_reference(ui, text_arg(call.args, 0));
  // A tile that is no target itself passes the click to the nearest target above it; with none
  // there the answer is 0.
  return flag(click_times(game, t ? ui::nearest_target(ui, *t) : std::nullopt, 1));
}

CommandResult click_menu_button(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  const Args args = call.args;
  std::optional<ui::TileId> t = ui::find_tile_by_reference(ui, text_arg(args, 0));
  // Unlike click_menu_tile, the named tile must itself be a button; no other tile is searched for.
  if (t && !button_tile(ui, *t)) t.reset();
  // One click when the count is left out. Otherwise 40 becomes 16, and -3 becomes 0, which makes
  // no click and answers 0.
  const double count = args.size() <= 1 ? 1 : clamp_truncate(ui_number_arg(args, 1), 0, 16);
  return flag(click_times(game, t, saturate_cast<std::uint32_t>(count)));
}

CommandResult menu_tap_key(Game& game, const DispatchCall& call) {
  // The key is queued here and not acted on. Clamping comes before the cast, so -5 queues 0 and
  // 3.9 queues 3.
  menu_ui(game).tapped_menu_keys.push_back(
      saturate_cast<std::uint32_t>(clamp_truncate(ui_number_arg(call.args, 0), 0, 4294967295.0)));
  return number(0);
}

CommandResult print_active_tile(Game& game, const DispatchCall&) {
  // Writes the tile's bare name, not its path, and writes nothing when no loaded tile is active.
  if (const auto t = active_tile(game)) game.console_output.push_back(ui::tile_or_empty(*game.ui, *t).name);
  return number(0);
}

CommandResult active_component_name(Game& game, const DispatchCall&) {
  const auto t = active_tile(game);
  return text(t ? ui::tile_or_empty(*game.ui, *t).name : std::string());
}

CommandResult active_component_full_name(Game& game, const DispatchCall&) {
  const auto t = active_tile(game);
  return text(t ? ui::tile_path(*game.ui, *t) : std::string());
}

CommandResult active_component_id(Game& game, const DispatchCall&) {
  const auto t = active_tile(game);
  // Both a missing active tile and an active tile without an id answer -1.
  return number(t ? ui::trait_number(*game.ui, *t, "id").value_or(-1.0) : -1.0);
}

// The tile commands, then the MCM's.
constexpr ModuleCommand COMMANDS[] = {
    {"getuifloat", hud_by_path<get_float>},
    {"getuifloatalt", hud_by_path<get_float_alt>},
    {"setuifloat", hud_by_path<set_float>},
    {"setuifloatalt", hud_by_path<set_float_alt>},
    {"moduifloat", hud_by_path<mod_float>},
    {"getuistring", hud_by_path<get_string>},
    {"setuistring", hud_by_path<set_string>},
    {"setuistringex", hud_by_path<set_string>},
    {"setuistringalt", hud_by_path<set_string_alt>},
    {"getuifloatinherited", hud_by_path<get_float_inherited>},
    {"iscomponentloaded", hud_by_path<is_component_loaded>},
    {"injectuixml", hud_by_path<inject_xml>},
    {"injectuicomponent", hud_by_path<inject_component>},
    {"unloaduicomponent", hud_by_path<unload_component>},
    {"addtilefromtemplate", add_from_template},
    {"clickmenutile", click_menu_tile},
    {"clickmenubutton", click_menu_button},
    {"menutapkey", menu_tap_key},
    {"printactivetile", print_active_tile},
    {"getactiveuicomponentname", active_component_name},
    {"getactiveuicomponentfullname", active_component_full_name},
    {"getactiveuicomponentid", active_component_id},
    {"getmcmfloat", mcm::get_float},
    {"setmcmfloat", mcm::set_float},
    {"setmcmstring", mcm::set_string},
    {"setmcmfloatmass", mcm::set_float_mass},
    {"setmcmstringmass", mcm::set_string_mass},
    {"setmcmmodlist", mcm::set_mod_list},
    {"getmcmlistwidth", mcm::get_list_width},
};
// Must match the number of tile commands at the head of the table. Adding one without raising this
// would push the last tile command's name into MCM_NAMES.
constexpr std::size_t UI_FUNCTION_COUNT = 22;
// The template argument is the storage size, so the names are measured at compile time before they
// are packed.
constexpr auto UI_FUNCTION_PACKED =
    pack_command_names<packed_names_size(std::span(COMMANDS).first<UI_FUNCTION_COUNT>())>(
        std::span(COMMANDS).first<UI_FUNCTION_COUNT>());
constexpr auto MCM_PACKED =
    pack_command_names<packed_names_size(std::span(COMMANDS).subspan<UI_FUNCTION_COUNT>())>(
        std::span(COMMANDS).subspan<UI_FUNCTION_COUNT>());

}  // namespace

// constinit rejects a run-time initialiser, so both name lists are ready before the constructor of
// any static object runs.
constinit const CommandNames UI_FUNCTION_NAMES = UI_FUNCTION_PACKED.names();
constinit const CommandNames MCM_NAMES = MCM_PACKED.names();

std::span<const ModuleCommand> ui_functions_command_list() { return COMMANDS; }

CommandResult ui_functions_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
