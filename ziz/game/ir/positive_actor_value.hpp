#pragma once
// Whether an actor counts as hidden: any of a few actor values (the callers
// pass the codes of "Invisibility" and "Chameleon", in that order) is above
// zero.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>

#include "ziz/base/result.hpp"

namespace ziz::game {

// `codes` is a cursor: the test takes codes from its front and, on the first
// positive value, stops just past that code. An absent code (a name the
// game does not know) is passed over. `read(code)` gives the actor's current
// value; one that cannot be read counts as not positive and its error is
// dropped, as is a value that is not a number.
template <class ReadActorValue>
  requires std::same_as<std::invoke_result_t<ReadActorValue&, std::uint16_t>, Result<double>>
bool any_actor_value_positive(std::span<const std::optional<std::uint16_t>>& codes, ReadActorValue&& read) {
  while (!codes.empty()) {
    const auto code = codes.front();
    codes = codes.subspan(1);
    if (!code) continue;
    const Result<double> value = read(*code);
    if (value && *value > 0) return true;
  }
  return false;
}

}  // namespace ziz::game
