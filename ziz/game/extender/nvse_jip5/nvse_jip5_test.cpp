/*
 * Runs the commands by name against a small set of made-up records and checks both the answers and
 * the stored edits. The fixture builds a new game for each test, and within a test the calls share
 * that game, so a read sees the writes above it and the order of lines matters. Some checks bypass
 * the getters and look at the edit overlay or the grass overrides directly, to show where an edit
 * lands or that a refused one left nothing behind.
 */
#include "ziz/game/extender/nvse_jip5/nvse_jip5.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// The record texts below repeat some of these ids as hex strings, such as "0x00008502" for
// EXPLOSION, so a changed value here must be changed there too.
constexpr FormId BODY = 0x8500, RAGDOLL = 0x8501, EXPLOSION = 0x8502, DEBRIS = 0x8503, TEXTURES = 0x8504,
                 LAND = 0x8505, GRASS_A = 0x8506, GRASS_B = 0x8507, WORLD = 0x8508, WATER = 0x8509,
                 UNUSED_TEXTURES = 0x850A, NULL_GRASS_LAND = 0x850B;

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

// Field values are JSON text. Body parts come from repeated BPTN, BPNN, BPND runs, so the order of
// those rows decides which name, node and data belong together.
DataParts jip5_parts() {
  DataParts p;
  // Flags 5 is binary 101, so part 0 starts with flags 0 and 2 set and flag 1 clear. Part 1 names
  // no explosion.
  p.add_record(BODY, "BPTD",
               {{"MODL", R"("skeleton.nif")"},
                {"BPTN", R"("Torso")"},
                {"BPNN", R"("Bip01 Spine")"},
                {"BPND", R"({"part_type":0,"flags":5,"damage_mult":1.5,"severable_explosion":"0x00008502"})"},
                {"BPTN", R"("Head")"},
                {"BPNN", R"("Bip01 Head")"},
                {"BPND", R"({"part_type":1,"flags":0,"damage_mult":3})"}});
  p.add_record(RAGDOLL, "RGDL", {});
  p.add_record(EXPLOSION, "EXPL", {});
  p.add_record(DEBRIS, "DEBR", {});
  p.add_record(TEXTURES, "TXST",
               {{"DNAM", "0"}, {"DODT", R"({"min_width":4,"flags":2,"color":{"red":1,"green":2,"blue":3}})"}});
  // The same DNAM as TEXTURES, but no land texture points here; flag 0 reads differently for the
  // two because of that.
  p.add_record(UNUSED_TEXTURES, "TXST", {{"DNAM", "0"}});
  // TNAM is TEXTURES, which is what makes that set count as used by a land texture.
  p.add_record(LAND, "LTEX",
               {{"TNAM", R"("0x00008504")"}, {"HNAM", R"({"material_type":2,"friction":30})"},
                {"GNAM", R"("0x00008506")"}});
  // A grass slot holding the null form id lists no grass.
  p.add_record(NULL_GRASS_LAND, "LTEX", {{"GNAM", R"("0x00000000")"}, {"GNAM", R"("0x00008507")"}});
  p.add_record(GRASS_A, "GRAS", {});
  p.add_record(GRASS_B, "GRAS", {});
  p.add_record(WORLD, "WRLD", {{"XNAM", R"("noise.dds")"}});
  p.add_record(WATER, "WATR", {});
  return p;
}

