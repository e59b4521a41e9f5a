// Seeds and dictionaries of the cook driver's fuzz programs, written with the
// driver's test writers and checked with its own readers.

#include <string>
#include <string_view>

#include "kzr/cooker/achievements.hpp"
#include "kzr/cooker/cook.hpp"
#include "kzr/cooker/game.hpp"
#include "kzr/cooker/load_order.hpp"
#include "kzr/cooker/logic.hpp"
#include "kzr/cooker/steps.hpp"
#include "kzr/cooker/steps_text.hpp"
#include "kzr/cooker/testing/example_plugin.hpp"
#include "kzr/cooker/testing/key_values_writer.hpp"
#include "kzr/cooker/testing/plugin_writer.hpp"
#include "testing/fuzz_seeds.hpp"

namespace {

using namespace kzr::cooker;
using namespace kzr::cooker::testing;
using ziz::testing::FuzzSeeds;

// A mod of the example master: an override of one of its references, a new
// static and a reference to it.
std::string example_mod() {
  // The top byte of an id picks the plugin: 00 is the mod's single master, 01 the mod itself. So
  // 0x2004 overrides a record of the master, while 0x01000801 is new and places the new static
  // 0x01000800.
  const std::string temporary =
      ref_record(0x2004, 0x101, form_sub("XLKR", 0x2005)) + ref_record(0x01000801, 0x01000800);
  const std::string cell = record("CELL", 0, 0x2000, editor_id_sub("GoodspringsExample"));
  // The nesting follows the game's layout for interior cells: block, sub-block, then the cell
  // record directly followed by the group of its children, which carries the cell's id 0x2000 as
  // label.
  const std::string cells = group(
      "CELL", 0,
      group(u32le(0), 2, group(u32le(0), 3, cell + group(u32le(0x2000), 6, group(u32le(0x2000), 9, temporary)))));
  return join({plugin_header({"FalloutNV.esm"}),
               group("STAT", 0, record("STAT", 0, 0x01000800, editor_id_sub("ModCrate"))), cells});
}

// The example master padded to a multiple of 16 bytes, so that the logic
// program's first byte can say where the mod begins.
std::string padded_master() {
  std::string author;
  // The loop below counts on a longer argument making the master longer, until its size divides by
  // 16.
  std::string master = example_master("a");
  while (master.size() % 16 != 0) master = example_master(author += 'a');
  return master;
}

void texts(FuzzSeeds& s) {
  s.add("texts", "built_in_steps", STEPS);
  s.expect(!parse_steps(STEPS).empty(), "texts", "built_in_steps", "no steps");
  s.add("texts", "reg_query",
        "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1454587428\r\n"
        "    path    REG_SZ    D:\\GOG Games\\Fallout New Vegas\r\n");
  // Checks the reader on one short line of the same shape as the seed, not on the seed itself.
  s.expect(parse_reg_value("    path    REG_SZ    D:\\x\r\n", "path") == "D:\\x", "texts", "reg_query", "no value");
  s.add("texts", "fsutil", "Total free bytes        : 1,099,511,627,776 (1.0 TB)\r\nTotal bytes : 2\r\n");
  // The doubled backslashes are part of the seed, since this text format escapes them inside
  // quotes.
  s.add("texts", "library_folders",
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
        "\t\t\"apps\" { \"22380\" \"1\" }\n\t}\n}\n");
  for (const char* w : {"REG_SZ", "REG_DWORD", "\"path\"", "Total free bytes", "Total # of free bytes", "{data}",
                        "{out}", "{esm}", "{nif}", "{logic}", "{plugins}", "@logic", "@achievements", "?", "\\\\",
                        "\r\n"})
    s.word("texts", w);
}

void key_values(FuzzSeeds& s) {
  const std::string schema = achievement_schema();
  s.add("key_values", "achievements", schema);
  s.expect(achievements::achievements_json(schema).has_value(), "key_values", "achievements", "does not read");
  s.add("key_values", "one_missing", achievement_schema({}, 40));
  for (const char* w : {"stats", "bits", "type", "ACHIEVEMENTS", "display", "name", "desc", "hidden", "english",
                        "token", "22380"})
    s.word("key_values", std::string(w) + '\0');
  for (const char* w : {"\x01", "\x02", "\x08", "\x08\x08"}) s.word("key_values", w);
}

void plugins(FuzzSeeds& s) {
  const std::string master = padded_master();
  const std::string mod = example_mod();
  s.add("logic", "master", std::string(1, '\0') + master);
  // The first byte holds the master's size in units of 16: a master of 1024 bytes would give 64,
  // and 64 * 16 leads back to where the mod begins.
  s.add("logic", "master_and_mod", std::string(1, static_cast<char>(master.size() / 16)) + master + mod);
  // One byte counts to 255, so the master may have at most 4080 bytes.
  s.expect(master.size() / 16 < 256, "logic", "master_and_mod", "master too large for the first byte");
  // The names stand in load order, master before mod, and the plugins are added in that same
  // order. The mod is not tried if the master is refused.
  logic::Trimmer trimmer({"FalloutNV.esm", "Mod.esp"});
  s.expect(trimmer.add(master).has_value() && trimmer.add(mod).has_value(), "logic", "master_and_mod",
           "a plugin is refused");

  s.add("plugin_masters", "no_masters", plugin_header({}));
  s.add("plugin_masters", "two_masters", plugin_header({"FalloutNV.esm", "DeadMoney.esm"}));
  s.add("plugin_masters", "mod", mod);
  // Both programs get these words, as the seeds of both contain plugin bytes.
  for (const char* w : {"TES4", "HEDR", "MAST", "DATA", "CNAM", "XXXX", "GRUP"}) {
    s.word("logic", w);
    s.word("plugin_masters", w);
  }

  // Each seed is one line of its own, then a plugin list split by commas, here with a space after
  // the comma and in the next seed without.
  s.add("mod_list", "profile_and_mods", "Wasteland_1\nMod.esm, Patch.esp");
  s.add("mod_list", "needs_a_master", "x\nPatch.esp,Orphan.esp");
  s.add("mod_list", "bad_name", "no spaces here\nBroken.esp");
  for (const char* w : {"FalloutNV.esm", "Mod.esm", "Patch.esp", "Orphan.esp", "Broken.esp", ".esp", ".ESM", ","})
    s.word("mod_list", w);
}

void tool_lines(FuzzSeeds& s) {
  // The first byte is a separate literal because a hex escape takes every hex digit that follows:
  // joined to "cooking", it would swallow the "c". The rest mixes CRLF, LF, a doubled CR, invalid
  // bytes and a last line without an end.
  s.add("tool_lines", "lines", std::string("\x03") + "cooking 1/3\r\ncooking 2/3\ncaf\xC3\xA9 \xFF\xFE\r\r\nlast");
  for (const char* w : {"\r\n", "\xC3\xA9", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}) s.word("tool_lines", w);
}

}  // namespace

int main(int argc, char** argv) {
  FuzzSeeds seeds(argc, argv);
  texts(seeds);
  key_values(seeds);
  plugins(seeds);
  tool_lines(seeds);
  // Comes after all seeds and words are added; its result is the exit code.
  return seeds.finish();
}
