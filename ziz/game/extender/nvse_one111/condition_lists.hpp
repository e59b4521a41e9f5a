#pragma once
// The One111 condition-list commands: composed names (an operation, a list
// kind "one", "two" or "three", and for get and set a value suffix) that
// read, edit, reorder and evaluate the condition lists of records. An edit
// copies the list into the game's overrides first; later reads see the copy.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "ziz/base/hash.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/snap/gamedata/conditions.hpp"

namespace ziz::game {

// The 33 composed names, for the name tables.
inline constexpr CommandNames ONE111_CONDITION_NAMES{
    "\x16" "getconditionformoneint" "\x18" "getconditionformonefloat"
    "\x17" "getconditionformoneform" "\x18" "getconditionformonecount"
    "\x16" "getconditionformtwoint" "\x18" "getconditionformtwofloat"
    "\x17" "getconditionformtwoform" "\x18" "getconditionformtwocount"
    "\x18" "getconditionformthreeint" "\x1a" "getconditionformthreefloat"
    "\x19" "getconditionformthreeform" "\x1a" "getconditionformthreecount"
    "\x16" "setconditionformoneint" "\x18" "setconditionformonefloat"
    "\x17" "setconditionformoneform" "\x16" "setconditionformtwoint"
    "\x18" "setconditionformtwofloat" "\x17" "setconditionformtwoform"
    "\x18" "setconditionformthreeint" "\x1a" "setconditionformthreefloat"
    "\x19" "setconditionformthreeform" "\x13" "addconditionformone"
    "\x13" "addconditionformtwo" "\x15" "addconditionformthree"
    "\x16" "deleteconditionformone" "\x16" "deleteconditionformtwo"
    "\x18" "deleteconditionformthree" "\x14" "swapconditionformone"
    "\x14" "swapconditionformtwo" "\x16" "swapconditionformthree"
    "\x18" "evalconditionlistformone" "\x18" "evalconditionlistformtwo"
    "\x1a" "evalconditionlistformthree"};
static_assert(ONE111_CONDITION_NAMES.well_formed());

enum class ConditionOp : std::uint8_t {
  GetInt, GetFloat, GetForm, GetCount, SetInt, SetFloat, SetForm, Add, Delete, Swap, Eval,
};

struct ComposedConditionName {
  ConditionOp op;
  std::uint32_t kind;
};

// The operation and list kind of a composed name; none for any other name.
std::optional<ComposedConditionName> decode_condition_name(std::string_view name);

// The current list of a key: the override, else the game data's.
std::optional<snap::ConditionList> conditions_of(const Game& game, const ConditionKey& key);

// Runs a decoded name.
script::CommandResult condition_list_command(Game& game, const ComposedConditionName& name,
                                             std::span<const script::ScriptValue> args);

}  // namespace ziz::game
