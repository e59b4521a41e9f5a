/*
 * Pins down the exact text and order of the report lines, calling the functions directly with
 * small lists and maps built in each test. The plugin tests cover which names count as known and
 * how unknown ones are quoted. The report tests cover the sums, the sorting and the caps on listed
 * lines. A change of wording in the report therefore has to be made here as well.
 */
#include "kzr/dizaviriz/report.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

using Texts = std::vector<std::string>;

TEST(PluginCheck, OnlyTheTenPortPluginsInAnyAsciiCase) {
  // The names come in another order than the table's, so a match cannot depend on position.
  EXPECT_EQ(plugins_not_in_port(Texts{"caravanpack.esm", "FALLOUTNV.ESM", "DeadMoney.esm", "honestHearts.esm",
                                      "OldWorldBlues.esm", "LonesomeRoad.esm", "GunRunnersArsenal.esm",
                                      "ClassicPack.esm", "MercenaryPack.esm", "TribalPack.esm"}),
            Texts{});
  // Near misses stay unknown: a trailing space, an extra letter after the extension, another
  // extension or none. The repeated name comes back twice, in its original places.
  EXPECT_EQ(plugins_not_in_port(Texts{"FalloutNV.esm", "JIPLN.esp", "FalloutNV.esm ", "JIPLN.esp",
                                      "FALLOUTNV.ESM\xC3\xA9", "FalloutNV.esp", "falloutnv"}),
            (Texts{"JIPLN.esp", "FalloutNV.esm ", "JIPLN.esp", "FALLOUTNV.ESM\xC3\xA9", "FalloutNV.esp", "falloutnv"}));
  // A letter that only folds outside ASCII does not match.
  EXPECT_EQ(plugins_not_in_port(Texts{"FALLOUTNV.\xC4\xB0SM"}).size(), 1u);
}

TEST(PluginCheck, TheWarningListsTheNamesQuoted) {
  EXPECT_EQ(unknown_plugins_line(Texts{"JIPLN.esp", "JIPLN.esp"}),
            "warning: the save was made with plugins Quendar does not have; what they added is left out: "
            "[\"JIPLN.esp\", \"JIPLN.esp\"]");
  // The explicit length of 4 keeps the NUL inside the string; built from the literal alone it
  // would end at "nul".
  EXPECT_EQ(quoted_list(Texts{"a\"b\\c", "tab\there\n", std::string("nul\0", 4), "\x01\x7F\u0085\u00E9"}),
            "[\"a\\\"b\\\\c\", \"tab\\there\\n\", \"nul\\0\", \"\\u{1}\\u{7f}\\u{85}\u00E9\"]");
  EXPECT_EQ(quoted_list(Texts{}), "[]");
}

TEST(ConversionReport, TotalsTheLargestLeftOutAndTheFirstWarnings) {
  const std::map<std::string, std::uint64_t> converted = {{"globals", 3}, {"references", 40}};
  std::map<std::string, std::uint64_t> left_out;
  // The counts run 1, 2, 3 four times over, so they add up to 24 and every count is shared by four
  // keys, which puts the order among ties to the test.
  for (int i = 0; i < 12; ++i) left_out[fmt::format("category {:02}: reason", i)] = static_cast<std::uint64_t>(i % 3 + 1);
  Texts warnings;
  for (int i = 1; i <= 15; ++i) warnings.push_back(fmt::format("warning number {}", i));

  const Texts lines = conversion_report_lines(converted, left_out, warnings);
  // One line of totals, 8 of the 12 categories and 10 of the 15 warnings.
  ASSERT_EQ(lines.size(), 1u + 8 + 10);
  EXPECT_EQ(lines[0], "converted: 43 parts, 24 left out, 15 warnings");
  // Largest count first; equal counts keep the keys' byte order.
  EXPECT_EQ(lines[1], "  left out: 3 category 02: reason");
  EXPECT_EQ(lines[2], "  left out: 3 category 05: reason");
  EXPECT_EQ(lines[3], "  left out: 3 category 08: reason");
  EXPECT_EQ(lines[4], "  left out: 3 category 11: reason");
  EXPECT_EQ(lines[5], "  left out: 2 category 01: reason");
  // The four 3s and four 2s fill all eight places, so no category with a count of 1 is listed.
  EXPECT_EQ(lines[8], "  left out: 2 category 10: reason");
  EXPECT_EQ(lines[9], "  warning: warning number 1");
  EXPECT_EQ(lines[18], "  warning: warning number 10");
}

TEST(ConversionReport, NothingLeftOutGivesTheTotalsAlone) {
  EXPECT_EQ(conversion_report_lines({}, {}, {}), Texts{"converted: 0 parts, 0 left out, 0 warnings"});
  // Uppercase sorts before lowercase in the map, so "Zeta: b" comes first there; only the sort by
  // count puts "alpha: a" with its 5 ahead.
  EXPECT_EQ(conversion_report_lines({{"player", 1}}, {{"Zeta: b", 1}, {"alpha: a", 5}}, Texts{"w"}),
            (Texts{"converted: 1 parts, 6 left out, 1 warnings", "  left out: 5 alpha: a", "  left out: 1 Zeta: b",
                   "  warning: w"}));
}

}  // namespace
}  // namespace kzr::dizaviriz
