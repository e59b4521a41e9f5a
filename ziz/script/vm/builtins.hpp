#pragma once
// The interpreter's own built-in functions by name: mathematics, string
// variables, console output and debug mode, message boxes, and queries about
// forms, plugins and the extender's version.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

// No answer for a name the table lacks; nothing is evaluated then.
Answer call_builtin_by_name(VmContext& ctx, std::string_view lower_name, const XCall& call);

// "[...]": list values, or "key: value" of a map; an array already on the
// stack of arrays being written prints as "array #N".
VmResult<std::string> array_text(ScriptHost& host, std::uint32_t id, std::vector<std::uint32_t>& stack,
                                 VmContext* charged = nullptr);

// The 18 extender plugins that scripts may ask about, with the versions reported.
struct KnownPlugin {
  std::string_view name;
  double version;
};
extern const std::array<KnownPlugin, 18> KNOWN_PLUGIN_VERSIONS;

// The game's record types in the order of their type codes (TES4 is 1).
extern const std::array<std::string_view, 120> FORM_TYPE_CODES;
// The game's form type code of a record type: its place in that list,
// counted from 1; none for a type the list does not hold.
std::optional<std::uint16_t> form_type_code(std::string_view type);

}  // namespace ziz::script
