/*
 * Checks three lookups against small hand-made data: an animation group name to its code, a
 * section and key to a setting's text, and a list of form ids to a script array. The name and
 * array tests each build a game from the shared fixture. The name test then edits the fixture's
 * script library after the game exists, so it relies on the lookup reading the live library at
 * each call.
 */
#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/data/anim_groups.hpp"
#include "ziz/game/extender/form_arrays.hpp"
#include "ziz/game/formats/tweaks_ini.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using script::ScriptValue;

TEST(AnimGroupLookup, NamesMatchWithoutAsciiCaseOnly) {
  auto cooked = testing::convert_cooked_game();
  Game game = cooked->new_game();
  cooked->data.script_library.script_var_names["anim_group"].insert_or_assign(12, "\xC3\x84rger");  // "Ärger"
  EXPECT_EQ(anim_group_lookup(game, "open"), std::optional<std::uint16_t>(ANIM_OPEN));
  EXPECT_EQ(anim_group_lookup(game, "IDLE"), std::optional<std::uint16_t>(ANIM_IDLE));
  // Only the ASCII letters differ in case here; the two bytes of the umlaut are the same as in the
  // stored name.
  EXPECT_EQ(anim_group_lookup(game, "\xC3\x84RGER"), std::optional<std::uint16_t>(12));
  EXPECT_FALSE(anim_group_lookup(game, "\xC3\xA4rger"));  // "ärger": not an ASCII difference
  EXPECT_FALSE(anim_group_lookup(game, "Ope"));

  // Of two names equal but for case, the first in byte order.
  cooked->data.script_library.script_var_names["anim_group"].insert_or_assign(2, "OPEN");
  // Capital letters sort before small ones in byte order, so OPEN wins and its code 2 hides
  // ANIM_OPEN.
  EXPECT_EQ(anim_group_lookup(game, "open"), std::optional<std::uint16_t>(2));

  cooked->data.script_library.script_var_names.erase("anim_group");
  EXPECT_FALSE(anim_group_lookup(game, "Open"));
}

TEST(TweaksIniValue, SectionAndKeyAreTrimmedAndLowerCased) {
  TweaksIni ini;
  ini.insert_or_assign({"tweaks", "bcritchanceignoresfirerate"}, "1");
  ini.insert_or_assign({"other", "only"}, "2");
  const std::string* v = tweaks_ini_value(ini, "Tweaks", "bCritChanceIgnoresFireRate");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, "1");
  // Compares pointers: the padded spelling must reach the same stored string, not an equal copy.
  EXPECT_EQ(tweaks_ini_value(ini, " Tweaks\t", "  bCritChanceIgnoresFireRate "), v);
  // The key exists, but under another section.
  EXPECT_EQ(tweaks_ini_value(ini, "Tweaks", "only"), nullptr);
}

TEST(ArrayFromForms, EveryCallGivesANewListOfReferences) {
  auto cooked = testing::convert_cooked_game();
  Game game = cooked->new_game();
  const ScriptValue empty = array_from_forms(game, {});
  const ScriptValue a = array_from_forms(game, {0x14, 0x0});
  const ScriptValue b = array_from_forms(game, {0x14, 0x0});
  const auto* empty_id = std::get_if<ScriptValue::Array>(&empty.v);
  const auto* a_id = std::get_if<ScriptValue::Array>(&a.v);
  const auto* b_id = std::get_if<ScriptValue::Array>(&b.v);
  ASSERT_TRUE(empty_id && a_id && b_id);
  EXPECT_NE(empty_id->id, 0u);
  EXPECT_NE(a_id->id, b_id->id);
  ASSERT_NE(script::array_get(game.arrays, empty_id->id), nullptr);
  EXPECT_TRUE(script::array_get(game.arrays, empty_id->id)->entries.empty());
  const script::ArrayEntry* list = script::array_get(game.arrays, a_id->id);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, script::ArrayKind::List);
  // Keys are the positions as doubles, and form 0 keeps its place as a reference to 0.
  EXPECT_EQ(list->entries, (std::vector<script::ArrayElement>{{0.0, ScriptValue::ref(0x14)}, {1.0, ScriptValue::ref(0)}}));
}

}  // namespace
}  // namespace ziz::game
