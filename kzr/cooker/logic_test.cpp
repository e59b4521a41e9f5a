#include "kzr/cooker/logic.hpp"

#include <gtest/gtest.h>

#include "kzr/cooker/testing/plugin_writer.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"
#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace testing;

std::string ref(uint32_t id, uint32_t base, std::string extra = "", uint32_t flags = 0) {
  return record("REFR", flags, id, form_sub("NAME", base) + extra);
}

// The fixture's master: statics, a tree and an NPC, placed references of every
// kind, landscape and a navmesh. `keep_all` gives the plugin itself, else the
// copy the writer must make of it, built from the same pieces.
std::string master_plugin(bool keep_all) {
  auto pick = [&](bool kept, const std::string& bytes) { return kept || keep_all ? bytes : std::string(); };
  std::string stat = record("STAT", 0, 0x100, subrecord("EDID", std::string("Rock\0", 5)));
  std::string tree = record("TREE", 0, 0x101, "");
  std::string npc = record("NPC_", 0, 0x102, "");
  std::string temporary = join({
      pick(false, ref(0x1000, 0x100)),                                          // set dressing
      pick(true, ref(0x1001, 0x100, subrecord("EDID", std::string("R\0", 2)))),  // named
      pick(true, ref(0x1002, 0x100, "", PERSISTENT)),
      pick(true, compressed_record("REFR", 0, 0x1003, form_sub("NAME", 0x100))),
      pick(true, ref(0x1004, 0x100)),                                        // named by the mod's XESP
      pick(true, record("REFR", 0, 0x1005, subrecord("NAME", "\x00\x01\x00"))),  // 3-byte NAME: no base
      pick(true, ref(0x1006, 0x00FFFF)),                                     // base in no plugin
      pick(true, ref(0x1007, 0x102)),                                        // an NPC is no set dressing
      pick(true, record("ACHR", 0, 0x1008, form_sub("NAME", 0x101))),
      pick(false, record("LAND", 0, 0x1009, subrecord("DATA", "x"))),
      pick(false, record("NAVM", 0, 0x100A, subrecord("DATA", "x"))),
      pick(true, ref(0x100C, 0x101)),  // both words of the mod's XTEL
      pick(true, ref(0x100D, 0x101)),
      pick(false, ref(0x100E, 0x101)),  // only a compressed reference names it
      pick(false, ref(0x100F, 0x101, subrecord("XRGD", std::string(70000, 'z')))),
  });
  // A group that only held set dressing goes whole, as does an empty one.
  std::string dressing_only = keep_all ? group(u32le(0x2000), 9, ref(0x100B, 0x101)) : "";
  std::string empty_child = keep_all ? group(u32le(0x2000), 8, "") : "";
  std::string cell = record("CELL", 0, 0x2000, "");
  std::string cells = group("CELL", 0,
                            group(u32le(0), 2,
                                  group(u32le(0), 3,
                                        cell + group(u32le(0x2000), 6,
                                                     empty_child + group(u32le(0x2000), 9, temporary) +
                                                         dressing_only))));
  return join({plugin_header({}), group("STAT", 0, stat), group("TREE", 0, tree), group("NPC_", 0, npc),
               group("WEAP", 0, ""), cells});
}

std::string mod_plugin(bool keep_all) {
  std::string points = join({
      form_sub("XESP", 0x00001004) + "",
      subrecord("XTEL", u32le(0x100C) + u32le(0x100D) + "\x0E\x10"),  // two words and a part
  });
  std::string refs = join({
      record("REFR", 0, 0x01000001, form_sub("NAME", 0x102) + points),
      compressed_record("REFR", 0, 0x01000002, form_sub("NAME", 0x102) + form_sub("XLKR", 0x100E)),
      keep_all ? record("REFR", 0, 0x01000003, form_sub("NAME", 0x101)) : "",  // the master's tree
  });
  return join({plugin_header({"falloutnv.ESM"}), group(u32le(0x3000), 9, refs)});
}

