#pragma once
// The walk that every change-form body reader shares: pick entries of the
// index in file order, decode each on its own cursor, and keep one result
// per picked entry; a failing body gives its error behind the kind's prefix
// and the walk goes on.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ziz/save/fos/save.hpp"

namespace ziz::save::detail {

// `forms`: the save's change forms, or those of them a pass gathered once
// for several readers, in file order.
template <class T, class Pick, class Decode, class Prefix>
std::vector<Result<T>> decode_picked(const FosSave& save, std::span<const ChangeForm> forms, Pick&& pick,
                                     Decode&& decode, Prefix&& prefix) {
  std::vector<Result<T>> out;
  for (const ChangeForm& cf : forms) {
    if (!pick(cf)) continue;
    FosReader r(save.body(cf));
    Result<T> item = decode(cf, r);
    if (!item) item = fail_text(prefix(cf, item.error().message));
    out.push_back(std::move(item));
  }
  return out;
}
template <class T, class Pick, class Decode, class Prefix>
std::vector<Result<T>> decode_picked(const FosSave& save, Pick&& pick, Decode&& decode, Prefix&& prefix) {
  return decode_picked<T>(save, save.change_forms, std::forward<Pick>(pick), std::forward<Decode>(decode),
                          std::forward<Prefix>(prefix));
}

// The prefix "kind: {}".
inline auto kind_prefix(const char* kind) {
  return [kind](const ChangeForm&, const std::string& message) { return fmt::format("{}: {}", kind, message); };
}

// Entries of `type` whose change flags have any bit of `any_of`.
inline auto type_with_flag(std::uint8_t type, std::uint32_t any_of) {
  return [=](const ChangeForm& cf) { return cf.change_type == type && (cf.change_flags & any_of) != 0; };
}

// Entries of `type` whose change flags are not 0 and lie within `allowed`.
inline auto type_with_only(std::uint8_t type, std::uint32_t allowed) {
  return [=](const ChangeForm& cf) {
    return cf.change_type == type && cf.change_flags != 0 && (cf.change_flags & ~allowed) == 0;
  };
}

// Fails when the cursor has bytes left.
inline Result<void> expect_consumed(const FosReader& r, const char* message) {
  if (!r.at_end()) return fail_text(message);
  return {};
}

// The same, counting the bytes left: "{} bytes left after {what}".
inline Result<void> expect_consumed_counted(const FosReader& r, const char* what) {
  if (!r.at_end()) return fail("{} bytes left after {}", r.remaining(), what);
  return {};
}

}  // namespace ziz::save::detail
