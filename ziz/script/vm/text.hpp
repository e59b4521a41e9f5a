#pragma once
// Values as text: the default text of any value, the one-line description
// of an array, and the "$" text of an array with nested arrays written out.

#include <string>

#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::script {

std::string value_to_string(ScriptHost& host, const ScriptValue& value);
// "array #7 [0: 5, 1: a]"
std::string array_to_text(ScriptHost& host, std::uint32_t id);
// The start of that text, up to its elements: "array #7 [", or the whole
// "(no array)".
std::string array_text_head(ScriptHost& host, std::uint32_t id);
// "[5, a]"; arrays that hold an array around them write it as "array #N".
VmResult<std::string> stringize_array(ScriptHost& host, std::uint32_t id);

// The text of an array key: numbers by `number_text`, texts as they are.
std::string key_text(const ArrayKey& key);

}  // namespace ziz::script
