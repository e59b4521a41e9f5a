// Functions that leave a request for the menus or for the program hosting
// the game (tag skills, S.P.E.C.I.A.L. points, tutorials, saves, exits, the
// Pip-Boy, terminals, the loading menu, objectives, mines), set the active
// quest, ask about and advance challenges, read the wind and mark cells and
// waters.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/request_functions.hpp"
#include "ziz/game/functions/revision.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t CHAR_GEN_MENU = 1048;
constexpr std::uint16_t TUTORIAL_MENU = 1059;

// A new request replaces the pending one whole, so the last call before the menu reads it wins.
// Kind 0 comes from add_special_points, kind 1 from the two functions that state an amount.
void request_special_points(Game& game, std::uint32_t kind, std::int32_t points) {
  game.special_points = SpecialPointsRequest{kind, points};
  open_menu(game, CHAR_GEN_MENU);
}

// The count replaces the previous one rather than adding to it. The conversion drops the fraction
// and stops at the 32-bit limit: 3.9 gives 3 and 1e12 gives 2147483647. A missing argument returns
// before the count or the menu changes.
CallResult add_tag_skills(Game& game, const ScriptCall&, CallArgs args) {
  const std::int32_t n = to_i32(ZIZ_TRY(arg_number(args, 0)));
  // Negative counts become 0 before the cast; cast directly, -3 would turn into a huge unsigned
  // number.
  game.added_tag_skills = static_cast<std::uint64_t>(std::max(n, 0));
  open_menu(game, CHAR_GEN_MENU);
  return ZERO;
}

// The argument is read before the request is made, so a failed read leaves the earlier request and
// the open menu as they were. A negative number is passed on unchanged.
CallResult add_special_points(Game& game, const ScriptCall&, CallArgs args) {
  request_special_points(game, 0, to_i32(ZIZ_TRY(arg_number(args, 0))));
  return ZERO;
}

CallResult show_special_book_menu_params(Game& game, const ScriptCall&, CallArgs args) {
  request_special_points(game, 1, to_i32(ZIZ_TRY(arg_number(args, 0))));
  return ZERO;
}

// Outside the revision script the number goes through as given. For that script it is raised to
// the sum of the player's attributes where that is larger: with seven attributes at 5, a call with
// 0 requests 35 and a call with 40 requests 40.
CallResult set_special_points(Game& game, const ScriptCall& call, CallArgs args) {
  const std::int32_t n = to_i32(ZIZ_TRY(arg_number(args, 0)));
  std::int32_t amount = n;
  // The revision script's calls keep the points the attributes page already spent.
  if (is_revision_script_key(call)) {
    // Summed wide: seven attributes at the 32-bit limit would overflow.
    std::int64_t wide = 0;
    // Codes 5 to 11 are the seven attributes. Each is rounded first, because the conversion alone
    // would drop the fraction.
    for (std::uint16_t code = 5; code <= 11; ++code)
      wide += to_i32(std::round(actor_value_current_or_stored(game, PLAYER_REF, code)));
    // Seven values at 2147483647 add up to 15032385529, which a double holds exactly and the cast
    // then brings down to 2147483647.
    const std::int32_t sum = saturate_cast<std::int32_t>(static_cast<double>(wide));
    log::info("ziz_game::revision",
              fmt::format("revision: keeps {}",
                          fmt::format("the S.P.E.C.I.A.L. ({} points, not {}) on the attributes page", sum, n)));
    // The larger of the two, so the script's own number is never lowered.
    amount = std::max(sum, n);
  }
  request_special_points(game, 1, amount);
  return ZERO;
}

