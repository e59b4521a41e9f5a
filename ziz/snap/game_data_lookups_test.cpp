/*
 * Checks the game-data lookups against one small hand-built GameData, which each test builds
 * afresh through lookup_data and then only reads. The fixture sets entries that resolve beside
 * near misses: an editor ID without a record type, a script position past the list, a quest naming
 * an unindexed script. The first test goes between names and forms; the second goes from quest to
 * script to variable list, with the run-time names passed in beside the data.
 */
#include "ziz/snap/game_data_lookups.hpp"

#include <gtest/gtest.h>

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using script::VarDecl;
using script::VarType;

GameData lookup_data() {
  GameData g;
  // Keys are stored in lower case because the lookup lowers the name it is given, not the key.
  g.forms_by_editor_id = {{"docmitchell", 0x104C0C}, {"caf\xc3\xa9", 2}, {"orphan", 3}};
  g.record_types = {{0x104C0C, NPC_SIGNATURE}, {2, esm::make_signature("MISC")},
                    {0x20, esm::make_signature("QUST")}, {0x21, esm::make_signature("QUST")}};
  g.editor_ids = {{0x104C0C, "DocMitchell"}};
  CompiledScript quest_script;
  quest_script.header.vars = {VarDecl{1, "count", VarType::Int{}},
                              VarDecl{2, "target", VarType::FloatOrRef{}}};
  g.scripts = {quest_script, CompiledScript{}};
  g.script_index = {{0x900, 0}, {0x901, 1}, {0x902, 2}};  // 0x902 lies past the list
  QuestData with_script;
  with_script.script = 0x900;
  QuestData unindexed;
  unindexed.script = 0x999;
  // Quest 0x21 names a script that script_index lacks, and 0x22 names none; both must come out as
  // absent.
  g.quests = {{0x20, with_script}, {0x21, unindexed}, {0x22, QuestData{}}};
  return g;
}

TEST(GameDataLookups, EditorIdsAndFormIds) {
  const GameData g = lookup_data();
  const FormMatch doc{0x104C0C, NPC_SIGNATURE};
  EXPECT_EQ(lookup_editor_id(g, "DOCMitchell"), doc);
  // Only C, A and F are lowered; the two bytes of the accented letter must pass through unchanged.
  EXPECT_EQ(lookup_editor_id(g, "CAF\xc3\xa9"), (FormMatch{2, esm::make_signature("MISC")}));
  EXPECT_EQ(lookup_editor_id(g, "caf\xc3\x89"), std::nullopt);  // no folding past Z
  EXPECT_EQ(lookup_editor_id(g, "orphan"), std::nullopt);       // no record type
  EXPECT_EQ(lookup_editor_id(g, ""), std::nullopt);
  EXPECT_EQ(editor_id_of(g, 0x104C0C), "DocMitchell");  // stored case
  EXPECT_EQ(editor_id_of(g, 2), std::nullopt);
  // Form 3 has an editor ID but no record type, and 0 is nowhere in the data.
  for (FormId id : {0x104C0Cu, 2u, 3u, 0u}) {
    const auto match = lookup_form_id(g, id);
    EXPECT_EQ(match.has_value(), is_known_form(g, id)) << id;
    if (match) {
      EXPECT_EQ(match->form, id);
    }
  }
}

TEST(GameDataLookups, ScriptVariables) {
  const GameData g = lookup_data();
  // The empty name yields no variable but still uses up its index, so "beta", entry 2, becomes
  // 0x8000 + 2 = 0x8002.
  const AddedVarNames added{{0x900, {"alpha", "", "beta"}}};
  EXPECT_EQ(quest_script_of(g, 0x20), 0x900u);
  EXPECT_EQ(quest_script_of(g, 0x21), std::nullopt);  // script not indexed
  EXPECT_EQ(quest_script_of(g, 0x22), std::nullopt);  // no script
  EXPECT_EQ(script_vars_of(g, added, 0x900),
            (std::vector<VarDecl>{VarDecl{1, "count", VarType::Int{}},
                                  VarDecl{2, "target", VarType::FloatOrRef{}},
                                  VarDecl{0x8000, "alpha", VarType::FloatOrRef{}},
                                  VarDecl{0x8002, "beta", VarType::FloatOrRef{}}}));
  EXPECT_EQ(script_vars_of(g, added, 0x901), std::vector<VarDecl>{});  // present, empty
  EXPECT_EQ(script_vars_of(g, added, 0x902), std::nullopt);            // past the list
  EXPECT_EQ(script_vars_of(g, added, 0x999), std::nullopt);

  // Names past the 32,768 indexes from 0x8000 have no 16-bit index: the
  // last reachable one ends the list.
  AddedVarNames many;
  many[0x901].resize(0x8001);
  many[0x901][0x7FFF] = "last";
  many[0x901][0x8000] = "beyond";
  EXPECT_EQ(script_vars_of(g, many, 0x901), (std::vector<VarDecl>{VarDecl{0xFFFF, "last", VarType::FloatOrRef{}}}));
}

}  // namespace
}  // namespace ziz::snap
