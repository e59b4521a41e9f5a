/*
 * Parses JSON text into an esm::Value. The shared reader reports each piece to ValueBuilder, which
 * keeps finished values and pending keys on two stacks. When an array or object closes, its last n
 * entries are taken off and replaced by the one container, so a complete document leaves a single
 * value.
 */
#include "ziz/snap/gamedata/json_text.hpp"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json_reader.hpp"

namespace ziz::snap {

namespace {

// Builds the document bottom-up, as the shared reader reports it.
class ValueBuilder {
 public:
  void null() { values_.emplace_back(nullptr); }
  void boolean(bool b) { values_.emplace_back(b); }
  void string(std::string_view s) { values_.emplace_back(std::string(s)); }
  const char* number(const JsonNumber& n) {
    // Integers keep their exact value while it fits 64 bits.
    if (n.fits) {
      // Non-negative integers are stored unsigned, which keeps values up to 2^64 - 1 exact.
      if (!n.negative) {
        values_.emplace_back(n.magnitude);
        return nullptr;
      }
      // The limit 2^63 is the magnitude of the smallest int64. Subtracting from 0 wraps in
      // unsigned arithmetic, and the cast gives the negative number, so 2^63 itself becomes
      // INT64_MIN.
      if (n.magnitude <= std::uint64_t{1} << 63) {
        values_.emplace_back(static_cast<std::int64_t>(0 - n.magnitude));
        return nullptr;
      }
    }
    // Whatever did not fit above becomes a double, and -9223372036854775809 loses its last digits
    // here. A returned text is the error; null means success.
    const JsonDouble d = json_number_double(n.text);
    if (d.overflow || d.underflow) return "number out of range";
    values_.emplace_back(d.value);
    return nullptr;
  }
  // Nothing is recorded at the start, since the end call brings the element count.
  void begin_array() {}
  void begin_object() {}
  void key(std::string_view k) { keys_.emplace_back(k); }
  void end_array(std::size_t n) {
    const auto first = values_.end() - static_cast<std::ptrdiff_t>(n);
    esm::Value out = esm::Value::array();
    auto& elements = out.get_ref<esm::Value::array_t&>();
    elements.reserve(n);
    elements.assign(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
    // The elements were moved from, so their emptied slots must go before the array takes their
    // place.
    values_.erase(first, values_.end());
    values_.push_back(std::move(out));
  }
  // An existing key keeps its place and takes the later value.
  void end_object(std::size_t n) {
    const auto first = values_.end() - static_cast<std::ptrdiff_t>(n);
    const auto first_key = keys_.end() - static_cast<std::ptrdiff_t>(n);
    esm::Value out = esm::Value::object();
    auto& members = out.get_ref<esm::Value::object_t&>();
    members.reserve(n);
    if (n <= 8) {
      for (std::size_t i = 0; i < n; ++i) members[std::move(first_key[i])] = std::move(first[i]);
    } else {
      // A long object finds its repeated keys by a table, not by a search per key.
      HashMap<std::string_view, std::size_t> place;
      // The table's keys are views into keys_, so no key may be moved until the lookups in the
      // next loop are done.
      place.reserve(n);
      std::vector<std::size_t> slot(n);
      std::size_t distinct = 0;
      for (std::size_t i = 0; i < n; ++i) {
        auto [it, fresh] = place.try_emplace(first_key[i], distinct);
        if (fresh) ++distinct;
        slot[i] = it->second;
      }
      std::vector<std::size_t> last(distinct);
      // Later entries overwrite earlier ones, leaving the index of each key's final value. If
      // entries 0 and 5 share a key, the member stands at place 0 with the value of entry 5.
      for (std::size_t i = 0; i < n; ++i) last[slot[i]] = i;
      std::vector<bool> placed(distinct);
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t s = slot[i];
        if (placed[s]) continue;
        placed[s] = true;
        members.emplace_back(std::move(first_key[i]), std::move(first[last[s]]));
      }
    }
    values_.erase(first, values_.end());
    keys_.erase(first_key, keys_.end());
    values_.push_back(std::move(out));
  }

  // Valid only after a successful read, when the document is the one value left.
  esm::Value take() { return std::move(values_.back()); }

 private:
  std::vector<esm::Value> values_;
  std::vector<std::string> keys_;
};

}  // namespace

Result<esm::Value> parse_json_text(std::string_view text) {
  ValueBuilder builder;
  // An error returns here, before take could touch an empty or unfinished stack.
  ZIZ_TRY(read_json_text(text, JsonSyntax{JSON_NESTING_BUDGET - 1, "recursion limit exceeded"}, builder));
  return builder.take();
}

}  // namespace ziz::snap
