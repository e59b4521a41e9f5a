// The radio queue and track questions, the dialogue camera and the view.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/unicode.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/itr1/itr1_commands.hpp"
#include "ziz/game/extender/itr1/itr1_internal.hpp"
#include "ziz/game/extender/itr1/itr1_state.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

ScriptValue num(double x) { return ScriptValue::num(x); }

bool ends_with_any(std::string_view s, std::initializer_list<std::string_view> ends) {
  return std::ranges::any_of(ends, [&](std::string_view e) { return s.ends_with(e); });
}

// The rule trims and lower-cases only a copy: the path is kept as the
// script gave it, blanks and capitals included.
std::optional<std::string> checked_radio_path(std::string_view given) {
  if (!radio_path_ok(given)) return std::nullopt;
  return std::string(given);
}

}  // namespace

ScriptValue queue_radio_track(const Itr1Call& c) {
  Itr1State& s = c.state();
  const std::optional<std::string> path = checked_radio_path(c.text(0));
  // A full queue refuses the new track and keeps its order, unlike play_radio_file, which makes
  // room.
  if (!path || s.radio_queue.size() >= RADIO_QUEUE_LIMIT) return num(0);
  s.radio_queue.push_back(*path);
  return num(1);
}

// Puts the file at the head of the queue and also records it as the requested file. It needs the
// radio on and a station chosen; otherwise nothing changes.
ScriptValue play_radio_file(const Itr1Call& c) {
  Itr1State& s = c.state();
  const Game& g = c.game;
  const std::optional<std::string> path = checked_radio_path(c.text(0));
  if (!path || !g.pipboy_radio_on || !g.pipboy_station) return num(0);
  // The last track gives way when the queue is full, so with 8 queued the new one goes in front
  // and the size stays 8.
  if (s.radio_queue.size() >= RADIO_QUEUE_LIMIT) s.radio_queue.pop_back();
  s.radio_queue.push_front(*path);
  s.requested_radio_file = *path;
  return num(1);
}

ScriptValue clear_radio_queue(const Itr1Call& c) {
  Itr1State& s = c.state();
  // Read before the clear, since the answer is how many tracks were dropped. The requested file is
  // left as it was.
  const std::size_t removed = s.radio_queue.size();
  s.radio_queue.clear();
  return num(static_cast<double>(removed));
}

ScriptValue radio_queue_size(const Itr1Call& c) { return num(static_cast<double>(c.state().radio_queue.size())); }

ScriptValue set_radio_queue_loop(const Itr1Call& c) {
  c.state().radio_queue_loop = c.flag(0);
  return num(1);
}

ScriptValue is_radio_playing(const Itr1Call& c) { return num(c.state().playing_radio_track ? 1 : 0); }

// Asks for a change by raising a counter, so two calls in a row leave two steps rather than one
// set flag. With nothing playing the counter stays put.
ScriptValue change_radio_track(const Itr1Call& c) {
  Itr1State& s = c.state();
  if (!s.playing_radio_track) return num(0);
  ++s.radio_track_changes;
  return num(1);
}

ScriptValue playing_radio_track(const Itr1Call& c) {
  const std::optional<PlayingRadioTrack>& track = c.state().playing_radio_track;
  // Answers the null reference both when nothing plays and when the playing file has no track
  // form.
  return ScriptValue::ref(track && track->track ? *track->track : 0);
}

ScriptValue playing_radio_text(const Itr1Call& c) {
  const std::optional<PlayingRadioTrack>& track = c.state().playing_radio_track;
  // The track's first line as the running game has it: a script may have
  // rewritten the info's responses.
  if (track && track->track) {
    const InfoView info = dialogue_info_lookup(c.game, *track->track);
    // Only the first response is considered. If it is empty, the answer is the empty text even
    // when later ones hold words.
    if (info && !info->responses.empty() && !info->responses.front().text_a.empty())
      return ScriptValue::str(info->responses.front().text_a);
  }
  return ScriptValue::str("");
}

ScriptValue playing_radio_track_file_name(const Itr1Call& c) {
  const std::optional<PlayingRadioTrack>& track = c.state().playing_radio_track;
  // Works for tracks without a form too, as the file name is recorded separately.
  return ScriptValue::str(track ? track->file_name : std::string{});
}

