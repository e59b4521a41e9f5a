/*
 * Tests the reading of trait content, the compiling of operator programs and the comparison of
 * nodes, with input written as menu XML and parsed by the real parser. A host with set values
 * stands behind the entity lookups, and a counting variant shows which names reach it. Compiled
 * steps are printed as short strings, so that a whole program, nested parts included, can be
 * compared in one line.
 */
#include "ziz/ui/node_ops.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/menu_xml.hpp"
#include "ziz/ui/menu_host.hpp"
#include "ziz/ui/programs.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The content of the element <x> that wraps `inner`.
std::vector<XmlNode> content(const std::string& inner) {
  // The wrapper gives the parser a single root element whatever inner holds. Its children are
  // moved out of the local result, and at(0) throws if nothing was parsed.
  ParsedXml p = parse_menu_xml("<x>" + inner + "</x>");
  EXPECT_THAT(p.diagnostics, IsEmpty()) << inner;
  return std::move(p.nodes.at(0).element()->children);
}

// A host that counts the names it is asked for.
struct CountingHost final : GameUiHost {
  std::vector<std::string> asked;
  // Notes the name just as it was passed, then lets the base class answer, so lookups give the
  // same results as with a plain host.
  std::optional<std::string> host_value_exact(std::string_view name) override {
    asked.emplace_back(name);
    return GameUiHost::host_value_exact(name);
  }
};

