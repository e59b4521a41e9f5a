#pragma once
// The walk that every change-form body reader shares: pick entries of the
// index in file order, decode each on its own cursor, and keep one result
// per picked entry; a failing body gives its error behind the kind's prefix
// and the walk goes on.

#include <string>
#include <vector>

#include "ziz/save/fos/save.hpp"

namespace ziz::save::detail {

template <class T, class Pick, class Decode, class Prefix>
std::vector<Result<T>> decode_picked(const FosSave& save, Pick&& pick, Decode&& decode, Prefix&& prefix) {
  std::vector<Result<T>> out;
  for (const ChangeForm& cf : save.change_forms) {
    if (!pick(cf)) continue;
    FosReader r(cf.data);
    Result<T> item = decode(cf, r);
    if (!item) item = fail_text(prefix(cf, item.error().message));
    out.push_back(std::move(item));
  }
  return out;
}

// The prefix "kind: {}".
inline auto kind_prefix(const char* kind) {
  return [kind](const ChangeForm&, const std::string& message) { return fmt::format("{}: {}", kind, message); };
}

// Fails when the cursor has bytes left.
inline Result<void> expect_consumed(const FosReader& r, const char* message) {
  if (!r.at_end()) return fail_text(message);
  return {};
}

}  // namespace ziz::save::detail
