#pragma once
// Form filters for the extender's dialogue commands, and a stored condition
// parameter turned into the argument its function receives.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ziz/script/vm/host.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

using FormId = std::uint32_t;

// The id when it names a dialogue info (a topic) of the game data.
std::optional<FormId> dialogue_info_id(const snap::GameData& data, std::optional<FormId> id);
std::optional<FormId> dialogue_topic_id(const snap::GameData& data, std::optional<FormId> id);

// How a condition function's parameter of the named type holds its value:
// a number, a code (the low 16 bits) or, for any other type, a form. Names
// compare exactly.
enum class ConditionParamKind : std::uint8_t { Number, Code, Form };
ConditionParamKind condition_param_kind(std::string_view type_name);

// The argument of a condition parameter by its type's name: a number, a
// code (the low 16 bits) or a reference (0 the null reference; a value the
// resolver refuses too). Names compare exactly.
script::CallArg condition_param_arg(std::optional<std::string_view> type_name, std::uint32_t raw,
                                    const std::function<std::optional<FormId>(std::uint32_t)>& resolve);

}  // namespace ziz::game
