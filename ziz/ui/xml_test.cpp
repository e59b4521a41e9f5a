/*
 * Runs small menu texts through parse_menu_xml and compares both the tree and the exact list of
 * diagnostics. Most tests are tables fed to one checker, which compares the tree as a line of
 * text; the others look at nodes directly where a count, a line number or a NUL matters. The
 * tables are grouped by the kind of repair, so a changed rule shows up as the named cases that
 * rest on it.
 */
#include "ziz/ui/xml.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/menu_xml.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ziz::testing::describe;

// In nodes, text stands in quotes, entities as &name;, attributes in brackets and children in
// parentheses, with a space between siblings.
struct Case {
  const char* what;
  std::string input;
  std::string nodes;
  std::vector<std::string> diagnostics;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Adds the case's name to a failure, since all rows fail at the same source lines.
    SCOPED_TRACE(c.what);
    const ParsedXml got = parse_menu_xml(c.input);
    EXPECT_EQ(describe(got.nodes), c.nodes);
    // The order counts too: diagnostics are compared as a sequence, not as a set.
    EXPECT_EQ(got.diagnostics, c.diagnostics);
  }
}

// Each reference ends in one of three ways: decoded into the text, kept as an entity node, or left
// as literal characters. "&#+65;" decodes because a plus sign is accepted before the digits,
// whereas "&#x110000;" is past the last code point and stays an entity.
TEST(MenuXml, TextsAndReferences) {
  check({
      {"empty", "", "", {}},
      {"lone ampersand", "fish & chips", "\"fish & chips\"", {}},
      {"predefined and numeric", "&lt;&#65;&#x42;&hudalt;", "\"<AB\" &hudalt;", {}},
      {"entity splits text", "x&foo;y", "\"x\" &foo; \"y\"", {}},
      {"case matters for the five", "&AMP;&Lt;", "&AMP; &Lt;", {}},
      {"numeric forms",
       "&#+65;&#X4a;&#x+4B;&#x110000;&#xD800;&#4294967296;&#;&#x;&#6.5;",
       "\"AJK\" &#x110000; &#xD800; &#4294967296; &#; &#x; &#6.5;",
       {}},
      {"name without semicolon is literal", "&amp &lt", "\"&amp &lt\"", {}},
      {"less-than before space or digit", "1 < 2 <3", "\"1 < 2 <3\"", {}},
      {"comment and CDATA merge", "a<!-- c -->b<![CDATA[<&amp;>]]>", "\"ab<&amp;>\"", {}},
      {"declarations", "<?xml version=\"1.0\"?><!DOCTYPE menu>", "", {}},
      {"CDATA open", "<![CDATA[a\nb", "\"a\nb\"", {"line 1: CDATA not closed"}},
      {"comment open", "x\n<!-- a <b>", "\"x\n\"", {"line 2: comment not closed"}},
      {"trailing less-than", "a<", "\"a<\"", {}},
  });
}

TEST(MenuXml, NulCharacterReference) {
  const ParsedXml got = parse_menu_xml("a&#0;b");
  ASSERT_EQ(got.nodes.size(), 1u);
  // The length is given because a string built from the literal alone would stop at the NUL after
  // "a".
  EXPECT_EQ(got.nodes[0].text()->text, std::string("a\0b", 3));
}

// A missing quote swallows everything up to the end of the text, yet the element is kept with that
// value and reported once. Line numbers come from line feeds alone, so "\r\r\n" moves on by one
// line.
TEST(MenuXml, Tags) {
  check({
      {"attributes", "<a x=1 y=\"2\" z>", "a[x=1,y=2,z=]",
       {"line 1: attribute x not quoted", "line 1: <a> not closed at the end of the file"}},
      {"open apostrophe swallows the rest", "<a x='oops>\n<b>", "a[x=oops>\n<b>]",
       {"line 1: tag not closed at the end of the file"}},
      {"stray quote after unquoted value", "<a x=5\"/>", "a[x=5]", {"line 1: attribute x not quoted"}},
      {"stray characters", "<a = \"b\" / c></a>", "a[b=,c=]", {}},
      {"values are literal", "<a v=\"&amp;\"/>", "a[v=&amp;]", {}},
      {"duplicates kept", "<a k='1' k='2'/>", "a[k=1,k=2]", {}},
      {"name characters", "<a-b.c:d_1+ 1x=\"2\"/><_z/>", "a-b.c:d_1+[1x=2] _z", {}},
      {"non-ASCII ends a name", "<a\u00e9\u00a0x=\"1\"></a>", "a[x=1]", {}},
      {"cut short by own closing tag", "<a</a>", "a", {"line 1: tag cut short by the next one"}},
      {"cut short by another closing tag", "<a</c>", "a",
       {"line 1: tag cut short by the next one", "line 1: </c> closes nothing open; dropped"}},
      {"closing tag at top level", "</b>", "", {"line 1: </b> closes nothing open; dropped"}},
      {"empty closing name closes the top", "<rect><a></>", "rect(a)",
       {"line 1: <a> (line 1) closed by </>", "line 1: <rect> not closed at the end of the file"}},
      {"diagnostics use the line of the '<'", "\n<a\nx=1\n", "\"\n\" a[x=1]",
       {"line 2: attribute x not quoted", "line 2: tag not closed at the end of the file"}},
      {"carriage returns are no line breaks", "\r\r\n<a>", "\"\r\r\n\" a",
       {"line 2: <a> not closed at the end of the file"}},
  });
}