// Queues the message once, in order of first request, and brings up the tutorial menu if it is not
// already showing.
CallResult show_tutorial_menu(Game& game, const ScriptCall&, CallArgs args) {
  const FormId message = ZIZ_TRY(arg_form(args, 0));
  if (message_record(game, message) == nullptr) return fail("{} is not a message", form_label(game.data, message));
  if (std::find(game.tutorial.begin(), game.tutorial.end(), message) == game.tutorial.end())
    game.tutorial.push_back(message);
  // Going on here would store the tutorial menu as the one beneath itself, and the menu to come
  // back to would be lost.
  if (game.menu == TUTORIAL_MENU) return ZERO;
  // The tutorial goes over the open menu, which comes back when it closes.
  game.menu_under = game.menu;
  game.menu.reset();
  open_menu(game, TUTORIAL_MENU);
  return ZERO;
}

CallResult force_active_quest(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(arg_form(args, 0));
  if (!game.data.quests.contains(quest)) return fail("{} is not a quest", form_label(game.data, quest));
  // Makes a state entry for a quest that has none and leaves an existing one untouched. It follows
  // the check, so an unknown id adds no entry.
  game.quests.try_emplace(quest);
  set_active_quest(game, quest);
  return ZERO;
}

// Bit 0 of the record's flags marks a challenge that starts locked; without it the answer is 0
// whatever the progress says. With it, the challenge counts as locked until its progress entry is
// unlocked, and having no entry means locked too. Asking creates no entry.
CallResult challenge_locked(Game& game, const ScriptCall&, CallArgs args) {
  const FormId challenge = ZIZ_TRY(arg_form(args, 0));
  const snap::ChallengeData* record = challenge_record(game, challenge);
  if (record == nullptr) return fail("{} is not a challenge", form_label(game.data, challenge));
  if ((record->flags & 1) == 0) return ZERO;
  auto progress = game.player.challenges.find(challenge);
  return CallValue::yes_no(progress == game.player.challenges.end() || !progress->second.unlocked);
}

CallResult increment_scripted_challenge(Game& game, const ScriptCall&, CallArgs args) {
  const FormId challenge = ZIZ_TRY(arg_form(args, 0));
  // Only the challenges the game data marks as scripted take a script's step.
  if (!game.data.scripted_challenges.contains(challenge))
    return fail("{} is not a challenge", form_label(game.data, challenge));
  // One step per call. The lock is not looked at here: advance_challenge leaves a locked
  // challenge's progress at 0.
  advance_challenge(game, challenge, 1.0);
  return ZERO;
}

// Takes the weather on show, then the override, and answers 0 with neither.
CallResult get_wind_speed(Game& game, const ScriptCall&, CallArgs) {
  std::optional<FormId> weather = game.weather_shown;
  if (!weather && game.weather_override) weather = game.weather_override->weather;
  if (!weather) return ZERO;
  // The record as scripts edited it: a weather changed at run time blows as changed.
  double speed = 0;
  if (const std::optional<script::ScriptValue> v = get_form_field(game, *weather, "DATA", "wind_speed")) {
    // A field that reads as a reference gives its id as the number; any other kind of value leaves
    // the speed at 0.
    if (const auto* n = v->as_num()) speed = n->value;
    else if (const auto* r = v->as_ref()) speed = static_cast<double>(r->id);
  }
  // Scales 0 to 255 onto 0 to 1: 51 gives 0.2, while 510, possible through an edit, is held at 1.
  return CallValue::num(std::clamp(speed / 255, 0.0, 1.0));
}

CallResult reset_interior(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  // A cell listed with a worldspace is an exterior one. Without world data there is no list to
  // ask, and the request is accepted.
  if (game.sim.world_data != nullptr && game.sim.world_data->cell_worldspaces.contains(cell))
    return fail("{} is an exterior cell: ResetInterior refused", form_label(game.data, cell));
  game.cells_to_reset.insert(cell);
  return ZERO;
}

