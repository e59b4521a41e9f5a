/*
 * Checks the reading and writing of record fields against a class, a grass, a climate and a
 * weather built from JSON text, with a clone of the class and one of the climate. The RecordPaths
 * fixture links the clones and gives direct access to the edit store, so a test can plant an edit
 * and read it through the functions, or write through them and look at the raw entry. Edits pile
 * up within a test, so some expectations rest on earlier writes.
 */
#include "ziz/game/extender/jip_shared/record_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId CLASS = 0x7300, GRASS = 0x7301, CLIMATE = 0x7302, WEATHER = 0x7303, CLASS_CLONE = 0xFF000301,
                 CLIMATE_CLONE = 0xFF000302;

DataParts parts() {
  DataParts p;
  // DATA gathers the awkward values: a flags object, an object with "value" but no "set", a
  // negative number, one beyond 32 bits, and 0.1 both as a double and as a widened
  // single-precision number.
  p.add_record(CLASS, "CLAS",
               {{"DATA", R"({"tag_skills":[32,33,34,35],"flags":{"value":3,"set":["a","b"]},)"
                         R"("bare":{"value":7},"neg":-4,"big":123456789012,"f":0.1,"g":0.10000000149011612})"},
                {"ATTR", R"({"strength":5,"luck":9})"}});
  // ANAM to LNAM spell form ids in valid and invalid ways. INAM is left out on purpose of the
  // table below, where it stands for a missing subrecord.
  p.add_record(GRASS, "GRAS",
               {{"MODL", R"({"model":"grass\\a.nif"})"},
                {"ONAM", R"("x")"},
                {"ANAM", R"("0x1234")"},
                {"BNAM", R"("0x1234F")"},
                {"CNAM", R"("0x+1234F")"},
                {"DNAM", R"("0x123456789")"},
                {"ENAM", R"("0x000000002A")"},
                {"FNAM", R"("0x+")"},
                {"GNAM", R"("0x++1")"},
                {"HNAM", R"("0x12G")"},
                {"JNAM", R"("0x0+5")"},
                {"KNAM", R"("0x00-5")"},
                {"LNAM", R"("0x+0005")"},
                {"FLAG", R"({"value":6,"set":["b","c"]})"}});
  // 63 is 0x3F, the six low bits on and the two high bits off, which is where the packing test
  // starts.
  p.add_record(CLIMATE, "CLMT", {{"TNAM", R"({"sunrise_begin":30,"moons_phase_length":63})"}});
  // The weather has a TNAM with a volatility as well, so it is the record type and not a missing
  // field that makes set_climate_trait refuse it.
  p.add_record(WEATHER, "WTHR", {{"TNAM", R"({"volatility":1})"}});
  return p;
}

class RecordPaths : public ::testing::Test {
 protected:
  RecordPaths() : g(parts()) {
    // parts() adds no records for the clone ids; without these links they would have nothing to
    // read.
    g.game.instance_parents[CLASS_CLONE] = CLASS;
    g.game.instance_parents[CLIMATE_CLONE] = CLIMATE;
  }
  // Takes the joined key, such as "ATTR/luck", where the tested functions take tag and path apart.
  // The tests thereby also fix the form of the key.
  void edit(FormId form, std::string_view key, ScriptValue v) { set_form_field(g.game.field_edits, form, key, v); }
  const ScriptValue* stored(FormId form, std::string_view key) const { return g.game.field_edits.find(form, key); }
  double stored_number(FormId form, std::string_view key) const {
    const ScriptValue* v = stored(form, key);
    // NaN stands for no entry or one that is not a number. It equals nothing, so a missing entry
    // fails a comparison instead of passing by chance.
    return v != nullptr && v->as_num() != nullptr ? v->as_num()->value : NAN;
  }
  DataGame g;
};

TEST(ClassTraitKey, SkillsThenAttributes) {
  EXPECT_EQ(class_trait_key(0), (std::pair<std::string_view, std::string>{"DATA", "tag_skills.0"}));
  EXPECT_EQ(class_trait_key(3), (std::pair<std::string_view, std::string>{"DATA", "tag_skills.3"}));
  EXPECT_EQ(class_trait_key(4), (std::pair<std::string_view, std::string>{"ATTR", "strength"}));
  EXPECT_EQ(class_trait_key(10), (std::pair<std::string_view, std::string>{"ATTR", "luck"}));
  // 11 is the first index past both groups, and the largest 64-bit number shows that subtracting
  // the offset does not wrap round into the table.
  EXPECT_EQ(class_trait_key(11), std::nullopt);
  EXPECT_EQ(class_trait_key(std::numeric_limits<std::uint64_t>::max()), std::nullopt);
}

