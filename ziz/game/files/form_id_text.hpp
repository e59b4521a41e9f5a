#pragma once
// Form ids that decoded records hold as text ("0x0001F3A2"), steps over
// record and entry lists, and readers of call arguments as coordinate
// lists.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/esm/decode.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct FormIdText {
  bool found = false;  // a nonzero id was read
  FormId id = 0;
  friend bool operator==(const FormIdText&, const FormIdText&) = default;
};

// Every leading "0x" removed, then an optional "+" and hexadecimal digits
// within 32 bits. A text that does not read gives (false, 0); 0 reads but
// is not found.
FormIdText parse_form_id_text(std::string_view text);
// The nonzero id of a text, else none.
std::optional<FormId> form_id_of_text(std::string_view text);

// An animation entry's name against a pattern: equal in any ASCII case, or
// the pattern "*", which also takes an entry without a name.
bool anim_entry_name_matches(const std::optional<std::string>& name, std::string_view pattern);
// From `position` on, the next entry whose `name` matches, with its
// position; every entry looked at advances `position`.
template <class Entry>
std::optional<std::pair<std::size_t, Entry>> next_matching_anim_entry(std::span<const Entry> entries,
                                                                     std::size_t& position,
                                                                     std::string_view pattern) {
  while (position < entries.size()) {
    const std::size_t at = position++;
    if (anim_entry_name_matches(entries[at].name, pattern)) return std::pair<std::size_t, Entry>{at, entries[at]};
  }
  return std::nullopt;
}

// One single-precision number per argument position in [start, end): the
// argument when it is a finite number, else 0.
std::vector<float> argument_floats(std::span<const script::ScriptValue> args, std::size_t start, std::size_t end);

}  // namespace ziz::game