// GoogleTest constructs this class anew for each TEST_F, so edits made in one test can't reach the
// other.
class Jip5 : public ::testing::Test {
 protected:
  Jip5() : g(jip5_parts()) {}
  // Expects a plain script value as the result. Any other kind of result fails the check and
  // yields -999, so the test carries on and reports its later lines as well.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args) {
    CommandResult r = nvse_jip5_commands(g.game, DispatchCall{{}, name, false, 0, std::nullopt, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : num(-999);
  }
  // Flattens a reference to its form id, so one numeric comparison serves both kinds of answer; a
  // null reference reads as 0. Text fails the check and gives -999.
  double n(std::string_view name, std::vector<ScriptValue> args) {
    const ScriptValue v = call(name, std::move(args));
    if (const auto* r = v.as_ref()) return r->id;
    EXPECT_NE(v.as_num(), nullptr) << name;
    return v.as_num() != nullptr ? v.as_num()->value : -999;
  }
  DataGame g;
};

TEST_F(Jip5, BodyPartData) {
  // The count covers the whole packed name list, so adding or removing a command means updating
  // it.
  EXPECT_EQ(NVSE_JIP5_NAMES.size(), 27u);
  EXPECT_EQ(call("getbodypartdataskeleton", {ref(BODY)}), str("skeleton.nif"));
  // With no path given the setter stores empty text; it does not keep the old path.
  call("setbodypartdataskeleton", {ref(BODY)});
  EXPECT_EQ(call("getbodypartdataskeleton", {ref(BODY)}), str(""));
  call("setbodypartdataragdoll", {ref(BODY), ref(RAGDOLL)});
  // A form of the wrong type is ignored and the ragdoll stays, while leaving the form out, as
  // below, clears it to 0.
  call("setbodypartdataragdoll", {ref(BODY), ref(DEBRIS)});
  EXPECT_EQ(n("getbodypartdataragdoll", {ref(BODY)}), RAGDOLL);
  call("setbodypartdataragdoll", {ref(BODY)});
  EXPECT_EQ(n("getbodypartdataragdoll", {ref(BODY)}), 0);

  struct Read {
    const char* name;
    std::vector<ScriptValue> args;
    double expected;
  };
  // These rows expect the record's own values, so they must run before the setters further down.
  // They include a missing part (2), a flag and traits out of range (7, 19, 6), and the text "1",
  // which is not taken as the number 1.
  const std::vector<Read> reads = {
      {"getbodypartdatahaspart", {ref(BODY), num(1)}, 1},
      {"getbodypartdatahaspart", {ref(BODY), num(2)}, 0},
      {"getbodypartdatahaspart", {ref(BODY), str("1")}, 0},
      {"getbodypartflag", {ref(BODY), num(0), num(2)}, 1},
      {"getbodypartflag", {ref(BODY), num(0), num(1)}, 0},
      {"getbodypartflag", {ref(BODY), num(0), num(7)}, 0},
      {"getbodyparttraitnumeric", {ref(BODY), num(0), num(1)}, 1.5},
      {"getbodyparttraitnumeric", {ref(BODY), num(1), num(1)}, 3},
      {"getbodyparttraitnumeric", {ref(BODY), num(1), num(19)}, 0},
      {"getbodyparttraitform", {ref(BODY), num(0), num(0)}, EXPLOSION},
      {"getbodyparttraitform", {ref(BODY), num(0), num(6)}, 0},
      {"getbodypartflag", {ref(TEXTURES), num(0), num(2)}, 0},  // no body-part data
  };
  for (const Read& r : reads) EXPECT_EQ(n(r.name, r.args), r.expected) << r.name;

  call("setbodypartflag", {ref(BODY), num(1), num(4), num(1)});
  call("setbodypartflag", {ref(BODY), num(0), num(0)});  // no value clears
  call("setbodypartflag", {ref(BODY), num(0), num(7), num(1)});
  EXPECT_EQ(n("getbodypartflag", {ref(BODY), num(1), num(4)}), 1);
  EXPECT_EQ(n("getbodypartflag", {ref(BODY), num(0), num(0)}), 0);
  // Part 0 held 5; clearing flag 0 takes away 1 and leaves 4. Had flag 7 been accepted, 128 would
  // have been added. The number after "BPND#" is the part type.
  EXPECT_EQ(get_form_field(g.game, BODY, "BPND#0", "flags"), num(4));
  call("setbodyparttraitnumeric", {ref(BODY), num(1), num(1), num(0.25)});
  EXPECT_EQ(n("getbodyparttraitnumeric", {ref(BODY), num(1), num(1)}), 0.25);
  // Trait 2 takes debris. The wrong type given next stores null, unlike the ragdoll setter, which
  // keeps its old form.
  call("setbodyparttraitform", {ref(BODY), num(1), num(2), ref(DEBRIS)});
  EXPECT_EQ(n("getbodyparttraitform", {ref(BODY), num(1), num(2)}), DEBRIS);
  call("setbodyparttraitform", {ref(BODY), num(1), num(2), ref(EXPLOSION)});  // wrong type: null
  EXPECT_EQ(n("getbodyparttraitform", {ref(BODY), num(1), num(2)}), 0);
  call("setbodyparttraitnumeric", {ref(BODY), num(2), num(1), num(9)});  // no such part
  // The absent field shows that writing to a missing part creates no overlay entry for it.
  EXPECT_FALSE(get_form_field(g.game, BODY, "BPND#2", "damage_mult"));
}

TEST_F(Jip5, TextureSetsLandTexturesAndWorldspaces) {
  // Flag 0 is worked out from use by land textures until a script sets it; the later flags come
  // from DODT.
  EXPECT_EQ(n("gettexturesetflag", {ref(TEXTURES), num(0)}), 1);  // a land texture uses it
  EXPECT_EQ(n("gettexturesetflag", {ref(UNUSED_TEXTURES), num(0)}), 0);
  EXPECT_EQ(n("gettexturesetflag", {ref(TEXTURES), num(2)}), 1);
  call("settexturesetflag", {ref(TEXTURES), num(0)});
  EXPECT_EQ(n("gettexturesetflag", {ref(TEXTURES), num(0)}), 0);  // the edit decides now
  // Flag n is worth 2 to the power n - 1 in DODT: flag 2 is the stored 2, flag 3 adds 4, and the
  // sum is 6.
  call("settexturesetflag", {ref(TEXTURES), num(3), num(1)});
  EXPECT_EQ(get_form_field(g.game, TEXTURES, "DODT", "flags"), num(6));
  EXPECT_EQ(n("gettexturesetflag", {ref(TEXTURES), num(4)}), 0);

  EXPECT_EQ(n("gettexturesettraitnumeric", {ref(TEXTURES), num(0)}), 4);
  // Colour is packed in decimal, three digits a channel: red 1, green 2, blue 3 read as 1 *
  // 1000000 + 2 * 1000 + 3 = 1002003.
  EXPECT_EQ(n("gettexturesettraitnumeric", {ref(TEXTURES), num(8)}), 1002003);
  struct Color {
    double packed, red, green, blue;
  };
  // Each channel is capped at 255 on the way in. 300200100 splits into 300, 200, 100 and red
  // becomes 255; 1300000000 has 1300 for red, also 255; a negative number gives black.
  for (const Color c : {Color{300200100, 255, 200, 100}, Color{1300000000, 255, 0, 0}, Color{-5, 0, 0, 0}}) {
    call("settexturesettraitnumeric", {ref(TEXTURES), num(8), num(c.packed)});
    EXPECT_EQ(get_form_field(g.game, TEXTURES, "DODT", "color.red"), num(c.red)) << c.packed;
    EXPECT_EQ(get_form_field(g.game, TEXTURES, "DODT", "color.green"), num(c.green)) << c.packed;
    EXPECT_EQ(get_form_field(g.game, TEXTURES, "DODT", "color.blue"), num(c.blue)) << c.packed;
  }
  call("settexturesettraitnumeric", {ref(TEXTURES), num(9), num(1)});
  // A land texture is not a texture set, so no DODT field may appear on it.
  call("settexturesettraitnumeric", {ref(LAND), num(0), num(1)});
  EXPECT_FALSE(get_form_field(g.game, LAND, "DODT", "min_width"));

  EXPECT_EQ(n("getlandtexturetextureset", {ref(LAND)}), TEXTURES);
  call("setlandtexturetextureset", {ref(LAND), ref(WATER)});  // any form
  EXPECT_EQ(n("getlandtexturetextureset", {ref(LAND)}), WATER);
  // An argument that is no form clears the link.
  call("setlandtexturetextureset", {ref(LAND), str("x")});
  EXPECT_EQ(n("getlandtexturetextureset", {ref(LAND)}), 0);
  EXPECT_EQ(n("getlandtexturetraitnumeric", {ref(LAND), num(1)}), 30);
  // Values are cut toward zero, not rounded down: 2.9 becomes 2, and -2.9 below becomes -2.
  call("setlandtexturetraitnumeric", {ref(LAND), num(1), num(2.9)});
  EXPECT_EQ(n("getlandtexturetraitnumeric", {ref(LAND), num(1)}), 2);
  call("setlandtexturetraitnumeric", {ref(LAND), num(3), num(-2.9)});
  EXPECT_EQ(n("getlandtexturetraitnumeric", {ref(LAND), num(3)}), -2);

  EXPECT_EQ(n("getlandtexturenumgrasses", {ref(LAND)}), 1);
  EXPECT_EQ(n("getlandtexturenthgrass", {ref(LAND), num(0)}), GRASS_A);
  EXPECT_EQ(n("getlandtexturenthgrass", {ref(LAND), num(1)}), 0);
  // The null slot is neither counted nor given an index, so the second GNAM row answers as grass
  // 0.
  EXPECT_EQ(n("getlandtexturenumgrasses", {ref(NULL_GRASS_LAND)}), 1);
  EXPECT_EQ(n("getlandtexturenthgrass", {ref(NULL_GRASS_LAND), num(0)}), GRASS_B);
  EXPECT_EQ(n("landtextureremovegrass", {ref(LAND), ref(GRASS_B)}), 0);
  // The failed removal still stores an override for the record, so the presence of an entry does
  // not mean that the list differs.
  EXPECT_TRUE(g.game.grass_overrides.contains(LAND));
  EXPECT_EQ(n("landtextureaddgrass", {ref(LAND), ref(GRASS_B)}), 1);
  EXPECT_EQ(n("landtextureaddgrass", {ref(LAND), ref(GRASS_B)}), 0);
  EXPECT_EQ(n("landtextureremovegrass", {ref(LAND), ref(GRASS_A)}), 1);
  // The override began as a copy of the record's list: A, then A and B after the add, then B
  // alone. The repeated add changed nothing.
  EXPECT_EQ(g.game.grass_overrides.at(LAND), std::vector<FormId>{GRASS_B});
  EXPECT_EQ(n("landtextureaddgrass", {ref(WORLD), ref(GRASS_B)}), 0);
  EXPECT_FALSE(g.game.grass_overrides.contains(WORLD));

  EXPECT_EQ(call("getworldspacenoisetexture", {ref(WORLD)}), str("noise.dds"));
  // A number is not text, so the path is emptied.
  call("setworldspacenoisetexture", {ref(WORLD), num(1)});
  EXPECT_EQ(call("getworldspacenoisetexture", {ref(WORLD)}), str(""));
  call("setworldspacewatertype", {ref(WORLD), ref(WATER)});
  // A land texture is not a water type; the earlier water must survive.
  call("setworldspacewatertype", {ref(WORLD), ref(LAND)});
  EXPECT_EQ(n("getworldspacewatertype", {ref(WORLD)}), WATER);
  EXPECT_EQ(call("getworldspacenoisetexture", {ref(LAND)}), str(""));
}

}  // namespace
}  // namespace ziz::game
