#pragma once
// An extender value as the log shows it.

#include <string>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

// "number:1.5", "ref:0x0000ABCD", "array:3", or "string:" and the first 32
// bytes in double quotes, escaped, with "<truncated>" when there was more.
std::string format_extender_value(const script::ScriptValue& value);

}  // namespace ziz::game