TEST(LogicPlugins, CopiesLeaveOutWholeRecordsAndGroupsOnly) {
  TempDir t;
  write_bytes(t / "Data/FalloutNV.esm", master_plugin(true));
  write_bytes(t / "Data/Mod.esp", mod_plugin(true));
  auto lines = logic::write(t / "Data", t / "out/_work/logic", {"FalloutNV.esm", "Mod.esp"});
  ASSERT_TRUE(lines) << lines.error();
  EXPECT_EQ(read_bytes(t / "out/_work/logic/FalloutNV.esm"), master_plugin(false));
  EXPECT_EQ(read_bytes(t / "out/_work/logic/Mod.esp"), mod_plugin(false));
  // Every record of every plugin is a form, headers and left-out ones too
  // (both headers are form 0 of the master, one entry); the referenced set
  // holds 0x1004, 0x100C and 0x100D.
  std::vector<std::string> want{
      "24 forms, 3 referenced by other references",
      "FalloutNV.esm: 0.1 -> 0.0 MiB; 15 records kept, 2 landscape/navmesh and 4 set-dressing references left out",
      "Mod.esp: 0.0 -> 0.0 MiB; 3 records kept, 0 landscape/navmesh and 1 set-dressing references left out",
  };
  EXPECT_EQ(*lines, want);
}

TEST(LogicPlugins, RewritesGroupSizesAndReplacesOldCopies) {
  TempDir t;
  std::string plugin = join({plugin_header({}), group("STAT", 0, record("STAT", 0, 0x10, "")),
                             group("CELL", 0, group(u32le(0), 9, ref(0x20, 0x10) + ref(0x21, 0x10, "", PERSISTENT)))});
  write_bytes(t / "Data/FalloutNV.esm", plugin);
  write_bytes(t / "logic/FalloutNV.esm", "old copy, longer than the new one will be.................................");
  ASSERT_TRUE(logic::write(t / "Data", t / "logic", {"FalloutNV.esm"}));
  std::string want = join({plugin_header({}), group("STAT", 0, record("STAT", 0, 0x10, "")),
                           group("CELL", 0, group(u32le(0), 9, ref(0x21, 0x10, "", PERSISTENT)))});
  EXPECT_EQ(read_bytes(t / "logic/FalloutNV.esm"), want);
}

TEST(LogicPlugins, SizesThatRunPastTheirRangeAreCut) {
  TempDir t;
  // A group claiming more than the file holds, with a record cut short in it.
  std::string whole = join({plugin_header({}), group("STAT", 0, record("STAT", 0, 0x10, "abcdef"))});
  std::string cut = whole.substr(0, whole.size() - 3);
  write_bytes(t / "Data/FalloutNV.esm", cut);
  ASSERT_TRUE(logic::write(t / "Data", t / "logic", {"FalloutNV.esm"}));
  std::string copy = read_bytes(t / "logic/FalloutNV.esm");
  ASSERT_EQ(copy.size(), cut.size());
  std::string want = cut;
  // Only the group's size field changes: it now counts what is there.
  size_t at = plugin_header({}).size() + 4;
  want.replace(at, 4, u32le(static_cast<uint32_t>(cut.size() - plugin_header({}).size())));
  EXPECT_EQ(copy, want);
}

