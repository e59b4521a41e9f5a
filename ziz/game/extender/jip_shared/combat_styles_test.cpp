/*
 * Checks reading and writing combat style fields against a small game in which each source of a
 * value answers with different numbers. parts() builds the records from CSTY_FIELDS itself, and
 * the fixture adds a temporary copy for one style and a clone of the other. Tests then lay overlay
 * edits on top and watch which source answers. The setter tests look at combat_style_edits, where
 * the edited record lands, and clear it where an earlier write would blur the result.
 */
#include "ziz/game/extender/jip_shared/combat_styles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// CLONE gets no record of its own; the fixture only names STYLE as its parent, so whatever it
// answers has come through that link.
constexpr FormId STYLE = 0x7400, COPIED = 0x7401, WEAPON = 0x7402, CLONE = 0xFF000400;

// Every field of the record holds its index + 0.25, so that a read names the row it took.
DataParts parts() {
  // The rows are grouped by tag into one JSON object for each subrecord. Row 15, for example, is
  // written as 15.25, and since a quarter is exact in binary the tests can compare doubles with
  // plain equality.
  DataParts p;
  std::map<std::string, std::string> subrecords;
  for (std::size_t i = 0; i < CSTY_FIELDS.size(); ++i) {
    std::string& body = subrecords[std::string(CSTY_FIELDS[i].tag)];
    // The first row of a tag opens the object and later rows add a comma; the closing brace comes
    // only when the list is built, so fields can still be appended until then.
    body += (body.empty() ? "{" : ",") + ("\"" + std::string(CSTY_FIELDS[i].name) + "\":") + std::to_string(i) + ".25";
  }
  // The leading comma relies on the loop having already begun the CSTD body with at least one row.
  subrecords["CSTD"] += ",\"flags\":5";
  std::vector<std::pair<std::string, std::string>> list;
  for (auto& [tag, body] : subrecords) list.emplace_back(tag, body + "}");
  // Both styles get the same record, so a read of COPIED that bypassed its copy would show up as
  // index + 0.25.
  for (FormId id : {STYLE, COPIED}) {
    p.add_record(id, "CSTY", list);
    p.data.combat_styles[id] = snap::CombatStyleData{};
  }
  // The weapon carries a real CSTD dodge_chance, so a 0 read from it must come from the type test
  // and not from missing data.
  p.add_record(WEAPON, "WEAP", {{"CSTD", R"({"dodge_chance":3})"}});
  return p;
}

class CombatStyles : public ::testing::Test {
 protected:
  CombatStyles() : g(parts()) {
    CombatStyleCopy copy;
    // Values from 1000 up cannot be mistaken for the record's, which stay below 64.
    for (std::size_t i = 0; i < copy.fields.size(); ++i) copy.fields[i] = 1000.0 + static_cast<double>(i);
    copy.flags = 0x30;
    g.game.combat_style_copies[COPIED] = copy;
    g.game.instance_parents[CLONE] = STYLE;
  }
  void edit(FormId form, std::string_view key, ScriptValue v) { set_form_field(g.game.field_edits, form, key, v); }
  DataGame g;
};

TEST_F(CombatStyles, EveryIndexReadsItsRowFromTheRecordTheOverlayOrTheCopy) {
  for (std::size_t i = 0; i < CSTY_FIELDS.size(); ++i) {
    SCOPED_TRACE(i);
    const double own = static_cast<double>(i) + 0.25;
    EXPECT_EQ(combat_style_field_by_index(g.game, STYLE, i), own);
    EXPECT_EQ(combat_style_field_by_index(g.game, CLONE, i), own);
    EXPECT_EQ(combat_style_field_by_index(g.game, COPIED, i), 1000.0 + static_cast<double>(i));
    const std::string key = field_key(CSTY_FIELDS[i].tag, CSTY_FIELDS[i].name);
    // The edits are negative, unlike any value in the records or the copy, and differ from each
    // other so that the two styles cannot be confused.
    edit(STYLE, key, ScriptValue::num(-7));
    edit(COPIED, key, ScriptValue::num(-8));
    EXPECT_EQ(combat_style_field_by_index(g.game, STYLE, i), -7);
    EXPECT_EQ(combat_style_field_by_index(g.game, COPIED, i), -8);
    // A text in the overlay hides neither the record nor the copy.
    edit(STYLE, key, ScriptValue::str("x"));
    edit(COPIED, key, ScriptValue::str("x"));
    EXPECT_EQ(combat_style_field_by_index(g.game, STYLE, i), own);
    EXPECT_EQ(combat_style_field_by_index(g.game, COPIED, i), 1000.0 + static_cast<double>(i));
  }
  // Index 64 is one past the last row; index 15 is a valid row, so there only the form's type
  // gives the 0.
  EXPECT_EQ(combat_style_field_by_index(g.game, STYLE, 64), 0);
  EXPECT_EQ(combat_style_field_by_index(g.game, WEAPON, 15), 0);
}

