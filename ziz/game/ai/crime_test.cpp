/*
 * Feeds small hand-built scripts to scripted_enemy_factions and checks which factions it reads
 * from calls of SetPCEnemyOfFaction. The helpers wrap such a call as a statement, a condition
 * token or an expression, and factions_of installs the statements as the only script body in a
 * fresh game. The answers fall into three kinds: a set of factions, an empty set when there is no
 * call, and nullopt when a faction or the command itself cannot be determined.
 */
#include "ziz/game/ai/crime.hpp"

#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::Stmt;
using script::Token;
using script::XExpr;

constexpr FormId GANG = 0x3300, TOWN = 0x3301;
// Slots count from 1 in the reference list that factions_of installs, so slot 1 gives GANG and
// slot 2 gives TOWN.
constexpr std::uint16_t GANG_SLOT = 1, TOWN_SLOT = 2;

// The lookup is dereferenced unchecked, so the opcode table must know this name.
std::uint16_t enemy_opcode() { return static_cast<std::uint16_t>(*opcode_by_name("SetPCEnemyOfFaction")); }

script::Call enemy_call(script::Arg faction) {
  script::Call c;
  c.opcode = enemy_opcode();
  c.has_params = true;
  c.args = {std::move(faction)};
  return c;
}
script::Call enemy_call(std::uint16_t slot) { return enemy_call(script::Arg{script::Arg::Ref{slot}}); }

// Serves both as the target of set statements and, in the variable cases, as a faction argument
// that the script text alone does not settle.
const script::VarRef LOCAL{std::nullopt, script::VarSlot::Local{1, script::VarLetter::Short}};

Token call_token(std::uint16_t slot) { return Token{Token::Call{enemy_call(slot)}}; }

// The arm's body stays empty, so a faction found in such a statement can only come from the
// condition.
Stmt if_on(std::vector<Token> cond) {
  Stmt::If s;
  s.arms.push_back(script::Arm{std::move(cond), {}});
  return Stmt{std::move(s)};
}

// The factions one script's statements give, with GANG and TOWN in the
// script's reference list.
std::optional<std::set<FormId>> factions_of(std::vector<Stmt> top, bool command_known = true) {
  testing::RulesGame g = testing::rules_game({.data = [&](snap::GameData& d) {
    // Emptying the other bodies first keeps calls in the sample scripts out of the result.
    for (snap::CompiledScript& s : d.scripts) s.body = {};
    d.scripts.at(0).header.refs = {script::RefSlot::Form{GANG}, script::RefSlot::Form{TOWN}};
    d.scripts.at(0).body.blocks = {script::ScriptBlock{0, std::nullopt, top}};
    if (command_known) {
      // The library is keyed by the lower-case name, while the calls are written in mixed case.
      d.script_library.opcodes_by_name.insert_or_assign("setpcenemyoffaction", enemy_opcode());
    } else {
      d.script_library.opcodes_by_name.erase("setpcenemyoffaction");
    }
  }});
  return scripted_enemy_factions(*g);
}

TEST(ScriptedEnemyFactions, EveryPlaceACallCanStand) {
  // This call names its function by text and passes the faction as an expression, so it exercises
  // a different path from the calls that carry an opcode.
  XExpr::Call named;
  named.call.func = script::FuncId{script::FuncId::Name{"SetPCEnemyOfFaction"}};
  named.call.args = {XExpr{XExpr::Ref{TOWN_SLOT}}};
  const XExpr extended{std::move(named)};

  struct Case {
    const char* name;
    std::vector<Stmt> top;
    std::optional<std::set<FormId>> want;
  };
  const Case cases[] = {
      {"a call statement", {Stmt{Stmt::Call{enemy_call(GANG_SLOT)}}}, std::set<FormId>{GANG}},
      {"an if condition", {if_on({call_token(TOWN_SLOT)})}, std::set<FormId>{TOWN}},
      {"an extended call in an if condition", {if_on({Token{Token::X{extended}}})}, std::set<FormId>{TOWN}},
      {"a set expression", {Stmt{Stmt::Set{LOCAL, {call_token(GANG_SLOT)}}}}, std::set<FormId>{GANG}},
      {"both, and a nested body",
       {if_on({call_token(GANG_SLOT)}), Stmt{Stmt::Set{LOCAL, {call_token(TOWN_SLOT)}}}},
       std::set<FormId>{GANG, TOWN}},
      {"a variable in an if condition",
       {if_on({Token{Token::Call{enemy_call(script::Arg{script::Arg::Var{LOCAL}})}}})},
       std::nullopt},
      {"a variable in a set expression",
       {Stmt{Stmt::Set{LOCAL, {Token{Token::Call{enemy_call(script::Arg{script::Arg::Var{LOCAL}})}}}}}},
       std::nullopt},
      {"no call", {if_on({Token{Token::Num{1, "1"}}})}, std::set<FormId>{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(factions_of(c.top), c.want);
  }
  // The same statement gives {GANG} in the first case; with the name gone from the library the
  // answer is nullopt, not an empty set.
  EXPECT_EQ(factions_of({Stmt{Stmt::Call{enemy_call(GANG_SLOT)}}}, false), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