// Trailing elements leave an unclosed trait element only when it has real content before them and
// the closing tag belongs to a tile. In the operator case the backward scan meets add at once, so
// the run is empty and y stays inside x. For "</hotrect>" the innermost rect already matches,
// which leaves the outer hotrect open until the end.
TEST(MenuXml, ClosingRepairs) {
  check({
      {"forgotten close inside a tile", "<rect><x>5</rect>", "rect(x(\"5\"))",
       {"line 1: <x> (line 1) closed by </rect>"}},
      {"trailing elements hoisted", "<rect><x>5<y>6</y></rect>", "rect(x(\"5\") y(\"6\"))",
       {"line 1: <x> (line 1) closed by </rect>"}},
      {"container keeps its children", "<rect><x>\n <y>6</y> </rect>", "rect(x(\"\n \" y(\"6\") \" \"))",
       {"line 2: <x> (line 1) closed by </rect>"}},
      {"operator ends the trailing run", "<rect><x>5<y/><add>1</add></rect>",
       "rect(x(\"5\" y add(\"1\")))", {"line 1: <x> (line 1) closed by </rect>"}},
      {"no hoisting below a non-tile", "<foo><x>5<y/></foo>", "foo(x(\"5\" y))",
       {"line 1: <x> (line 1) closed by </foo>"}},
      {"tile above target is not split", "<rect><image>5<y/></rect>", "rect(image(\"5\" y))",
       {"line 1: <image> (line 1) closed by </rect>"}},
      {"rect and hotrect", "<hotrect>\n<rect></hotrect>", "hotrect(\"\n\" rect)",
       {"line 2: <rect> (line 2) closed by </hotrect>",
        "line 1: <hotrect> not closed at the end of the file"}},
      {"unknown closing name closes the top", "<a><c></b>", "a(c)",
       {"line 1: <c> (line 1) closed by </b>", "line 1: <a> not closed at the end of the file"}},
      {"closing case ignored", "<Rect></RECT>", "Rect", {}},
      {"end of text splits non-tiles", "<x>5<y/>", "x(\"5\") y",
       {"line 1: <x> not closed at the end of the file"}},
      {"end of text keeps tiles whole", "<rect>5<y/>", "rect(\"5\" y)",
       {"line 1: <rect> not closed at the end of the file"}},
      {"end of text keeps includes whole", "<include>5<y/>", "include(\"5\" y)",
       {"line 1: <include> not closed at the end of the file"}},
  });
}

