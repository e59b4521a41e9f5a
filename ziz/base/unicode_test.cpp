#include "ziz/base/unicode.hpp"

#include <gtest/gtest.h>
// ICU checks the generated tables where it is built (not in the Windows
// build, which has no ICU).
#if ZIZ_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>
#endif

#include <fmt/format.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode_table_types.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

#if ZIZ_HAVE_ICU
// The generated tables themselves, for the version they were made from.
namespace generated {
using unicode_tables::CaseRun;
using unicode_tables::CodeRange;
using unicode_tables::SpecialCase;
#include "ziz/base/unicode_tables.inc"
}  // namespace generated

constexpr char32_t LAST_CP = 0x10FFFF;

bool is_surrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

std::string utf8_of(char32_t cp) {
  std::string s;
  append_utf8(s, cp);
  return s;
}

// ICU's root-locale full case mapping of valid UTF-8 text.
enum class IcuCase { lower, upper };
std::string icu_case(std::string_view utf8, IcuCase which) {
  UErrorCode err = U_ZERO_ERROR;
  std::vector<UChar> src(utf8.size() + 1);
  int32_t src_len = 0;
  u_strFromUTF8(src.data(), static_cast<int32_t>(src.size()), &src_len, utf8.data(),
                static_cast<int32_t>(utf8.size()), &err);
  EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  std::vector<UChar> dst(src_len * 3 + 4);
  err = U_ZERO_ERROR;
  const int32_t dst_len =
      which == IcuCase::lower
          ? u_strToLower(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, "", &err)
          : u_strToUpper(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, "", &err);
  EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  std::string out(dst_len * 3 + 4, '\0');
  int32_t out_len = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, dst.data(), dst_len, &err);
  EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  out.resize(out_len);
  return out;
}

std::string mapping_text(const CaseMapping& m) {
  std::string s;
  for (std::uint8_t i = 0; i < m.size; ++i) append_utf8(s, m.chars[i]);
  return s;
}

TEST(Unicode, TablesAreOfIcusUnicodeVersion) {
  // Both sides must speak one Unicode version, or the checks below compare
  // characters that one of them does not know.
  UVersionInfo v;
  u_getUnicodeVersion(v);
  EXPECT_EQ(std::string_view(generated::UNICODE_VERSION), fmt::format("{}.{}.{}", v[0], v[1], v[2]));
}

TEST(Unicode, PropertiesAgreeWithIcuForEveryCodePoint) {
  for (std::uint32_t cp = 0; cp <= LAST_CP; ++cp) {
    const auto c = static_cast<UChar32>(cp);
    const int8_t gc = u_charType(c);
    const bool numeric = gc == U_DECIMAL_DIGIT_NUMBER || gc == U_LETTER_NUMBER || gc == U_OTHER_NUMBER;
    ASSERT_EQ(is_white_space(cp), bool(u_isUWhiteSpace(c))) << std::hex << cp;
    ASSERT_EQ(is_alphabetic(cp), bool(u_isUAlphabetic(c))) << std::hex << cp;
    ASSERT_EQ(is_numeric(cp), numeric) << std::hex << cp;
    ASSERT_EQ(is_cased(cp), bool(u_hasBinaryProperty(c, UCHAR_CASED))) << std::hex << cp;
    ASSERT_EQ(is_case_ignorable(cp), bool(u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE)))
        << std::hex << cp;
  }
}

TEST(Unicode, FullMappingsAgreeWithIcuForEveryCodePoint) {
  // A lone character has no context, so the final-sigma rule never applies.
  for (std::uint32_t cp = 0; cp <= LAST_CP; ++cp) {
    if (is_surrogate(cp)) continue;
    const std::string one = utf8_of(cp);
    ASSERT_EQ(mapping_text(full_lowercase(cp)), icu_case(one, IcuCase::lower)) << std::hex << cp;
    ASSERT_EQ(mapping_text(full_uppercase(cp)), icu_case(one, IcuCase::upper)) << std::hex << cp;
  }
}

#endif  // ZIZ_HAVE_ICU