TEST(ContentValue, PlainContent) {
  struct Case {
    std::string inner;
    TraitValue value;
  };
  CountingHost host;
  host.values["Known"] = " 3.5 ";
  host.values["word"] = " hi ";
  host.values["b"] = "X";
  host.values["blank"] = "";
  // The host has a value for this built-in name on purpose: the cases expect the entity to stay an
  // entity, so the built-in meaning wins over the host's 9.
  host.values["hudmain"] = "9";
  host.values["foo"] = "7";
  // A lone entity and a mixed one are treated differently. On its own, an unknown name stays an
  // entity, lower-cased; next to other text it is written back into the text. The '-' form gives
  // the host's value, or empty text when there is none.
  const std::vector<Case> cases = {
      {" 12 \n", 12.0},
      {"abc", std::string("abc")},
      {" +1e3 ", 1000.0},
      {"&Known;", 3.5},
      {"&KNOWN;", 3.5},
      {" &word; ", std::string("hi")},
      {"&blank;", std::string()},
      {"&Unknown;", Entity{"unknown"}},
      {"&hudmain;", Entity{"hudmain"}},
      {"&HUDMainMenu;", Entity{"hudmainmenu"}},
      {"&-foo;", 7.0},
      {"&-nothing;", std::string()},
      {"10&unknown;", std::string("10&unknown;")},
      {"a&b;c", std::string("aXc")},
      {"&true;x", std::string("&true;x")},
      {"", std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    EXPECT_EQ(content_value(content(c.inner), host), c.value);
  }
}

TEST(ContentValue, BuiltinNamesAreNotAskedOfTheHost) {
  CountingHost host;
  content_value(content("&hudmain;"), host);
  content_value(content("&StatsMenu;"), host);
  EXPECT_THAT(host.asked, IsEmpty());
  // The '-' form skips the built-in check, so this name does reach the host, without its '-'.
  content_value(content("&-hudmain;"), host);
  EXPECT_THAT(host.asked, ElementsAre("hudmain"));
}

// The names the host knew are noted, as read and lower-cased; a name it
// did not know only when the caller asks for every read.
TEST(ContentValue, HostReadsAreNoted) {
  CountingHost host;
  host.values["Known"] = "3";
  host.values["dash"] = "4";
  HostReads reads;
  content_value(content("&Known;"), host, &reads);
  // Only one of these three is added to the reads: the unknown name was not found, "dash" was
  // found and is noted in lower case, and the built-in name is not asked of the host.
  content_value(content("&unknown;&-DASH;&hudmain;"), host, &reads);
  EXPECT_EQ(reads, (HostReads{{"known", true}, {"dash", true}}));
  // The third argument decides whether a miss is noted: true records "missing" with false, while
  // the next call leaves no trace of "other".
  EXPECT_FALSE(host_value(host, "Missing", true, &reads));
  EXPECT_FALSE(host_value(host, "other", false, &reads));
  EXPECT_EQ(reads, (HostReads{{"known", true}, {"dash", true}, {"missing", false}}));
  std::vector<std::string> diagnostics;
  reads.clear();
  // The second name lies two elements deep, which shows that the same reads are handed down into
  // nested programs.
  compile_trait_program(content("<add>&known;</add><copy><mul>&dash;</mul></copy>"), host, diagnostics, &reads);
  EXPECT_EQ(reads, (HostReads{{"known", true}, {"dash", true}}));
}

// Declared ahead because the two functions call each other: a step with a nested operand prints
// its inner steps in parentheses.
std::string describe_steps(const std::vector<TraitStep>& steps);

// Writes the operator's number, then "=" and the operand. Numbers are cut to whole ones and texts
// are quoted. An entity operand or a missing one adds nothing, so those two look the same in the
// output.
std::string describe_step(const TraitStep& s) {
  std::string out = std::to_string(static_cast<int>(s.op));
  if (const auto* v = std::get_if<TraitValue>(&s.operand)) {
    if (const auto* d = std::get_if<double>(v)) out += "=" + std::to_string(static_cast<int>(*d));
    if (const auto* t = std::get_if<std::string>(v)) out += "='" + *t + "'";
  } else if (const auto* src = std::get_if<SourceOperand>(&s.operand)) {
    out += "<src:" + src->trait + ">";
  } else if (const auto* n = std::get_if<NestedOperand>(&s.operand)) {
    out += "(" + describe_steps(n->steps) + ")";
  }
  return out;
}

std::string describe_steps(const std::vector<TraitStep>& steps) {
  std::string out;
  for (const auto& s : steps) out += (out.empty() ? "" : " ") + describe_step(s);
  return out;
}

TEST(CompileTraitProgram, Steps) {
  // The codes are looked up so that the expected strings do not fix their values. The leading copy
  // is the exception: it is written as 0 in the cases.
  const int add = operator_code("add");
  const int mul = operator_code("mul");
  const int neg = operator_code("neg");
  struct Case {
    std::string inner;
    std::string steps;
    std::vector<std::string> diagnostics;
  };
  const std::vector<Case> cases = {
      {"5<add>3</add>", fmt::format("0=5 {}=3", add), {}},
      {"5\n<plus>3</plus>", "0=5", {"line 2: <plus> is no operator; ignored"}},
      {" \n<add>1</add>7", fmt::format("{}=1", add), {}},
      {"<Mult>x</Mult>", fmt::format("{}='x'", mul), {}},
      {"<add src='me()' trait='w'><sub>1</sub></add>", fmt::format("{}<src:w>", add), {}},
      {"<add SRC='me()'/>", fmt::format("{}<src:>", add), {}},
      {"<add trait='w'>2</add>", fmt::format("{}=2", add), {}},
      {"<mul> <add>1</add> <bad/></mul>", fmt::format("{}({}=1)", mul, add),
       {"line 1: <bad> is no operator; ignored"}},
      {"<neg/><neg> </neg>", fmt::format("{} {}", neg, neg), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    GameUiHost host;
    std::vector<std::string> diagnostics;
    const auto steps = compile_trait_program(content(c.inner), host, diagnostics);
    EXPECT_EQ(describe_steps(steps), c.steps);
    EXPECT_EQ(diagnostics, c.diagnostics);
  }
}

TEST(CompileTraitProgram, SourceOperandKeepsTheParsedSource) {
  GameUiHost host;
  std::vector<std::string> diagnostics;
  const auto steps = compile_trait_program(content("<copy src='parent()' trait='x'/>"), host, diagnostics);
  // Stops the test here on a wrong count, since the next line reads the first step.
  ASSERT_EQ(steps.size(), 1u);
  const auto& src = std::get<SourceOperand>(steps[0].operand);
  EXPECT_EQ(src.source, parse_source("parent()"));
  EXPECT_EQ(src.trait, "x");
}

TEST(NodesEqual, Table) {
  struct Case {
    std::string a, b;
    bool ignore_blank;
    bool equal;
  };
  // A template is no tile type, so blanks inside it count even when blanks are ignored; a menu
  // inside a rect still skips them. An entity e and the text "e" are different kinds of node and
  // so differ.
  const std::vector<Case> cases = {
      {"<rect> <text/>\n</rect>", "<rect><text/></rect>", true, true},
      {"<rect> <text/>\n</rect>", "<rect><text/></rect>", false, false},
      {" <a/> ", "<a/>", true, true},
      {"<rect><x> 5</x></rect>", "<rect><x>5</x></rect>", true, false},
      {"<template> <a/></template>", "<template><a/></template>", true, false},
      {"<Rect/>", "<rect/>", true, false},
      {"<a p='1' q='2'/>", "<a q='2' p='1'/>", true, false},
      {"<a p='1'/>", "<a p='1'/>", false, true},
      {"&amp;", "&amp;", false, true},
      {"<x>&e;</x>", "<x>e</x>", true, false},
      {"<a/><b/>", "<a/>", true, false},
      {"<rect><menu> <a/></menu></rect>", "<rect><menu><a/></menu></rect>", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    const ParsedXml a = parse_menu_xml(c.a);
    const ParsedXml b = parse_menu_xml(c.b);
    EXPECT_EQ(nodes_equal(a.nodes, b.nodes, c.ignore_blank), c.equal);
    // Equality must not depend on which side is given first, so each case is also run the other
    // way round.
    EXPECT_EQ(nodes_equal(b.nodes, a.nodes, c.ignore_blank), c.equal);
  }
}

TEST(TileTypes, TemplateIsNone) {
  for (const char* n : {"nif", "RECT", "menu", "text", "image", "radial", "window", "HotRect"})
    EXPECT_TRUE(is_tile_type(n)) << n;
  // "rects" and the empty name show that the whole name must match, not just a beginning of it.
  for (const char* n : {"template", "include", "rects", ""}) EXPECT_FALSE(is_tile_type(n)) << n;
}

}  // namespace
}  // namespace ziz::ui