namespace {

// An angle or mode: a number whose integer, read unsigned, is at most `max`.
std::optional<std::uint8_t> small_number(const Itr1Call& c, std::size_t i, std::uint64_t max) {
  const std::optional<double> n = c.number(i);
  if (!n) return std::nullopt;
  // Reading the integer as unsigned lets one comparison reject both ends: -1 turns into a huge
  // value above any `max` used here. Fractions are cut first, so 3.9 passes for a maximum of 3.
  const auto v = static_cast<std::uint64_t>(itr1_integer(*n));
  if (v > max) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// Angles count from 0, so the last of the 12 is 11; this bound keeps the indexing of the switch
// array in range.
constexpr std::uint64_t LAST_ANGLE = DIALOGUE_CAMERA_ANGLES - 1;

}  // namespace

ScriptValue set_dialogue_camera_mode(const Itr1Call& c) {
  const std::optional<std::uint8_t> mode = small_number(c, 0, 3);
  if (!mode) return num(0);
  c.state().dialogue_camera_mode = *mode;
  return num(1);
}

ScriptValue set_dialogue_camera_enabled(const Itr1Call& c) {
  c.state().dialogue_camera_enabled = c.flag(0);
  return num(1);
}

ScriptValue set_dialogue_camera_fixed_angle(const Itr1Call& c) {
  const std::optional<std::uint8_t> angle = small_number(c, 0, LAST_ANGLE);
  if (!angle) return num(0);
  c.state().dialogue_camera_fixed_angle = *angle;
  // Answers the stored angle rather than a plain 1.
  return num(*angle);
}

ScriptValue set_dialogue_camera_angle_enabled(const Itr1Call& c) {
  const std::optional<std::uint8_t> angle = small_number(c, 0, LAST_ANGLE);
  if (!angle) return num(0);
  c.state().dialogue_camera_angles_enabled[*angle] = c.flag(1);
  return num(1);
}

// Stores the angle to use: -1 draws one at random from those switched on, and a number from 0 to
// 11 is taken as it is, even if that angle is switched off.
ScriptValue set_dialogue_camera_angle(const Itr1Call& c) {
  Itr1State& s = c.state();
  const std::optional<double> given = c.number(0);
  if (!given) return num(0);
  std::uint8_t angle = 0;
  if (itr1_integer(*given) == -1) {
    std::vector<std::uint8_t> choices;
    for (std::uint8_t a = 0; a < DIALOGUE_CAMERA_ANGLES; ++a)
      if (s.dialogue_camera_angles_enabled[a]) choices.push_back(a);
    // With every angle switched off all 12 become candidates, which also keeps the remainder below
    // from dividing by 0.
    if (choices.empty())
      for (std::uint8_t a = 0; a < DIALOGUE_CAMERA_ANGLES; ++a) choices.push_back(a);
    // With angles 2, 5 and 9 enabled, a draw of 7 gives 7 % 3 = 1 and so angle 5. The game's
    // generator advances only on this path.
    angle = choices[c.game.rng.next_u32() % choices.size()];
  } else if (const std::optional<std::uint8_t> chosen = small_number(c, 0, LAST_ANGLE)) {
    angle = *chosen;
  } else {
    return num(0);
  }
  s.dialogue_camera_angle = angle;
  return num(angle);
}

ScriptValue set_dialogue_camera_dolly(const Itr1Call& c) {
  Itr1State& s = c.state();
  const double a = c.number(0).value_or(0), b = c.number(1).value_or(0);
  if (!std::isfinite(a) || !std::isfinite(b)) return num(0);
  // A third argument that is missing or no number means on, whereas flag() alone would read it as
  // off.
  const bool on = c.number(2) ? c.flag(2) : true;
  s.dialogue_camera_dolly = DialogueCameraDolly{std::max(a, 0.0), std::max(b, 0.0), on};
  return num(1);
}

ScriptValue set_dialogue_camera_shake(const Itr1Call& c) {
  Itr1State& s = c.state();
  const double strength = c.number(0).value_or(0);
  if (!std::isfinite(strength)) return num(0);
  // -1 brings back the starting strength of 3.0 and has to be tested first, because other
  // negatives become 0. A missing argument also gives 0.
  s.dialogue_camera_shake = strength == -1 ? 3.0 : strength > 0 ? strength : 0.0;
  return num(1);
}

ScriptValue set_camera_angle(const Itr1Call& c) {
  Itr1State& s = c.state();
  const double x = c.number(1).value_or(0), y = c.number(2).value_or(0), z = c.number(3).value_or(0);
  // One NaN or infinite angle leaves the whole earlier override in place, its switch included. The
  // command answers 0 either way.
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
    s.camera_angle_override = CameraAngleOverride{c.flag(0) ? 1 : 0, x, y, z};
  return num(0);
}

ScriptValue set_aim_zoom_first_person_only(const Itr1Call& c) {
  Itr1State& s = c.state();
  s.aim_zoom_first_person_only = c.flag(0);
  return num(*s.aim_zoom_first_person_only ? 1 : 0);
}

ScriptValue get_aim_zoom_first_person_only(const Itr1Call& c) {
  // Never having been set reads as off, though the state keeps the two cases apart.
  return num(c.state().aim_zoom_first_person_only.value_or(false) ? 1 : 0);
}

ScriptValue set_weapon_emissive_color(const Itr1Call& c) {
  // Missing colour parts count as 0, but the fourth value defaults to 1.
  const std::array<double, 4> color{c.number(0).value_or(0), c.number(1).value_or(0), c.number(2).value_or(0),
                                    c.number(3).value_or(1.0)};
  if (!std::ranges::all_of(color, [](double v) { return std::isfinite(v); })) return num(0);
  // The player must have a weapon equipped when the colour is set; clearing it has no such
  // condition.
  if (!has_equipped_weapon(c.game, PLAYER_REF)) return num(0);
  c.state().weapon_emissive_color = color;
  return num(1);
}

ScriptValue clear_weapon_emissive_color(const Itr1Call& c) {
  Itr1State& s = c.state();
  const bool was = s.weapon_emissive_color.has_value();
  s.weapon_emissive_color.reset();
  return num(was ? 1 : 0);
}

// Accepts a relative path that ends in .wav, .ogg or .mp3, in any case. Blanks around it are
// ignored for the test, and parent steps are refused.
bool radio_path_ok(std::string_view given) {
  const std::string_view trimmed = trim_white_space(given);
  if (trimmed.empty()) return false;
  std::string path(trimmed);
  for (char& ch : path)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (path.size() < 4 || !ends_with_any(path, {".wav", ".ogg", ".mp3"})) return false;
  if (path.front() == '/' || path.front() == '\\') return false;
  // A colon anywhere is refused, which rules out drive letters such as "c:\song.mp3".
  if (path.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  // Walks the parts between separators. "a/../b.mp3" fails at its second part, while "a..b/c.ogg"
  // passes because only a part that is exactly ".." counts. After the last part `end` is the
  // length, so `start` moves past it and the loop ends.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace ziz::game
