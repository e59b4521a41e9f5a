/*
 * Runs the load order functions on small plugin files written into a temporary folder for each
 * test. Errors are compared as whole strings, so a change in a message's wording fails here.
 */
#include "kzr/cooker/load_order.hpp"

#include <gtest/gtest.h>

#include "kzr/cooker/testing/plugin_writer.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace testing;
using Names = std::vector<std::string>;

// mod_list reads no further than a mod's TES4 record, so the bytes of plugin_header are enough.
void plugin(const fs::path& data, const std::string& name, const Names& masters) {
  write_bytes(data / name, plugin_header(masters));
}

TEST(ProfileName, LettersDigitsDashAndUnderscoreUpTo24) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The two long names sit on either side of the limit, 24 and 25 bytes.
  const Case cases[] = {
      {"My_Mods-1", true},  {std::string(24, 'a'), true}, {"", false},
      {"a b", false},       {std::string(25, 'a'), false}, {"caf\xC3\xA9", false},
      {"../x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_name(c.name).has_value(), c.valid) << c.name;
}

TEST(BasePlugins, PresentAndMissingInLoadOrder) {
  TempDir t;
  plugin(t.path(), "FalloutNV.esm", {});
  // Written before DeadMoney.esm but expected after it, as the result follows LOAD_ORDER and not
  // the order of creation.
  plugin(t.path(), "TribalPack.esm", {"FalloutNV.esm"});
  plugin(t.path(), "DeadMoney.esm", {"FalloutNV.esm"});
  auto b = base_plugins(t.path());
  EXPECT_EQ(b.present, (Names{"FalloutNV.esm", "DeadMoney.esm", "TribalPack.esm"}));
  EXPECT_EQ(b.missing, (Names{"HonestHearts.esm", "OldWorldBlues.esm", "LonesomeRoad.esm", "GunRunnersArsenal.esm",
                              "ClassicPack.esm", "MercenaryPack.esm", "CaravanPack.esm"}));
}

class ModList : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin(t.path(), "FalloutNV.esm", {});
    // It has to exist as a file: a base name in the text is checked on disk before it is dropped
    // as already seen.
    plugin(t.path(), "DeadMoney.esm", {"FalloutNV.esm"});
  }
  Result<Names> mods(std::string_view text) { return mod_list(t.path(), base, text); }
  TempDir t;
  Names base{"FalloutNV.esm", "DeadMoney.esm"};
};

TEST_F(ModList, MastersFirstTrimmedAndDeduplicated) {
  plugin(t.path(), "A.esp", {"falloutnv.esm"});
  plugin(t.path(), "B.ESM", {"FalloutNV.esm"});
  plugin(t.path(), "C.esp", {"FalloutNV.esm", "B.esm"});
  // B.ESM moves ahead by its ending, the double comma gives an empty piece that is skipped, and
  // C.esp finds its master B.esm under the other spelling.
  EXPECT_EQ(mods("A.esp,  B.ESM ,,C.esp"), (Names{"B.ESM", "A.esp", "C.esp"}));
  // Written twice in other letter case (a second file here, where names are
  // case-sensitive) the mod is taken once, as first written.
  plugin(t.path(), "a.ESP", {"FalloutNV.esm"});
  EXPECT_EQ(mods("A.esp,DeadMoney.esm,a.ESP"), (Names{"A.esp"}));
  EXPECT_EQ(mods(""), Names{});
}

TEST_F(ModList, Faults) {
  // Both names end in .esp, so the written order stands and Second.esp is not yet loaded when
  // First.esp is checked.
  plugin(t.path(), "First.esp", {"FalloutNV.esm", "Second.esp"});
  plugin(t.path(), "Second.esp", {"FalloutNV.esm"});
  plugin(t.path(), "NeedsOWB.esp", {"FalloutNV.esm", "OldWorldBlues.esm", "Other.esm"});
  // Four bytes hold the right type but not a whole header, so the read fails before the type is
  // compared.
  write_bytes(t / "Short.esp", "TES4");
  // Thirty bytes are enough for the header read, so this one gets as far as the type check.
  write_bytes(t / "Wrong.esp", std::string(30, 'x'));
  // The 24-byte header is whole, but its size field promises more data than the 6 bytes left after
  // it.
  write_bytes(t / "Cut.esp", record("TES4", 0, 0, subrecord("MAST", "x")).substr(0, 30));
  const std::string data = t.path().string();
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"Readme.txt", "Readme.txt is not a plugin (.esp or .esm)"},
      {"Missing.esp", "Missing.esp is not in " + data},
      {"First.esp,Second.esp",
       "First.esp needs Second.esp loaded before it (add it to --mods, or it is not in this copy)"},
      {"NeedsOWB.esp",
       "NeedsOWB.esp needs OldWorldBlues.esm, Other.esm loaded before it (add it to --mods, or it is not in this "
       "copy)"},
      {"Short.esp", "Short.esp: failed to fill whole buffer"},
      {"Wrong.esp", "Wrong.esp: not a Fallout: New Vegas plugin (no TES4 header)"},
      {"Cut.esp", "Cut.esp: failed to fill whole buffer"},
  };
  for (const auto& c : cases) EXPECT_EQ(mods(c.text), std::unexpected(c.error)) << c.text;
}

TEST(PluginMasters, WalksSubrecordsAndStopsAtTheData) {
  TempDir t;
  // A MAST without its zero byte, one with bytes after the zero, one not UTF-8,
  // then a cut header that is ignored.
  std::string data = subrecord("HEDR", std::string(12, '\0')) + subrecord("MAST", "A.esm") +
                     subrecord("MAST", std::string("B.esm\0junk", 10)) + subrecord("MAST", "\xff.esm") + "MAS";
  // The trailing bytes lie beyond the size in the header and are never read.
  write_bytes(t / "p.esp", record("TES4", 0, 0, data) + "trailing bytes");
  // The lone 0xFF byte comes back as U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(plugin_masters(t / "p.esp"), (Names{"A.esm", "B.esm", "\xEF\xBF\xBD.esm"}));
  // The error has no file name in it; mod_list is what puts the mod's name in front.
  EXPECT_EQ(plugin_masters(t / "none.esp"), std::unexpected(std::string("No such file or directory")));
}

}  // namespace
}  // namespace kzr::cooker