TEST_F(RecordPaths, PathsWalkMembersAndIndexes) {
  struct Case {
    std::string_view tag, path;
    double number;
  };
  // Stray dots and one plus before an index are accepted, so three spellings reach 34. A path that
  // ends on an array or a plain object, or steps beyond a number as "luck.x" does, finds no number
  // and gives 0.
  const Case cases[] = {
      {"DATA", "tag_skills.2", 34},     {"DATA", "tag_skills..2", 34}, {"DATA", ".tag_skills.+2.", 34},
      {"DATA", "tag_skills.4", 0},      {"DATA", "tag_skills.-1", 0},  {"DATA", "tag_skills", 0},
      {"DATA", "flags", 3},             {"DATA", "bare", 0},           {"DATA", "bare.value", 7},
      {"DATA", "neg", -4},              {"DATA", "f", 0.1},            {"DATA", "big", 123456789012.0},
      {"DATA", "g", 0.1},  // a widened single-precision number reads as its short digits
      {"ATTR", "luck", 9},              {"ATTR", "luck.x", 0},         {"ATTR", "agility", 0},
      {"XXXX", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_number(g.game, CLASS, c.tag, c.path), c.number) << c.tag << "/" << c.path;
    // A clone reads its source's record.
    EXPECT_EQ(field_number(g.game, CLASS_CLONE, c.tag, c.path), c.number) << c.tag << "/" << c.path;
  }
}

// A subrecord that is a flags object answers its number, and a path walks
// into the object itself.
TEST_F(RecordPaths, ASubrecordThatIsAFlagsObject) {
  EXPECT_EQ(field_number(g.game, GRASS, "FLAG", ""), 6);
  EXPECT_EQ(field_number(g.game, GRASS, "FLAG", "value"), 6);
  // "set" holds two names, so index 1 is the last, and "set.2" is a missing step.
  const esm::Value* second = game_data_value_at(g.game, GRASS, "FLAG", "set.1");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second, "c");
  EXPECT_EQ(game_data_value_at(g.game, GRASS, "FLAG", "set.2"), nullptr);
}

TEST_F(RecordPaths, OverlayNumbersWinOnlyUnderTheirOwnId) {
  edit(CLASS, "ATTR/luck", ScriptValue::num(-2.5));
  edit(CLASS, "DATA/flags", ScriptValue::str("7"));  // no number: the record still answers
  EXPECT_EQ(field_number(g.game, CLASS, "ATTR", "luck"), -2.5);
  EXPECT_EQ(field_number(g.game, CLASS, "DATA", "flags"), 3);
  // The edit of -2.5 belongs to the source's id; the clone still reads 9 from the record.
  EXPECT_EQ(field_number(g.game, CLASS_CLONE, "ATTR", "luck"), 9);
}

TEST_F(RecordPaths, TextsAndFormReferencesOfAWholeSubrecord) {
  struct Case {
    std::string_view tag;
    std::string text;
    FormId ref;
  };
  // A text beginning with "0x" is empty as a text, and any other text is 0 as a form, so no row
  // has both. DNAM's nine digits do not fit 32 bits, while ENAM's leading zeros do not count and
  // leave 2A.
  const Case cases[] = {
      {"MODL", "grass\\a.nif", 0}, {"ONAM", "x", 0},        {"ANAM", "", 0x1234}, {"BNAM", "", 0x1234F},
      {"CNAM", "", 0x1234F},       {"DNAM", "", 0},         {"ENAM", "", 0x2A},   {"FNAM", "", 0},
      {"GNAM", "", 0},             {"HNAM", "", 0},         {"INAM", "", 0},
      {"JNAM", "", 0},             {"KNAM", "", 0},         {"LNAM", "", 5},  // a sign only right after 0x
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_text(g.game, GRASS, c.tag), c.text) << c.tag;
    EXPECT_EQ(field_form_ref(g.game, GRASS, c.tag), c.ref) << c.tag;
  }
  // The key of a whole subrecord ends in the slash, because its path is empty.
  edit(GRASS, "MODL/", ScriptValue::str("grass\\b.nif"));
  edit(GRASS, "ANAM/", ScriptValue::ref(0x99));
  // A number is no reference, so this entry is passed over and BNAM still answers from the record.
  edit(GRASS, "BNAM/", ScriptValue::num(5));
  EXPECT_EQ(field_text(g.game, GRASS, "MODL"), "grass\\b.nif");
  EXPECT_EQ(field_form_ref(g.game, GRASS, "ANAM"), 0x99u);
  EXPECT_EQ(field_form_ref(g.game, GRASS, "BNAM"), 0x1234Fu);
}

