#pragma once
// Argument readers other command modules share: a command's third argument
// as a form, and the seven player-control flags of the commands that
// enable, disable or ask about the player's controls.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/base/json.hpp"
#include "ziz/esm/decode.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;
using ControlFlags = std::array<std::uint8_t, 7>;

// A non-null reference, or a whole number of at least 1 (capped at
// 4294967295).
std::optional<FormId> third_arg_form_id(std::span<const script::ScriptValue> args);

// The "ex" form reads one bit set; the plain form one flag an argument,
// missing ones from `missing`. No arguments give `when_empty`.
ControlFlags player_control_flags(bool ex_form, std::span<const script::ScriptValue> args,
                                  const ControlFlags& when_empty, const ControlFlags& missing);

// A decoded field's form id text: every leading "0x" goes; the rest is
// hexadecimal with an optional '+', at most 4294967295. "0X" stays, so it
// reads as no id; a value that is not a text is none.
std::optional<FormId> form_id_text(const esm::Value& value);

// The form ids of a record field's value: a "0x"-prefixed hexadecimal text,
// or an array of them; other elements are skipped.
std::vector<FormId> record_form_ids(const std::optional<esm::Value>& value);

// Whether a script block's JSON form calls the opcode anywhere: a member
// "opcode" holding it as a non-negative integer.
bool json_has_opcode(const JsonValue& value, std::uint64_t opcode);

}  // namespace ziz::game