TEST_F(CombatStyles, FlagsWordThroughCopyOverlayAndRecord) {
  EXPECT_EQ(combat_style_flags(g.game, STYLE), 5u);
  EXPECT_EQ(combat_style_flags(g.game, COPIED), 0x30u);
  EXPECT_EQ(combat_style_flags(g.game, WEAPON), 0u);
  // The stored number is cut to an integer and held within 64 bits: 9.9 gives 9, -1 gives 0, 1e30
  // gives all ones, and NaN gives 0.
  const std::pair<double, std::uint64_t> cases[] = {{-1, 0}, {1e30, ~std::uint64_t{0}}, {NAN, 0}, {9.9, 9}};
  for (const auto& [stored, flags] : cases) {
    edit(STYLE, "CSTD/flags", ScriptValue::num(stored));
    edit(COPIED, "CSTD/flags", ScriptValue::num(stored));
    EXPECT_EQ(combat_style_flags(g.game, STYLE), flags) << stored;
    EXPECT_EQ(combat_style_flags(g.game, COPIED), flags) << stored;
  }
}

TEST_F(CombatStyles, FlagBitsChooseTheRecordsFlagFields) {
  using D = snap::CombatStyleData;
  // The letters do not follow the bits: bit 1 is flag_c and bit 2 is flag_b, so the table must not
  // be put in alphabetical order.
  const std::pair<std::uint32_t, bool D::*> cases[] = {
      {0, &D::flag_a}, {1, &D::flag_c}, {2, &D::flag_b}, {4, &D::flag_d},
      {5, &D::flag_e}, {6, &D::flag_f}, {7, &D::flag_g}, {8, &D::flag_h},
  };
  for (const auto& [bit, field] : cases) {
    // Edits build on the stored copy, so without clearing, the flags of earlier bits would still
    // be set and the comparison would fail.
    g.game.combat_style_edits.clear();
    ASSERT_TRUE(set_combat_style_flag(g.game, STYLE, bit, 1));
    D expected;
    expected.*field = true;
    EXPECT_EQ(g.game.combat_style_edits.at(STYLE), expected) << bit;
  }
  // Bits without a field still succeed and store an unchanged copy; 40 also lies beyond the width
  // of a 32-bit word.
  for (std::uint32_t bit : {3u, 9u, 40u}) {
    g.game.combat_style_edits.clear();
    EXPECT_TRUE(set_combat_style_flag(g.game, STYLE, bit, 1));
    EXPECT_EQ(g.game.combat_style_edits.at(STYLE), D{}) << bit;
  }
  EXPECT_FALSE(set_combat_style_flag(g.game, WEAPON, 0, 1));
  // A refused write must not leave an entry behind.
  EXPECT_FALSE(g.game.combat_style_edits.contains(WEAPON));
}

TEST_F(CombatStyles, TraitsGoThroughTheRowSetter) {
  // 5000000000 is above the 32-bit maximum, so the setter stores 4294967295 rather than a wrapped
  // number.
  ASSERT_TRUE(set_combat_style_trait(g.game, STYLE, CSTY_FIELDS[9], 5000000000.0));
  EXPECT_EQ(g.game.combat_style_edits.at(STYLE).weapon_restrictions, 4294967295u);
  ASSERT_TRUE(set_combat_style_trait(g.game, STYLE, CSTY_FIELDS[15], 0.5));
  EXPECT_EQ(g.game.combat_style_edits.at(STYLE).dodge_chance, 0.5f);
  EXPECT_EQ(g.game.combat_style_edits.at(STYLE).weapon_restrictions, 4294967295u);  // the earlier edit stays
  // Row 40 has no record field; the record is stored all the same.
  g.game.combat_style_edits.clear();
  // The write through the clone is stored under the clone's own id, not under its source's.
  EXPECT_TRUE(set_combat_style_trait(g.game, CLONE, CSTY_FIELDS[40], 3));
  EXPECT_EQ(g.game.combat_style_edits.at(CLONE), snap::CombatStyleData{});
  EXPECT_FALSE(set_combat_style_trait(g.game, WEAPON, CSTY_FIELDS[15], 1));
}

}  // namespace
}  // namespace ziz::game
