/*
 * Runs the faction reaction commands by name against a small game whose data holds a single
 * relation, KINGS toward KHANS at 35. The steps share one game and run in order, so each read
 * depends on the shifts before it. Answers, error texts and the final shape of the stored
 * reactions are all compared.
 */
#include "ziz/game/extender/faction_reaction_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// NOT_FACTION gets no FACT type in parts(), so a reference to it is refused as a faction.
constexpr FormId KINGS = 0x9200, KHANS = 0x9201, NOT_FACTION = 0x600;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult err(std::string s) { return CommandResult{CommandResult::Failed{std::move(s)}}; }

struct FactionGame : ::testing::Test {
  static testing::DataParts parts() {
    testing::DataParts p;
    p.set_type(KINGS, "FACT");
    p.set_type(KHANS, "FACT");
    // The relation is entered one way only, which is why reading KHANS toward KINGS gives 0.
    p.data.faction_relations.insert_or_assign(KINGS, std::vector<snap::Relation>{{KHANS, 35}});
    return p;
  }
  testing::DataGame g{parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
};

TEST_F(FactionGame, ReactionsAreReadAndShiftedOneWay) {
  const ScriptValue a = ScriptValue::ref(KINGS), b = ScriptValue::ref(KHANS);
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  const CommandResult two_factions = err("ModFactionReaction requires two faction forms");
  const CommandResult bad_delta = err("ModFactionReaction requires a finite delta representable in i64 storage");
  // Adding 2.9 and then -0.4 takes 45 to 47, since fractions are cut off. 9.3e18 lies above 2^63,
  // about 9.22e18, and fails as a delta; 9.2e18 fits once, but adding it again overflows the sum.
  // The last read shows that the failed step changed nothing, though doubles of that size are 1024
  // apart, so the 47 is lost to rounding on both sides of the comparison. A non-faction paired
  // with an infinite delta gets the faction error because that check runs first.
  const Step steps[] = {
      {"getfactionreaction", {a, b}, num(35)},
      {"getfactionreaction", {b, a}, num(0)},
      {"getfactionreaction", {ScriptValue::num(KINGS), b}, num(0)},  // numbers name no faction
      {"getfactionreaction", {}, num(0)},
      {"modfactionreaction", {a, b, ScriptValue::num(10)}, num(0)},
      {"getfactionreaction", {a, b}, num(45)},
      {"getfactionreaction", {b, a}, num(0)},
      {"modfactionreaction", {a, b, ScriptValue::num(2.9)}, num(0)},
      {"modfactionreaction", {a, b, ScriptValue::num(-0.4)}, num(0)},
      {"getfactionreaction", {a, b}, num(47)},
      {"modfactionreaction", {a, b, ScriptValue::num(INFINITY)}, bad_delta},
      {"modfactionreaction", {a, b, ScriptValue::num(NAN)}, bad_delta},
      {"modfactionreaction", {a, b, ScriptValue::str("3")}, bad_delta},
      {"modfactionreaction", {a, b}, bad_delta},
      {"modfactionreaction", {a, b, ScriptValue::num(9.3e18)}, bad_delta},
      {"modfactionreaction", {a, ScriptValue::ref(NOT_FACTION), ScriptValue::num(INFINITY)}, two_factions},
      {"modfactionreaction", {a}, two_factions},
      {"modfactionreaction", {a, b, ScriptValue::num(9.2e18)}, num(0)},
      {"modfactionreaction", {a, b, ScriptValue::num(9.2e18)},
       err("ModFactionReaction exceeds the existing integer storage range")},
      {"getfactionreaction", {a, b}, num(9.2e18 + 47)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // Repeated shifts reuse one entry under KINGS, and reading from KHANS leaves no entry behind.
  EXPECT_EQ(g.game.forms.faction_reactions.at(KINGS).size(), 1u);
  EXPECT_FALSE(g.game.forms.faction_reactions.contains(KHANS));
}

}  // namespace
}  // namespace ziz::game
