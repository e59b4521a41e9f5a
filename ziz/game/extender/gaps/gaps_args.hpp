#pragma once
// What the gap filler's command families share: how they read their
// arguments, the record fields they read and write through the running
// game's edits, and the commands that answer a fixed value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game::gaps {

using Args = std::span<const script::ScriptValue>;

script::CommandResult answer(script::ScriptValue v);

// Only a number value counts; anything else is the default.
double num_arg(Args args, std::size_t i, double fallback);
float float_arg(Args args, std::size_t i);
std::string_view text_arg(Args args, std::size_t i);

// A number's integer part within [0, count); NaN counts as 0 where `nan_is_zero`.
std::optional<std::size_t> index_arg(Args args, std::size_t i, std::size_t count, bool nan_is_zero);

// A bit index: a number in [low, high); `whole` also demands no fraction.
std::optional<std::uint32_t> bit_arg(Args args, std::size_t i, std::uint32_t low, std::uint32_t high, bool whole);

// The form argument, else the receiver.
std::optional<FormId> form_or_receiver(Args args, std::size_t i, std::optional<FormId> receiver);

// A reference's base, else the form itself.
FormId base_of(const Game& game, FormId form);

// The record type of the form's clone source.
bool source_is(const Game& game, FormId form, std::string_view type);

void write_field(Game& game, FormId form, std::string key, script::ScriptValue value);

// A text field of the form; an empty text when there is none.
script::CommandResult field_text(const Game& game, std::optional<FormId> form, std::string_view tag);
// A form field of the form; the null reference when there is none.
script::CommandResult field_ref(const Game& game, std::optional<FormId> form, std::string_view tag,
                                std::string_view path);

// Commands that answer a fixed value and read nothing.
script::CommandResult answer_zero(Game& game, const DispatchCall& call);
script::CommandResult answer_one(Game& game, const DispatchCall& call);
script::CommandResult answer_no_reference(Game& game, const DispatchCall& call);

}  // namespace ziz::game::gaps