TEST(LogicPlugins, Errors) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> load_order;
    std::string error;
  };
  const Case cases[] = {
      {"missing plugin", {}, {"FalloutNV.esm"}, "FalloutNV.esm: No such file or directory"},
      {"short plugin", {{"FalloutNV.esm", std::string(23, 'x')}}, {"FalloutNV.esm"}, "FalloutNV.esm: not a plugin"},
      {"master not loaded",
       {{"FalloutNV.esm", plugin_header({})}, {"M.esp", plugin_header({"FalloutNV.esm", "DeadMoney.ESM"})}},
       {"FalloutNV.esm", "M.esp"},
       "M.esp: its master deadmoney.esm is not in the load order"},
      {"letters outside ASCII match byte for byte",
       {{"\xC3\x89.esm", plugin_header({})}, {"M.esp", plugin_header({"\xC3\xA9.esm"})}},
       {"\xC3\x89.esm", "M.esp"},
       "M.esp: its master \xC3\xA9.esm is not in the load order"},
  };
  for (const auto& c : cases) {
    TempDir t;
    // Names are UTF-8 text, as the load order gives them.
    for (const auto& [name, bytes] : c.files) write_bytes(t / "Data" / path_of(name), bytes);
    EXPECT_EQ(logic::write(t / "Data", t / "logic", c.load_order), std::unexpected(c.error)) << c.what;
    EXPECT_FALSE(fs::exists(t / "logic")) << c.what;
  }
}

TEST(LogicPlugins, AHeaderWithoutDataIsCopiedWhole) {
  TempDir t;
  std::string bare = record("TES4", 0, 0, "");
  write_bytes(t / "Data/FalloutNV.esm", bare);
  auto lines = logic::write(t / "Data", t / "logic", {"FalloutNV.esm"});
  ASSERT_TRUE(lines);
  EXPECT_EQ(read_bytes(t / "logic/FalloutNV.esm"), bare);
}

TEST(LogicPlugins, DeeplyNestedGroupsDoNotExhaustTheStack) {
  TempDir t;
  const uint32_t depth = 200000;
  std::string plugin = plugin_header({});
  for (uint32_t i = 0; i < depth; ++i) {
    std::string header = group(i == 0 ? "CELL" : u32le(i), i == 0 ? 0 : 6, "");
    header.replace(4, 4, u32le(24 * (depth - i)));
    plugin += header;
  }
  write_bytes(t / "Data/FalloutNV.esm", plugin);
  ASSERT_TRUE(logic::write(t / "Data", t / "logic", {"FalloutNV.esm"}));
  // The empty inner groups all go; the top-level one stays, empty.
  EXPECT_EQ(read_bytes(t / "logic/FalloutNV.esm"), plugin_header({}) + group("CELL", 0, ""));
}

TEST(Subrecords, SplitWithSizeExtensionsAndCuts) {
  auto types = [](const std::vector<logic::Subrecord>& subs) {
    std::vector<std::pair<std::string, size_t>> out;
    for (const auto& s : subs) out.emplace_back(std::string(s.type), s.data.size());
    return out;
  };
  using Want = std::vector<std::pair<std::string, size_t>>;
  struct Case {
    const char* what;
    std::string data;
    size_t cut;  // bytes taken off the end of the file
    Want want;
  };
  std::string big = "XXXX" + u16le(4) + u32le(70000) + "XRGD" + u16le(5) + std::string(70000, 'a');
  const Case cases[] = {
      {"plain", subrecord("EDID", "ab") + subrecord("NAME", "1234"), 0, {{"EDID", 2}, {"NAME", 4}}},
      {"extension wins over the own size", big + subrecord("EDID", "x"), 0, {{"XRGD", 70000}, {"EDID", 1}}},
      {"chained extensions: the last counts",
       "XXXX" + u16le(4) + u32le(9) + "XXXX" + u16le(4) + u32le(2) + "DATA" + u16le(0) + "ab", 0, {{"DATA", 2}}},
      {"extension with nothing after it", subrecord("EDID", "x") + "XXXX" + u16le(4) + u32le(5), 0, {{"EDID", 1}}},
      {"data cut at the file's end", subrecord("DATA", "abcdef"), 4, {{"DATA", 2}}},
      {"a tail shorter than a header", subrecord("EDID", "x") + "NAM", 0, {{"EDID", 1}}},
  };
  for (const auto& c : cases) {
    std::string file = record("REFR", 0, 1, c.data);
    file.resize(file.size() - c.cut);
    EXPECT_EQ(types(logic::split_subrecords(file, 0, static_cast<uint32_t>(c.data.size()))), c.want) << c.what;
  }
}

}  // namespace
}  // namespace kzr::cooker
