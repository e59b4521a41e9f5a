#pragma once
// The byte buffer the game-state file is written into, with its primitives:
// decimal integers, floats of either width, form-id texts, escaped texts.
// Everything is appended straight into one buffer; no JSON value tree
// stands in between. With a sink the buffer stays about one bound large:
// each time it fills, what it holds is handed on and the buffer reused.
//
// The layout is that of the tree writer in ziz/base, written again here for
// speed: a record writer reserves room once and fills it through a cursor.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/result.hpp"

namespace ziz::game {

// Room that any one number or form-id text needs.
inline constexpr std::size_t NUMBER_ROOM = 32;

// Cursor primitives: each writes at `p` and returns the end of what it wrote.
// The caller has made room for them.
char* put_u32(char* p, std::uint32_t x);
char* put_u64(char* p, std::uint64_t x);
char* put_i64(char* p, std::int64_t x);
// "0x0001ABCD" with its quotes: 12 bytes.
char* put_form(char* p, std::uint32_t id);
// Shortest digits that read back to the same value of the float's own width;
// plain notation for decimal exponents within -5..15 (64-bit) or -6..12
// (32-bit), else "d.ddde±x"; zero as 0.0 or -0.0; not finite as null.
char* put_f64(char* p, double x);
char* put_f32(char* p, float x);

// Takes the text piece by piece, in order; an error ends the write.
using JsonSink = std::function<Result<void>(std::string_view)>;

// How much a sink's writer holds before handing it on.
inline constexpr std::size_t JSON_SINK_BOUND = std::size_t{4} << 20;

class JsonOut {
 public:
  JsonOut();
  // Hands the text to `sink` whenever the next write would take the buffer
  // past `bound` bytes (or past the one write, when that is larger), and
  // the rest at `finish`. A write never reaches back into bytes written
  // before, so the pieces make exactly the whole text.
  explicit JsonOut(JsonSink sink, std::size_t bound = JSON_SINK_BOUND);

  // Makes room for `n` more bytes and gives where they go; `commit` the end.
  char* room(std::size_t n) {
    if (cap_ - len_ < n) [[unlikely]]
      grow(n);
    return data_ + len_;
  }
  void commit(char* end) { len_ = static_cast<std::size_t>(end - data_); }
  // Room for `n` bytes in all, so that a text whose size is known roughly
  // is written without the buffer being copied as it grows. Nothing with a
  // sink, whose buffer never grows past its bound.
  void reserve(std::size_t n) {
    if (!sink_ && n > cap_) grow(n - len_);
  }

  void byte(char c) {
    *room(1) = c;
    ++len_;
  }
  void bytes(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    len_ += s.size();
  }
  void u64(std::uint64_t x) { commit(put_u64(room(NUMBER_ROOM), x)); }
  void i64(std::int64_t x) { commit(put_i64(room(NUMBER_ROOM), x)); }
  void f64(double x) { commit(put_f64(room(NUMBER_ROOM), x)); }
  void f32(float x) { commit(put_f32(room(NUMBER_ROOM), x)); }
  void form(std::uint32_t id) { commit(put_form(room(NUMBER_ROOM), id)); }
  void boolean(bool b) { b ? bytes("true") : bytes("false"); }
  void null() { bytes("null"); }
  // A quoted text: quotation mark and backslash escaped, \b \t \n \f \r for
  // those controls, \u00xx for the other bytes below 0x20, every other byte
  // (UTF-8, '/', 0x7F) as it stands.
  void text(std::string_view s);

  // The first refusal of a nested writer; the record writers stop at the
  // next key once one is held.
  void refuse(Error e) {
    if (!error_) error_ = std::move(e);
  }
  bool failed() const { return error_.has_value(); }
  const std::optional<Error>& error() const { return error_; }

  // The bytes in the buffer, not yet handed to a sink.
  std::size_t size() const { return len_; }
  std::string_view view() const { return {data_, len_}; }
  // Every byte written, those handed on included.
  std::uint64_t written() const { return handed_ + len_; }
  // Hands the rest to the sink; the first refusal or the sink's failure,
  // else the length of the whole text.
  Result<std::uint64_t> finish();

 private:
  void grow(std::size_t n);
  // The buffer to the sink and emptied; once the write failed, only emptied.
  void hand_on();

  JsonSink sink_;
  std::size_t bound_ = 0;
  std::uint64_t handed_ = 0;
  std::string buf_;
  char* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t cap_ = 0;
  std::optional<Error> error_;
};

}  // namespace ziz::game