// A repeated opening tag acts as a closing tag only if it has no attributes, the open element has
// content, and nothing but operators lies between the two. Where a condition fails, the tag nests
// first and may still end up a sibling through hoisting: in "<foo><x>5<x>" the second x is stored
// in the first, then moved out to foo when the text ends.
TEST(MenuXml, ReopenedTraitElements) {
  check({
      {"second opening tag closes the first", "<rect><x>5<x>7</rect>", "rect(x(\"5\") \"7\")",
       {"line 1: <x> closes open <x> (line 1); missing '/'"}},
      {"blank first element nests", "<rect><x> <x>7</rect>", "rect(x(\" \" x(\"7\")))",
       {"line 1: <x> (line 1) closed by </rect>", "line 1: <x> (line 1) closed by </rect>"}},
      {"at top level", "<x>5\n<X>6", "x(\"5\n\") \"6\"",
       {"line 2: <X> closes open <x> (line 1); missing '/'"}},
      {"past open operators", "<rect><x>5<add>1\n<x></rect>", "rect(x(\"5\" add(\"1\n\")))",
       {"line 2: <add> (line 1) closed by <x>", "line 2: <x> closes open <x> (line 1); missing '/'"}},
      {"entity counts as content", "<rect><x>&a;<x></rect>", "rect(x(&a;))",
       {"line 1: <x> closes open <x> (line 1); missing '/'"}},
      {"parent not a tile", "<foo><x>5<x>", "foo(x(\"5\") x)",
       {"line 1: <x> not closed at the end of the file", "line 1: <x> not closed at the end of the file",
        "line 1: <foo> not closed at the end of the file"}},
      {"attributes keep it a new element", "<rect><x>5<x a='1'></rect>", "rect(x(\"5\") x[a=1])",
       {"line 1: <x> (line 1) closed by </rect>", "line 1: <x> (line 1) closed by </rect>"}},
      {"operators never reopen", "<rect><add>5<add></rect>", "rect(add(\"5\" add))",
       {"line 1: <add> (line 1) closed by </rect>", "line 1: <add> (line 1) closed by </rect>"}},
      {"other element in between stops the search", "<rect><x>5<y>1<x></rect>",
       "rect(x(\"5\") y(\"1\") x)",
       {"line 1: <x> (line 1) closed by </rect>", "line 1: <y> (line 1) closed by </rect>",
        "line 1: <x> (line 1) closed by </rect>"}},
  });
}

TEST(MenuXml, NestingLimit) {
  // Placed at full depth. The outer rect is refused and starts the skip count at 1, the inner one
  // raises it to 2, and their closing tags bring it back to 0. The image, the texts and the CDATA
  // must leave no node, though the unquoted attribute is still reported.
  const std::string inside = "<rect><image x=1/>hi<![CDATA[c]]><rect></rect><text/></rect>";
  std::string xml;
  for (std::size_t i = 0; i < MAX_XML_NESTING; ++i) xml += "<rect>";
  xml += inside;
  for (std::size_t i = 0; i < MAX_XML_NESTING; ++i) xml += "</rect>";
  // Shows that the count came out even. If one closing tag too many were used up by the skipped
  // part, a rect would stay open and take this element as its child instead of leaving it at the
  // top level.
  xml += "<text/>";
  const ParsedXml got = parse_menu_xml(xml);
  EXPECT_THAT(got.diagnostics,
              ElementsAre("line 1: <rect> is nested more than 256 deep; left out with what is in it",
                          "line 1: attribute x not quoted"));
  ASSERT_EQ(got.nodes.size(), 2u);
  EXPECT_EQ(describe(got.nodes[1]), "text");
  // Walks down the chain of single children. The innermost rect has to be empty, since everything
  // written in it was left out.
  std::size_t depth = 0;
  const XmlElement* e = got.nodes[0].element();
  while (e != nullptr) {
    ++depth;
    if (e->children.empty()) break;
    ASSERT_EQ(e->children.size(), 1u);
    e = e->children[0].element();
  }
  EXPECT_EQ(depth, MAX_XML_NESTING);
}

// One diagnostic covers everything past the limit, because deeper opening tags only raise the skip
// count. The limit also bounds the recursion when the tree is destroyed, as elements own their
// children by value.
TEST(MenuXml, DeepHostileInputStaysBounded) {
  const ParsedXml got = parse_menu_xml(ziz::testing::nested_menu_xml(100000, "x"));
  EXPECT_EQ(got.diagnostics.size(), 1u);
  ASSERT_EQ(got.nodes.size(), 1u);
}

TEST(MenuXml, ElementLines) {
  const ParsedXml got = parse_menu_xml("<menu>\n  <rect>\n\n<text/></rect></menu>");
  EXPECT_THAT(got.diagnostics, IsEmpty());
  const XmlElement& menu = *got.nodes[0].element();
  // Index 1, because the line break and indentation before the element form a text node at index
  // 0.
  const XmlElement& rect = *menu.children[1].element();
  EXPECT_EQ(menu.line, 1u);
  EXPECT_EQ(rect.line, 2u);
  EXPECT_EQ(rect.children[1].element()->line, 4u);
}

}  // namespace
}  // namespace ziz::ui
