/*
 * Appends a registration's fields to one byte string that HandlerList hashes into its index keys,
 * so twins must write equal fields in the same order.
 */
#include "ziz/game/state/handler_list.hpp"

#include <atomic>
#include <cmath>
#include <cstring>

namespace ziz::game {

namespace {

// Numbers that are not numbers: each written once, so that none is the
// twin of another.
std::atomic<std::uint64_t> unequal_numbers{0};

constexpr char NUM = 'n', REF = 'r', STR = 's', ARRAY = 'a', NONE = '-';

}  // namespace

void HandlerIdentity::number(std::uint64_t v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  bytes_.append(bytes, sizeof v);
}

void HandlerIdentity::text(std::string_view t) {
  // The length goes first so that "ab", "c" and "a", "bc" give different bytes.
  number(t.size());
  bytes_.append(t);
}

void HandlerIdentity::value(const script::ScriptValue& v) {
  if (const auto* x = v.as_num()) {
    bytes_ += NUM;
    if (std::isnan(x->value)) {
      bytes_ += NONE;
      number(unequal_numbers.fetch_add(1, std::memory_order_relaxed));
      return;
    }
    // -0.0 == 0 holds although the sign bits differ, so both take 0.0's bits.
    const double d = x->value == 0 ? 0.0 : x->value;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    number(bits);
  } else if (const auto* r = v.as_ref()) {
    bytes_ += REF;
    number(r->id);
  } else if (const auto* s = v.as_str()) {
    bytes_ += STR;
    text(s->text);
  } else if (const auto* a = v.as_array()) {
    bytes_ += ARRAY;
    number(a->id);
  }
}

void HandlerIdentity::form(const std::optional<FormId>& id) {
  if (!id) {
    // An absent form is this one byte, unlike form 0, which is REF and eight zero bytes.
    bytes_ += NONE;
    return;
  }
  bytes_ += REF;
  number(*id);
}

}  // namespace ziz::game
