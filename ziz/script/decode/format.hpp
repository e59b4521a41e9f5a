#pragma once
// Compiled script bytecode: statement opcodes, the marker bytes of Set
// targets, expression tokens and operands, and the bounded cursor every
// reader of it goes through. All numbers are little-endian.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace ziz::script::bytecode {

// Statement opcodes below the call range.
inline constexpr std::uint16_t OP_BEGIN = 0x0010;
inline constexpr std::uint16_t OP_END = 0x0011;
inline constexpr std::uint16_t OP_SET = 0x0015;
inline constexpr std::uint16_t OP_IF = 0x0016;
inline constexpr std::uint16_t OP_ELSE = 0x0017;
inline constexpr std::uint16_t OP_ELSEIF = 0x0018;
inline constexpr std::uint16_t OP_ENDIF = 0x0019;
inline constexpr std::uint16_t OP_REF_PREFIX = 0x001C;
inline constexpr std::uint16_t OP_SCRIPT_NAME = 0x001D;
inline constexpr std::uint16_t OP_RETURN = 0x001E;
// Our own statements for the extender's syntax.
inline constexpr std::uint16_t OP_LET = 0x00F0;
inline constexpr std::uint16_t OP_WHILE = 0x00F1;
inline constexpr std::uint16_t OP_FOREACH = 0x00F2;
inline constexpr std::uint16_t OP_LOOP_END = 0x00F3;
inline constexpr std::uint16_t OP_BREAK = 0x00F4;
inline constexpr std::uint16_t OP_CONTINUE = 0x00F5;
inline constexpr std::uint16_t OP_EVAL = 0x00F6;
inline constexpr std::uint16_t OP_LABEL = 0x00F7;
inline constexpr std::uint16_t OP_GOTO = 0x00F8;
// Script function calls.
inline constexpr std::uint16_t FIRST_CALL_OPCODE = 0x1000;
inline constexpr std::uint16_t LAST_CALL_OPCODE = 0xFFFE;
// No statement; a record cut short by the end of the input carries it.
inline constexpr std::uint16_t OP_TRUNCATED = 0xFFFF;

constexpr bool is_call_opcode(std::uint16_t op) {
  return op >= FIRST_CALL_OPCODE && op <= LAST_CALL_OPCODE;
}

// Bytes of a statement header, and of one with a reference prefix.
inline constexpr std::size_t HEADER_SIZE = 4;
inline constexpr std::size_t PREFIXED_HEADER_SIZE = 8;
// event u16 + block length u32 of a Begin.
inline constexpr std::size_t BEGIN_FIXED_SIZE = 6;

// Letters of Set targets, expression tokens and operands.
inline constexpr std::uint8_t TOKEN_SPACE = 0x20;
inline constexpr std::uint8_t LETTER_REF = 'r';
inline constexpr std::uint8_t LETTER_SHORT = 's';
inline constexpr std::uint8_t LETTER_FLOAT = 'f';
inline constexpr std::uint8_t LETTER_GLOBAL = 'G';
inline constexpr std::uint8_t LETTER_FORM = 'Z';
inline constexpr std::uint8_t LETTER_CALL = 'X';
inline constexpr std::uint8_t LETTER_INT = 'n';
inline constexpr std::uint8_t LETTER_DOUBLE = 'z';
inline constexpr std::uint8_t TOKEN_XEXPR = 0xF0;

// A read position over borrowed bytes. A read that does not fit leaves the
// position where it was and gives nothing.
class ByteCursor {
 public:
  ByteCursor() = default;
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
      : bytes_(bytes), pos_(pos <= bytes.size() ? pos : bytes.size()) {}

  std::size_t pos() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos <= bytes_.size() ? pos : bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }

  // The byte `ahead` places on, without moving.
  std::optional<std::uint8_t> peek(std::size_t ahead = 0) const {
    if (ahead >= remaining()) return std::nullopt;
    return bytes_[pos_ + ahead];
  }

  std::optional<std::uint8_t> u8() { return read<std::uint8_t>(); }
  std::optional<std::uint16_t> u16() { return read<std::uint16_t>(); }
  std::optional<std::uint32_t> u32() { return read<std::uint32_t>(); }
  std::optional<std::int32_t> i32() { return read<std::int32_t>(); }
  std::optional<double> f64() { return read<double>(); }
  std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
    if (n > remaining()) return std::nullopt;
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  template <class T>
  std::optional<T> read() {
    static_assert(std::endian::native == std::endian::little);
    if (sizeof(T) > remaining()) return std::nullopt;
    T v;
    std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

inline std::string_view as_text(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace ziz::script::bytecode