TEST_F(RecordPaths, FlagBitsWriteTheWholeWord) {
  // A field the record lacks starts from 0, so bit 31 alone stores 2^31 = 2147483648.
  set_field_flag_bit(g.game, CLASS, "missing", 31, true);
  EXPECT_EQ(stored_number(CLASS, "DATA/missing"), 2147483648.0);
  // The record's 3 without bit 0 is 2: the entry holds the whole new word, not just the changed
  // bit.
  set_field_flag_bit(g.game, CLASS, "flags", 0, false);
  EXPECT_EQ(stored_number(CLASS, "DATA/flags"), 2);
  set_field_flag_bit(g.game, CLASS, "neg", 1, true);  // a negative word counts as 0
  EXPECT_EQ(stored_number(CLASS, "DATA/neg"), 2);
  // 32 is the first bit refused, and the refusal leaves no entry, not even a 0.
  set_field_flag_bit(g.game, CLASS, "other", 32, true);
  EXPECT_EQ(stored(CLASS, "DATA/other"), nullptr);
}

TEST_F(RecordPaths, ClimateTraitsArePackedAsTheRecordKeepsThem) {
  struct Case {
    std::uint64_t index;
    double value;
    std::string_view key;
    double stored;  // NaN: nothing written
  };
  // 365 is 36 tens; 2000 would be 200 and is held to 143; -5 wraps to a huge unsigned number and
  // ends at 143 too. For index 5 the record's 0x3F keeps its low bits under 2 << 6, which gives
  // 0xBF.
  const Case cases[] = {
      {0, 365, "TNAM/sunrise_begin", 36},     {1, 2000, "TNAM/sunrise_end", 143},
      {2, -5, "TNAM/sunset_begin", 143},      {3, NAN, "TNAM/sunset_end", NAN},
      {3, INFINITY, "TNAM/sunset_end", NAN},  {4, 300.7, "TNAM/volatility", 255},
      {4, -3, "TNAM/volatility", 0},          {5, 2, "TNAM/moons_phase_length", 0xBF},
      {7, 1, "TNAM/", NAN},
  };
  for (const Case& c : cases) {
    set_climate_trait(g.game, CLIMATE, c.index, c.value);
    // NaN cannot be compared for equality, so rows that expect no write look for a missing entry
    // instead.
    if (std::isnan(c.stored))
      EXPECT_EQ(stored(CLIMATE, c.key), nullptr) << c.index << " " << c.value;
    else
      EXPECT_EQ(stored_number(CLIMATE, c.key), c.stored) << c.index << " " << c.value;
  }
  // Replaces the 0xBF left by the loop with both high bits on and 5 below them. 70 is held to 63,
  // giving 0xC0 | 0x3F = 0xFF, and the huge negative value is held to 0, leaving 0xC0: the high
  // bits survive both writes.
  edit(CLIMATE, "TNAM/moons_phase_length", ScriptValue::num(0xC5));
  set_climate_trait(g.game, CLIMATE, 6, 70);
  EXPECT_EQ(stored_number(CLIMATE, "TNAM/moons_phase_length"), 0xFF);
  set_climate_trait(g.game, CLIMATE, 6, -1e30);
  EXPECT_EQ(stored_number(CLIMATE, "TNAM/moons_phase_length"), 0xC0);
  // A clone of a climate is written under its own id; a weather takes nothing.
  set_climate_trait(g.game, CLIMATE_CLONE, 4, 9);
  EXPECT_EQ(stored_number(CLIMATE_CLONE, "TNAM/volatility"), 9);
  set_climate_trait(g.game, WEATHER, 4, 9);
  EXPECT_EQ(stored(WEATHER, "TNAM/volatility"), nullptr);
}

}  // namespace
}  // namespace ziz::game
