#pragma once
// Values as text: the default text of any value, the one-line description
// of an array, and the "$" text of an array with nested arrays written out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::script {

std::string value_to_string(ScriptHost& host, const ScriptValue& value);
// `value_to_string` within a run: the text of an array walks its elements,
// which the run pays for.
VmResult<std::string> value_text(VmContext& ctx, const ScriptValue& value);
// "array #7 [0: 5, 1: a]"
std::string array_to_text(ScriptHost& host, std::uint32_t id);
// The start of that text, up to its elements: "array #7 [", or the whole
// "(no array)".
std::string array_text_head(ScriptHost& host, std::uint32_t id);
// "[5, a]"; arrays that hold an array around them write it as "array #N".
VmResult<std::string> stringize_array(VmContext& ctx, std::uint32_t id);

// The most bytes a text of an array with its nested arrays written out may
// take: an array may hold one array many times over, and each time it is
// written out again, so the text can outgrow every array it comes from.
inline constexpr std::size_t NESTED_TEXT_CAP = ARRAY_TEXT_BYTES_CAP;

// How a nested text writes what differs between "$" and the variable
// printers: a map's keys, and an id that names no array.
struct NestedTextForm {
  std::string (*key)(const ArrayKey& key);
  std::string (*missing)(std::uint32_t id);
};

// "[...]" of the array with its nested arrays written out, appended to
// `out`; an array already on `open` (one that holds an array around it) is
// written as "array #N". Fails past MAX_NESTING arrays deep, and when `out`
// would pass NESTED_TEXT_CAP bytes. Every element and byte written is
// charged to the run's steps: an array held many times over is written out
// each time.
VmResult<void> append_nested_text(VmContext& ctx, std::uint32_t id, std::vector<std::uint32_t>& open,
                                  const NestedTextForm& form, std::string& out);

// The text of an array key: numbers by `number_text`, texts as they are.
std::string key_text(const ArrayKey& key);

}  // namespace ziz::script