CallResult remap_water_type(Game& game, const ScriptCall&, CallArgs args) {
  const FormId water = ZIZ_TRY(arg_form(args, 0));
  const FormId replacement = ZIZ_TRY(arg_form(args, 1));
  // Mapping a water to itself removes its entry, and does nothing if it has none. Pairs are stored
  // as given, so 0x10 to 0x20 and 0x20 to 0x10 can stand side by side.
  if (water == replacement) game.forms.water_remaps.erase(water);
  else game.forms.water_remaps.insert_or_assign(water, replacement);
  return ZERO;
}

// The counter is a template argument, so each instance is a plain function that fits the binding
// table. Counting, unlike a flag, keeps two requests made before the host looks apart.
template <class T, T GameUi::*COUNTER>
CallResult count_request(Game& game, const ScriptCall&, CallArgs) {
  game.*COUNTER += 1;  // unsigned: wraps
  return ZERO;
}

CallResult force_terminal_back(Game& game, const ScriptCall&, CallArgs) {
  game.terminal_back_request = true;
  return ZERO;
}

CallResult enable_loading_menu(Game& game, const ScriptCall&, CallArgs args) {
  // A false argument changes nothing, so scripts can switch the flag on here but not off. A
  // missing argument counts as true.
  if (arg_flag_or(args, 0, true)) game.loading_menu = true;
  return ZERO;
}

CallResult auto_display_objectives(Game& game, const ScriptCall&, CallArgs args) {
  // Sets the flag both ways; a call without an argument switches it off.
  game.player.auto_objectives = arg_flag_or(args, 0, false);
  return ZERO;
}

// Each opcode here needs a native record in the table and may be bound by no other family, or the
// join reports a fault. The array has static storage, so the span handed out below stays valid for
// the whole run.
constexpr FunctionBinding REQUEST_FUNCTIONS[] = {
    {0x121B, add_tag_skills},
    {0x1219, add_special_points},
    {0x1218, set_special_points},
    {0x11EE, show_special_book_menu_params},
    {0x11E3, show_tutorial_menu},
    {0x11DD, force_active_quest},
    {0x125F, challenge_locked},
    {0x1275, increment_scripted_challenge},
    {0x1093, get_wind_speed},
    {0x1127, reset_interior},
    {0x1237, remap_water_type},
    {0x1217, count_request<std::uint32_t, &GameUi::save_requests>},          // ForceSave
    {0x127B, count_request<std::uint32_t, &GameUi::system_save_requests>},   // SystemSave
    {0x115E, count_request<std::uint32_t, &GameUi::autosave_requests>},      // Autosave
    {0x11B5, count_request<std::uint32_t, &GameUi::exit_requests>},          // ExitGame
    {0x1201, count_request<std::uint64_t, &GameUi::pipboy_reset_requests>},  // ResetPipboyManager
    {0x122F, count_request<std::uint64_t, &GameUi::disable_mines_requests>},  // DisableAllMines
    {0x1223, force_terminal_back},
    {0x1270, enable_loading_menu},
    {0x1225, auto_display_objectives},
};

}  // namespace

// Works on the text alone and never asks the file system. The parts start with "video", and each
// ".." takes one off: "intro\..\end.bik" gives "video\end.bik", and "..\x.bik" gives "x.bik",
// directly under Data.
std::optional<std::string> video_path(std::string_view name) {
  std::vector<std::string_view> parts{"video"};
  const std::string_view trimmed = trim_white_space(name);
  std::size_t start = 0;
  // The bound includes the size so that an empty name or a trailing separator yields one last
  // empty part, which is skipped.
  while (start <= trimmed.size()) {
    std::size_t end = trimmed.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = trimmed.size();
    const std::string_view part = trimmed.substr(start, end - start);
    if (part == "..") {
      // Nothing left to take off means the name climbs out of Data; it is refused at once, even if
      // later parts would lead back in.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += '\\';
    joined += parts[i];
  }
  // No parts left, or just the folder, names no file: "x\.." ends here.
  if (joined.empty() || joined == "video") return std::nullopt;
  return joined;
}

FunctionFamily request_functions() { return REQUEST_FUNCTIONS; }

}  // namespace ziz::game
