/*
 * Checks the readers of single body fields against raw byte arrays, so that the in-place read and
 * the checked read behind it are held to one set of results. Each reader is wrapped to return its
 * value as 32 bits, which lets one table cover integers, floats, RefIds and counts. A case gives
 * the bytes and a starting offset, then either the value and final cursor or the error text.
 */
#include "ziz/save/fos/fields.hpp"

#include <bit>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace ziz::save::detail {
namespace ZIZ_FILE_LOCAL {

// Each field reader as one signature: the value's bits.
template <class T>
std::function<Result<std::uint32_t>(FosReader&)> as_bits(Result<T> (*field)(FosReader&)) {
  // Floats are passed on as their bits, so the comparison is exact and needs no tolerance. The
  // other types are widened with braces, which do not compile for a type that could lose bits.
  return [field](FosReader& r) -> Result<std::uint32_t> {
    const T v = ZIZ_TRY(field(r));
    if constexpr (std::is_same_v<T, float>)
      return std::bit_cast<std::uint32_t>(v);
    else
      return std::uint32_t{v};
  };
}

// A field read where the value and its '|' are all there, and each way it
// can be short or broken: the value, where the cursor stops, and the same
// error texts whichever way the field was read. A '|' inside a value is a
// byte of it; a field at the very end has no separator.
TEST(BodyFields, ValuesSeparatorsAndTheirErrors) {
  const auto u8 = as_bits(&u8_field), u16 = as_bits(&u16_field), u32 = as_bits(&u32_field),
             f32 = as_bits(&f32_field), ref = as_bits(&ref_field), count = as_bits(&count_field);
  constexpr std::uint8_t S = '|';
  struct Case {
    const char* name;
    std::function<Result<std::uint32_t>(FosReader&)> read;
    std::vector<std::uint8_t> bytes;
    // Starts are not all 0, because error offsets and the final cursor count from the start of the
    // bytes and not from the start of the field.
    std::size_t start;
    std::uint32_t value;
    std::size_t end;  // the cursor after a read that succeeds
    std::string error;
  };
  // The offset separates a short value from a missing bar. {1, 2, 3} fails at 0, as four bytes are
  // not there, but {1, 2, 3, '|'} has its bar taken as the fourth byte and fails at 4. For counts,
  // 300 is stored as 300 << 2 | 1 = 0x04B1, bytes B1 04. The width 3 case with a bar after eight
  // bytes looks like a whole 8-byte field, so it must be refused by its width before the bar is
  // looked at.
  const Case cases[] = {
      {"u8", u8, {7, S, 9}, 0, 7, 2, ""},
      {"u8 after other bytes", u8, {1, 2, 3, 5, S}, 3, 5, 5, ""},
      {"u8 at the end", u8, {7}, 0, 0, 0, "1 bytes past the end at 1"},
      {"u8 of nothing", u8, {}, 0, 0, 0, "1 bytes past the end at 0"},
      {"u8 without its separator", u8, {7, 'x'}, 0, 0, 0, "expected | at 1, found 0x78"},
      {"u8 past the end", u8, {7, S}, 5, 0, 0, "1 bytes past the end at 5"},
      {"u16", u16, {0x34, 0x12, S}, 0, 0x1234, 3, ""},
      {"u16 that ends in a bar", u16, {0x34, S}, 0, 0, 0, "1 bytes past the end at 2"},
      {"u16 short", u16, {0x34}, 0, 0, 0, "2 bytes past the end at 0"},
      {"u32", u32, {1, 2, 3, 4, S}, 0, 0x04030201, 5, ""},
      {"u32 of bars", u32, {S, S, S, S, S}, 0, 0x7C7C7C7C, 5, ""},
      {"u32 short", u32, {1, 2, 3, S}, 0, 0, 0, "1 bytes past the end at 4"},
      {"u32 shorter", u32, {1, 2, 3}, 0, 0, 0, "4 bytes past the end at 0"},
      {"u32 with a wrong separator", u32, {1, 2, 3, 4, 0}, 0, 0, 0, "expected | at 4, found 0x00"},
      {"f32", f32, {0x00, 0x00, 0xC0, 0x3F, S}, 0, std::bit_cast<std::uint32_t>(1.5f), 5, ""},
      {"f32 short", f32, {0x00, 0xC0, 0x3F}, 0, 0, 0, "4 bytes past the end at 0"},
      {"ref", ref, {0x40, 0x0A, 0x00, S}, 0, 0x000A40, 4, ""},
      {"ref without its separator", ref, {0x40, 0x0A, 0x00, 0x40}, 0, 0, 0, "expected | at 3, found 0x40"},
      {"ref at the end", ref, {0x40, 0x0A, 0x00}, 0, 0, 0, "1 bytes past the end at 3"},
      {"count of one byte", count, {2 << 2, S}, 0, 2, 2, ""},
      {"count of two bytes", count, {(300 << 2 | 1) & 0xFF, (300 << 2) >> 8, S}, 0, 300, 3, ""},
      {"count of four bytes", count, {(100000 << 2 | 2) & 0xFF, (100000 << 2) >> 8 & 0xFF, 100000 >> 14, 0, S}, 0,
       100000, 5, ""},
      {"count of the width 3", count, {3, S}, 0, 0, 0, "bad vsval at 0"},
      {"count of the width 3, eight bytes and a bar after it", count, {3, 0, 0, 0, 0, 0, 0, 0, S}, 0, 0, 0,
       "bad vsval at 0"},
      {"count of two bytes that end in a bar", count, {1, S}, 0, 0, 0, "1 bytes past the end at 2"},
      {"count of four bytes, three there", count, {2, 0, 0}, 0, 0, 0, "4 bytes past the end at 0"},
      {"count of four bytes, the last a bar", count, {2, 0, 0, S}, 0, 0, 0, "1 bytes past the end at 4"},
      {"count of nothing", count, {}, 0, 0, 0, "1 bytes past the end at 0"},
      {"count at the end", count, {8}, 0, 0, 0, "1 bytes past the end at 1"},
      {"count without its separator", count, {8, 'x'}, 0, 0, 0, "expected | at 1, found 0x78"},
  };
  for (const Case& c : cases) {
    // The cases share one loop and a failed ASSERT leaves the whole test, so the trace is what
    // names the case that stopped it.
    SCOPED_TRACE(c.name);
    FosReader r(c.bytes, c.start);
    const Result<std::uint32_t> got = c.read(r);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(*got, c.value);
      // The cursor must end past the separator, not just past the value. Where it rests after a
      // failed read is not checked.
      EXPECT_EQ(r.position(), c.end);
    } else {
      // The value is streamed only if the assertion fails, which is just when there is one to
      // read.
      ASSERT_FALSE(got) << *got;
      EXPECT_EQ(got.error().message, c.error);
    }
  }
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::save::detail
