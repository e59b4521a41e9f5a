#pragma once
// What the first iteration module's families share: one call's name,
// receiver and arguments, and the argument readings every command uses.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
struct Itr1State;
using FormId = std::uint32_t;
using script::ScriptValue;

struct Itr1Call {
  Game& game;
  std::string_view name;
  std::optional<FormId> receiver;  // present only when the call has one
  std::span<const ScriptValue> args;

  bool actor_receiver() const;
  // A number argument; anything else in its place counts as missing.
  std::optional<double> number(std::size_t i) const;
  // A string argument's text, else the empty text.
  std::string text(std::size_t i) const;
  // On for a number other than 0 (NaN too).
  bool flag(std::size_t i) const;
  // A form argument (a reference with an id, or a whole number from 1).
  std::optional<FormId> form(std::size_t i) const;
  // The form argument, else the receiver.
  std::optional<FormId> subject(std::size_t i) const;
  Itr1State& state() const;
};

// Truncation toward zero; NaN gives 0, the ends of the range saturate.
std::int64_t itr1_integer(double x);

// The commands of the radio queue, the dialogue camera and the view.
ScriptValue queue_radio_track(const Itr1Call& c);
ScriptValue play_radio_file(const Itr1Call& c);
ScriptValue clear_radio_queue(const Itr1Call& c);
ScriptValue radio_queue_size(const Itr1Call& c);
ScriptValue set_radio_queue_loop(const Itr1Call& c);
ScriptValue is_radio_playing(const Itr1Call& c);
ScriptValue change_radio_track(const Itr1Call& c);
ScriptValue playing_radio_track(const Itr1Call& c);
ScriptValue playing_radio_text(const Itr1Call& c);
ScriptValue playing_radio_track_file_name(const Itr1Call& c);
ScriptValue set_dialogue_camera_mode(const Itr1Call& c);
ScriptValue set_dialogue_camera_enabled(const Itr1Call& c);
ScriptValue set_dialogue_camera_fixed_angle(const Itr1Call& c);
ScriptValue set_dialogue_camera_angle_enabled(const Itr1Call& c);
ScriptValue set_dialogue_camera_angle(const Itr1Call& c);
ScriptValue set_dialogue_camera_dolly(const Itr1Call& c);
ScriptValue set_dialogue_camera_shake(const Itr1Call& c);
ScriptValue set_camera_angle(const Itr1Call& c);
ScriptValue set_aim_zoom_first_person_only(const Itr1Call& c);
ScriptValue get_aim_zoom_first_person_only(const Itr1Call& c);
ScriptValue set_weapon_emissive_color(const Itr1Call& c);
ScriptValue clear_weapon_emissive_color(const Itr1Call& c);

// The commands of the menu tiles and of the form edits and queries.
ScriptValue watch_tile_value(const Itr1Call& c);
ScriptValue unwatch_tile_value(const Itr1Call& c);
ScriptValue set_ui_alpha_map(const Itr1Call& c);
ScriptValue set_ui_tex_offset(const Itr1Call& c);
ScriptValue race_eyes(const Itr1Call& c);
ScriptValue eye_mesh(const Itr1Call& c);
ScriptValue hair_colour(const Itr1Call& c);
ScriptValue combat_skill(const Itr1Call& c);
ScriptValue info_flags(const Itr1Call& c);
ScriptValue worldspace_offset_x(const Itr1Call& c);
ScriptValue worldspace_offset_y(const Itr1Call& c);
ScriptValue worldspace_offset_scale(const Itr1Call& c);
ScriptValue item_mod_flags(const Itr1Call& c);

}  // namespace ziz::game
