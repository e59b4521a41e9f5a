/*
 * Turns animation paths into files below "meshes" and works out, from the maps held in Game, how
 * far an activated animation has played. A path is folded to a key first, so that active_anims,
 * anim_timings and saved_anim_times can be searched with one key of actor, view and path.
 * peek_anim_clock gives the time base, anim_path_time turns it into a position, and
 * deactivate_anim saves that position before it changes the record. The listing functions read the
 * same records and change nothing.
 */
#include "ziz/game/anim/anim_paths.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/anim/anim_clocks.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

std::string forward_to_back(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace

// Folds byte for byte, so "Meshes/A.KF" becomes "meshes\a.kf". A leading "meshes" or a doubled
// separator stays, and such spellings remain different keys.
std::string anim_path_key(std::string_view path) {
  std::string out(path);
  for (char& c : out) c = c == '/' ? '\\' : ascii_lower(c);
  return out;
}

// Gives the answer that comparing two keys would give, without building them. Folding keeps the
// length, which is why unequal sizes can be refused first.
bool anim_paths_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '/' ? '\\' : ascii_lower(a[i]);
    const char y = b[i] == '/' ? '\\' : ascii_lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

// deactivate_anim narrows the accepted time to a float, so the upper bound keeps that cast in
// range.
bool valid_blend_time(double t) { return std::isfinite(t) && t >= 0 && t <= MAX_BLEND_TIME; }

std::uint8_t player_view(const Game& game) { return game.first_person ? 1 : 0; }
std::uint8_t current_view(const Game& game, FormId actor) { return actor == PLAYER_REF ? player_view(game) : 0; }

bool anim_path_exists(std::string_view path) {
  const std::string p = forward_to_back(path);
  if (p.find(':') != std::string::npos || p.starts_with('\\')) return false;
  for (std::size_t start = 0;;) {
    const std::size_t end = p.find('\\', start);
    // For the last component end is npos and the oversized count is clipped, so a trailing ".." is
    // caught too. Only a whole component counts: "a..b" passes.
    if (std::string_view(p).substr(start, end - start) == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // With the prefix added only when absent, "a\b.kf" and "meshes\a\b.kf" lead to the same file.
  const std::string file = istarts_with(p, "meshes\\") ? p : "meshes\\" + p;
  return mod_file_exists(file);
}

std::vector<std::string> expand_anim_path(std::string_view path) {
  std::string q = forward_to_back(path);
  while (q.ends_with('\\')) q.pop_back();
  if (anim_path_exists(q)) return {q};
  std::vector<std::string> out;
  for (const std::string& name : walk_mod_folder("meshes\\" + q, false)) {
    if (name.size() < 3 || !iends_with(name, ".kf")) continue;
    const std::size_t slash = name.rfind('\\');
    // Only the last component of a listed name is kept and put after the folder as the caller
    // spelled it, with backslashes.
    out.push_back(fmt::format("{}\\{}", q, slash == std::string::npos ? name : name.substr(slash + 1)));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return icompare(a, b) < 0; });
  return out;
}

double peek_anim_clock(const Game& game, FormId actor, std::uint8_t view) {
  const bool fp = view == 1 && actor == PLAYER_REF;
  // The pair holds a time and the clock reading it counts from: (10, 100) read at clock 103 gives
  // 13. The global shift is not added here, unlike in the two cases below.
  if (auto it = game.global_anim_times.find({actor, view}); it != game.global_anim_times.end())
    return it->second.first + (game.time + (fp ? game.first_person_clock : 0.0) - it->second.second);
  const double d = fp ? game.first_person_clock - game.first_person_clock_mark.value_or(0.0) : 0.0;
  if (auto it = game.sequence_clock_bases.find(actor); it != game.sequence_clock_bases.end())
    return d + (game.time - it->second) + game.global_anim_time_shift;
  // Without a base for the actor, game.time does not enter the result.
  return d + game.global_anim_time_shift;
}

double anim_path_time(const Game& game, FormId actor, std::string_view path, std::uint8_t view) {
  const ActiveAnimKey key{actor, view, anim_path_key(path)};
  if (auto it = game.active_anims.find(key); it != game.active_anims.end()) {
    const auto timing = game.anim_timings.find(key);
    // A record without a timing entry plays at clock speed, moved by its own offset.
    if (timing == game.anim_timings.end()) return peek_anim_clock(game, actor, view) + it->second.time_offset;
    if (!timing->second.timed) return UNTRACKED_ANIM_TIME;
    const double speed = anim_path_speed(game, actor, it->second.path).value_or(1.0F);
    // Speed scales only the time since the start: clock 12, started at 10, speed 2 and start time
    // 0.5 give 4.5.
    return (peek_anim_clock(game, actor, view) - timing->second.clock_at_start) * speed + timing->second.start_time;
  }
  double offset = 0;
  // For a path that is not active the offset is kept by actor and path, without a view.
  if (auto it = game.sequence_time_offsets.find({actor, key.path}); it != game.sequence_time_offsets.end())
    offset = it->second;
  return peek_anim_clock(game, actor, 0) + offset;
}

bool deactivate_anim(Game& game, FormId actor, std::uint8_t view, std::string_view path, double blend_out) {
  if (!valid_blend_time(blend_out)) return false;
  const ActiveAnimKey key{actor, view, anim_path_key(path)};
  double h = anim_path_time(game, actor, path, view);
  // An untimed record would report UNTRACKED_ANIM_TIME; 0 is saved in its place.
  if (auto t = game.anim_timings.find(key); t != game.anim_timings.end() && !t->second.timed) h = 0;
  auto record = game.active_anims.find(key);
  const float w = record != game.active_anims.end() ? record->second.weight : 1.0F;
  // This happens even when no record is active, so a false result does not mean that nothing
  // changed. Only a bad blend time leaves the game untouched.
  game.saved_anim_times.insert_or_assign(key, SavedAnimTime{h, w});
  bool switched = false;
  // A record already deactivating keeps its first blend-out and time when the call is repeated.
  if (record != game.active_anims.end() && record->second.state == ActiveAnimStateKind::active) {
    record->second.blend_out = static_cast<float>(blend_out);
    record->second.state = ActiveAnimStateKind::deactivating;
    record->second.deactivated_at =
        game.time + (view != 0 && actor == PLAYER_REF ? game.first_person_clock : 0.0);
    switched = true;
  }
  // activated_anim_paths is kept by actor and not by view, so the player's path must stay listed
  // while the other view still plays it.
  if (actor == PLAYER_REF) {
    auto other = game.active_anims.find(ActiveAnimKey{actor, static_cast<std::uint8_t>(1 - view), key.path});
    if (other != game.active_anims.end() && other->second.state == ActiveAnimStateKind::active) return switched;
  }
  if (auto it = game.activated_anim_paths.find(actor); it != game.activated_anim_paths.end())
    std::erase_if(it->second, [&](const std::string& p) { return anim_paths_equal(p, path); });
  return switched;
}

std::vector<std::string> active_anim_paths(const Game& game, FormId actor, std::uint8_t view) {
  std::vector<std::string> out;
  if (!(actor == PLAYER_REF && view != player_view(game)))
    if (auto it = game.animation_states.find(actor); it != game.animation_states.end() && it->second.sequence_path)
      out.push_back(*it->second.sequence_path);
  std::vector<const ActiveAnim*> records;
  // The empty path sorts before other paths, so the scan begins at the first record of this actor
  // and view. This relies on the key ordering by actor, then view, then path.
  for (auto it = game.active_anims.lower_bound(ActiveAnimKey{actor, view, std::string()});
       it != game.active_anims.end() && it->first.actor == actor && it->first.view == view; ++it)
    if (it->second.state != ActiveAnimStateKind::deactivating) records.push_back(&it->second);
  // The map yields records in path order, so activation order has to be restored from their
  // sequence numbers.
  std::sort(records.begin(), records.end(), [](const ActiveAnim* a, const ActiveAnim* b) { return a->sequence < b->sequence; });
  for (const ActiveAnim* r : records) out.push_back(r->path);
  return out;
}

std::vector<std::string> active_anim_paths_current_view(const Game& game, FormId actor) {
  return active_anim_paths(game, actor, current_view(game, actor));
}

}  // namespace ziz::game