TEST(Unicode, OutOfRangeValuesMapToThemselves) {
  for (std::uint32_t cp : {0x110000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(full_lowercase(cp), (CaseMapping{{cp}, 1}));
    EXPECT_EQ(full_uppercase(cp), (CaseMapping{{cp}, 1}));
    EXPECT_FALSE(is_alphabetic(cp) || is_numeric(cp) || is_white_space(cp));
  }
}

TEST(Unicode, TextCaseMapping) {
  struct Case {
    std::string_view text, lower, upper;
  };
  const Case cases[] = {
      {"Hello, WORLD 42", "hello, world 42", "HELLO, WORLD 42"},
      {"Caf\u00C9 \u00DFtra\u00DFe", "caf\u00E9 \u00DFtra\u00DFe", "CAF\u00C9 SSTRASSE"},
      // Word-final capital sigma; a lone one and one starting a word stay sigma.
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3"},
      {"\u03A3", "\u03C3", "\u03A3"},
      {"\u03A3\u0391", "\u03C3\u03B1", "\u03A3\u0391"},
      {"\u0391\u03A3 \u0392\u03A3.", "\u03B1\u03C2 \u03B2\u03C2.", "\u0391\u03A3 \u0392\u03A3."},
      // Case-ignorable characters are looked through on both sides.
      {"\u0391\u0301\u03A3", "\u03B1\u0301\u03C2", "\u0391\u0301\u03A3"},
      {"\u0391\u03A3'\u0392", "\u03B1\u03C3'\u03B2", "\u0391\u03A3'\u0392"},
      {"\u0391\u03A3'", "\u03B1\u03C2'", "\u0391\u03A3'"},
      // A digit is neither cased nor ignorable.
      {"1\u03A3", "1\u03C3", "1\u03A3"},
      {"\u0391\u03A31", "\u03B1\u03C21", "\u0391\u03A31"},
      {"\u03A3\u03A3", "\u03C3\u03C2", "\u03A3\u03A3"},
      // SpecialCasing rows: one character becomes several.
      {"\u0130", "i\u0307", "\u0130"},
      {"\u0149\uFB03\u0390", "\u0149\uFB03\u0390", "\u02BCNFFI\u0399\u0308\u0301"},
      {"\u1F80", "\u1F80", "\u1F08\u0399"},
      {"\U00010400\U00010428", "\U00010428\U00010428", "\U00010400\U00010400"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_lowercase(c.text), c.lower) << c.text;
    EXPECT_EQ(unicode_uppercase(c.text), c.upper) << c.text;
#if ZIZ_HAVE_ICU
    EXPECT_EQ(icu_case(c.text, IcuCase::lower), c.lower) << c.text;
    EXPECT_EQ(icu_case(c.text, IcuCase::upper), c.upper) << c.text;
#endif
  }
}

TEST(Unicode, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string_view text, lower, upper;
  };
  const Case cases[] = {
      {"A\xFF" "b", "a\uFFFD" "b", "A\uFFFDB"},
      {"\xC3", "\uFFFD", "\uFFFD"},                       // cut sequence
      {"x\xE2\x82", "x\uFFFD\uFFFD", "X\uFFFD\uFFFD"},      // one per byte
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      // U+FFFD is neither cased nor ignorable: it ends the word before it.
      {"\u0391\u03A3\xFF\u0392", "\u03B1\u03C2\uFFFD\u03B2", "\u0391\u03A3\uFFFD\u0392"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_lowercase(c.text), c.lower);
    EXPECT_EQ(unicode_uppercase(c.text), c.upper);
  }
}

TEST(Unicode, TrimsWholeWhiteSpaceCharactersOffTheEnds) {
  struct Case {
    std::string_view text, start, end, both;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {" \t\r\n\v\f", "", "", ""},
      {"\u3000 x y \u00A0", "x y \u00A0", "\u3000 x y", "x y"},
      {"\u2028\u0085x\u202F\u205F", "x\u202F\u205F", "\u2028\u0085x", "x"},
      // Information separators are no White_Space.
      {"\x1Fx\x1C", "\x1Fx\x1C", "\x1Fx\x1C", "\x1Fx\x1C"},
      // A lone continuation byte, a cut sequence and an encoded surrogate are
      // text, even where their last byte is that of a space character.
      {"\xA0 x \xA0", "\xA0 x \xA0", "\xA0 x \xA0", "\xA0 x \xA0"},
      {" x \xE3\x80", "x \xE3\x80", " x \xE3\x80", "x \xE3\x80"},
      {"\xED\xA0\x80 ", "\xED\xA0\x80 ", "\xED\xA0\x80", "\xED\xA0\x80"},
      // "\u00E0" ends in byte A0, as U+00A0 does.
      {"\u00A0\u00E0\u00A0", "\u00E0\u00A0", "\u00A0\u00E0", "\u00E0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_white_space_start(c.text), c.start) << c.text;
    EXPECT_EQ(trim_white_space_end(c.text), c.end) << c.text;
    EXPECT_EQ(trim_white_space(c.text), c.both) << c.text;
  }
}

TEST(Unicode, AsciiTrimTakesTheCLocalesSpacesOnly) {
  EXPECT_EQ(trim_ascii_space(" \t\v\f\r\nx y\n "), "x y");
  EXPECT_EQ(trim_ascii_space("\u00A0x\x1F"), "\u00A0x\x1F");
  EXPECT_EQ(trim_ascii_space("   "), "");
}

#if ZIZ_HAVE_ICU
TEST(Unicode, RandomTextsAgreeWithIcu) {
  // Texts drawn from characters that stress the context rules: sigmas, cased
  // letters, case-ignorables (some also cased), uncased letters and marks.
  const char32_t alphabet[] = {
      0x03A3, 0x03A3, 0x03A3, 0x03C3, 0x03C2, 'A', 'z', 0x0391, 0x00DF, 0x0130, 0x0345, 0x02B0,
      0x0301, '\'', '.', ':', 0x00AD, 0x200D, ' ', '1', 0x05D0, 0x4E00, 0x1F80, 0xFB03, 0x10400,
  };
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> length(1, 8);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int i = length(rng); i > 0; --i) append_utf8(text, alphabet[pick(rng)]);
    ASSERT_EQ(unicode_lowercase(text), icu_case(text, IcuCase::lower)) << text;
    ASSERT_EQ(unicode_uppercase(text), icu_case(text, IcuCase::upper)) << text;
  }
}
#endif  // ZIZ_HAVE_ICU

}  // namespace
}  // namespace ziz
