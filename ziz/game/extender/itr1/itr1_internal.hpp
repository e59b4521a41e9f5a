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

// Each family answers the value of a name of its own, none for another.
std::optional<ScriptValue> itr1_actor_command(const Itr1Call& call);
std::optional<ScriptValue> itr1_radio_command(const Itr1Call& call);
std::optional<ScriptValue> itr1_view_command(const Itr1Call& call);
std::optional<ScriptValue> itr1_tile_command(const Itr1Call& call);
std::optional<ScriptValue> itr1_form_command(const Itr1Call& call);

}  // namespace ziz::game
