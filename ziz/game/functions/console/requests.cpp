// Console commands that ask the host for what the game library does not do
// itself, or change a little of what is shown.

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/functions/visual_functions.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game::console {

namespace {

using K = HostRequest::Kind;

// Queues the request behind earlier ones and passes the lines straight through. Nothing has been
// carried out when this returns, so the lines announce a request, not its result. Without lines
// the command succeeds silently.
ConsoleLines request(Game& game, HostRequest r, ConsoleLines lines = {}) {
  game.host_requests.push_back(std::move(r));
  return lines;
}

// Indexed from zero, while the player types 1 to 5: typed 1 is entry 0, "Very Easy". The range
// check in show_lock_pick_menu relies on there being five entries.
constexpr std::string_view LOCK_LEVELS[] = {"Very Easy", "Easy", "Average", "Hard", "Very Hard"};

}  // namespace

Result<ConsoleLines> quit_game(Game& game, const ConsoleCall&, ConsoleWords) {
  return request(game, HostRequest{K::Quit}, {"Quitting"});
}

Result<ConsoleLines> close_all_menus(Game& game, const ConsoleCall&, ConsoleWords) {
  return request(game, HostRequest{K::CloseMenus});
}

Result<ConsoleLines> save_game(Game& game, const ConsoleCall&, ConsoleWords words) {
  if (words.empty()) return fail("save <name>");
  HostRequest r{K::Save};
  r.name = std::string(strip_quotes(words[0]));
  return request(game, std::move(r));
}

Result<ConsoleLines> load_game(Game& game, const ConsoleCall&, ConsoleWords words) {
  HostRequest r{K::Load};
  // Unlike in save_game, a missing name is no error: the request is queued without one.
  if (!words.empty()) r.name = std::string(strip_quotes(words[0]));
  return request(game, std::move(r));
}

Result<ConsoleLines> clear_location_markers(Game& game, const ConsoleCall&, ConsoleWords) {
  return request(game, HostRequest{K::ClearMarkers});
}

Result<ConsoleLines> show_first_person(Game& game, const ConsoleCall&, ConsoleWords) {
  return request(game, HostRequest{K::FirstPerson});
}

Result<ConsoleLines> toggle_fog_of_war(Game&, const ConsoleCall&, ConsoleWords) {
  return ConsoleLines{"The local map has no fog of war here: it always shows the whole map"};
}

Result<ConsoleLines> clear_screen_blood(Game& game, const ConsoleCall&, ConsoleWords) {
  clear_screen_splatters(game);
  return ConsoleLines{"Screen blood cleared"};
}

Result<ConsoleLines> test_race_sex_terminal(Game& game, const ConsoleCall&, ConsoleWords) {
  // Both fields are set before the menu opens, so that nothing run by open_menu sees values left
  // from an earlier use. This command acts on the game directly and queues no host request.
  game.race_menu_mode = 0;
  game.gene_projector = false;
  open_menu(game, 1036);
  return ConsoleLines{"The race menu opens"};
}

Result<ConsoleLines> show_lock_pick_menu(Game& game, const ConsoleCall&, ConsoleWords words) {
  // Zero-based, so the default without a word is "Average".
  std::uint8_t level = 2;
  if (!words.empty()) {
    auto n = read_number<std::uint8_t>(words[0]);
    // The check comes before the subtraction because a typed 0 would wrap to 255 and index far
    // past LOCK_LEVELS. A typed 4 becomes level 3, "Hard".
    if (!n || *n < 1 || *n > 5) return fail("difficulty 1 (Very Easy) to 5 (Very Hard)");
    level = static_cast<std::uint8_t>(*n - 1);
  }
  HostRequest r{K::LockpickMenu};
  r.level = level;
  return request(game, r, {fmt::format("Practice lock ({}): the lockpicking menu opens", LOCK_LEVELS[level])});
}

Result<ConsoleLines> place_location_marker(Game& game, const ConsoleCall&, ConsoleWords words) {
  std::array<float, 3> pos{};
  for (std::size_t i = 0; i < 3; ++i) {
    // A missing coordinate takes the same path as an unreadable one. Since the request is queued
    // only at the end, a failure here or at the colour leaves the game unchanged.
    auto v = i < words.size() ? read_number<float>(words[i]) : std::nullopt;
    // "nan" and "inf" are no place, as a number past the float's range is none.
    if (!v || !std::isfinite(*v)) return fail("PlaceLocationMarker <x> <y> <z> [name] [colour 0-9]");
    pos[i] = *v;
  }
  HostRequest r{K::LocationMarker};
  r.pos = pos;
  if (words.size() > 3) r.name = std::string(strip_quotes(words[3]));
  // The fallback name rounds the coordinates, while r.pos keeps their fractions: 12.4 -7.6 300 is
  // named "12 -8 300".
  if (r.name.empty()) r.name = fmt::format("{:.0f} {:.0f} {:.0f}", pos[0], pos[1], pos[2]);
  // The colour is found by position, so it can be given only after a name.
  if (words.size() > 4) {
    auto colour = read_number<std::uint8_t>(words[4]);
    if (!colour || *colour > 9) return fail("the colour is 0 (white) to 9");
    r.level = *colour;
  }
  // Copied first because the order in which the arguments below are evaluated is not fixed: r may
  // already be moved from when the message is formatted.
  const std::string name = r.name;
  return request(game, std::move(r), {fmt::format("Location marker {} placed", name)});
}

}  // namespace ziz::game::console
