#include "ziz/ui/build.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/menu_host.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

XmlNode element(std::string name, std::vector<XmlAttribute> attrs, std::vector<XmlNode> children = {},
                std::uint32_t line = 1) {
  return XmlNode{XmlElement{std::move(name), std::move(attrs), std::move(children), line}};
}
XmlNode text(std::string t) { return XmlNode{TextNode{std::move(t)}}; }

struct BuildFixture : ::testing::Test {
  Ui ui;
  testing::MenuHost host;
  TileId screen() { return *ui.screen_tile; }
  void build(std::vector<XmlNode> nodes) { build_elements(ui, host, screen(), nodes, 0); }
};

TEST_F(BuildFixture, TilesTraitsAndProgramsFromNodes) {
  const std::vector<XmlNode> nodes{
      text("\n"),
      element("Rect", {{"NAME", "box"}, {"name", "second"}},
              {element("width", {}, {text(" 12 ")}),
               element("empty", {}),
               element("sum", {}, {text("5"), element("add", {}, {text("3")}),
                                   element("plus", {}, {text("1")}, 7)}),
               element("Text", {})})};
  build(nodes);
  const TileId box = *find_tile(ui, "screen()/box");
  const Tile& t = tile_or_empty(ui, box);
  EXPECT_EQ(t.tag, "rect");
  ASSERT_EQ(t.children.size(), 1u);
  EXPECT_EQ(tile_or_empty(ui, t.children[0]).name, "");
  EXPECT_EQ(std::get<double>(t.traits[0].value), 12.0);
  EXPECT_EQ(std::get<std::string>(t.traits[1].value), "");  // an empty element is an empty text
  const Trait& sum = t.traits[2];
  ASSERT_TRUE(sum.program);
  EXPECT_EQ(sum.program->size(), 2u);
  EXPECT_EQ(std::get<double>(sum.value), 0.0);  // until the update runs
  EXPECT_EQ(sum.written_at, 0u);
  EXPECT_EQ(t.program_traits, std::vector<std::uint32_t>{2});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "<sum>: line 7: <plus> is no operator; ignored");
  update_tiles(ui);
  EXPECT_EQ(trait_number(ui, box, "sum"), 8.0);
}

TEST_F(BuildFixture, RebuildingATrait) {
  build({element("src", {}, {text("1")})});
  build({element("reader", {}, {element("copy", {{"src", "me()"}, {"trait", "src"}})})});
  update_tiles(ui);
  ASSERT_EQ(trait_number(ui, screen(), "reader"), 1.0);
  ui.dirty_queue.clear();
  const std::uint64_t changed = tile_or_empty(ui, screen()).traits[0].changed_at;

  build({element("SRC", {}, {text("1")})});
  const Trait& same = tile_or_empty(ui, screen()).traits[0];
  EXPECT_EQ(same.name, "SRC");
  EXPECT_EQ(same.written_at, 0u);
  EXPECT_EQ(same.changed_at, changed);
  EXPECT_TRUE(ui.dirty_queue.empty());  // the same value queues nobody

  build({element("src", {}, {text("2")})});
  EXPECT_EQ(ui.dirty_queue, (std::vector<SlotTrait>{{screen().slot, 1}}));
  update_tiles(ui);
  EXPECT_EQ(trait_number(ui, screen(), "reader"), 2.0);

  // A plain trait turned into a program, and back.
  build({element("src", {}, {element("add", {}, {text("5")})})});
  EXPECT_EQ(tile_or_empty(ui, screen()).program_traits, (std::vector<std::uint32_t>{0, 1}));
  update_tiles(ui);
  EXPECT_EQ(trait_number(ui, screen(), "reader"), 5.0);
  build({element("src", {}, {text("3")})});
  EXPECT_EQ(tile_or_empty(ui, screen()).program_traits, (std::vector<std::uint32_t>{1}));
  update_tiles(ui);
  EXPECT_EQ(trait_number(ui, screen(), "reader"), 3.0);
}

TEST_F(BuildFixture, IncludesNestAtMostSixteenLevels) {
  // Each level adds a tile and includes itself inside it.
  host.add_file("menus\\prefabs\\self.xml", "<rect name=\"lvl\"><include src=\"self.xml\"/></rect>");
  build({element("include", {{"src", "self.xml"}})});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "include self.xml: nested too deep; left out");
  int depth = 0;
  for (auto t = find_tile_from(ui, screen(), "lvl"); t; t = find_tile_from(ui, *t, "lvl")) ++depth;
  EXPECT_EQ(depth, 16);
}

// A prefab that includes itself three times would be read 3^16 times; one
// build follows a bounded number of includes and says where it stopped.
TEST_F(BuildFixture, IncludesThatFanOutStopAtTheBuildsBudget) {
  host.add_file("menus\\prefabs\\fan.xml",
                "<rect name=\"r\"><include src=\"fan.xml\"/><include src=\"fan.xml\"/>"
                "<include src=\"fan.xml\"/></rect>");
  const auto started = ziz::testing::process_cpu_time();
  build({element("include", {{"src", "fan.xml"}}), element("after", {}, {text("1")})});
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(10));
  EXPECT_EQ(ui.tiles.size(), 3 + MAX_INCLUDES_PER_BUILD);  // one rect per include followed
  const auto left_out = std::count(ui.messages.begin(), ui.messages.end(), "include fan.xml: too many includes; left out");
  EXPECT_GT(left_out, 0);
  EXPECT_EQ(left_out, static_cast<std::ptrdiff_t>(ui.messages.size()) -
                          std::count(ui.messages.begin(), ui.messages.end(), "include fan.xml: nested too deep; left out"));
  EXPECT_EQ(trait_number(ui, screen(), "after"), 1.0);  // the rest of the build goes on

  // A template's content counts its includes the same way.
  ui.messages.clear();
  build({element("template", {{"name", "t"}}, {element("include", {{"src", "fan.xml"}})})});
  EXPECT_GT(std::count(ui.messages.begin(), ui.messages.end(), "include fan.xml: too many includes; left out"), 0);
}

// The text read through includes is bounded too: a large prefab reaches the
// byte budget long before the count; what fits is still built.
TEST_F(BuildFixture, IncludedTextIsBoundedPerBuild) {
  host.add_file("menus\\prefabs\\big.xml",
                "<rect name=\"big\"/>" + std::string(MAX_INCLUDED_BYTES_PER_BUILD / 2, ' '));
  host.add_file("menus\\prefabs\\small.xml", "<rect name=\"small\"/>");
  build({element("include", {{"src", "big.xml"}}), element("include", {{"src", "big.xml"}}),
         element("include", {{"src", "small.xml"}})});
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"include big.xml: too many includes; left out",
                                                   "include small.xml: too many includes; left out"}));
  ASSERT_EQ(tile_or_empty(ui, screen()).children.size(), 1u);
  EXPECT_TRUE(find_tile_from(ui, screen(), "big"));
}

TEST_F(BuildFixture, MissingIncludesAndParseDiagnosticsBecomeMessages) {
  host.add_file("menus\\prefabs\\broken.xml", "<rect name=\"b\">");
  build({element("include", {{"src", " sub/../none.xml"}}),
         element("include", {{"SRC", "broken.xml"}})});
  EXPECT_EQ(ui.messages, (std::vector<std::string>{
                             "include  sub/../none.xml: not found",
                             "menus\\prefabs\\broken.xml: line 1: <rect> not closed at the end of the file",
                         }));
  EXPECT_TRUE(find_tile(ui, "screen()/b"));
}

TEST_F(BuildFixture, TemplatesAreStoredOncePerContent) {
  host.add_file("menus\\prefabs\\row.xml", "<text name=\"cell\"/>");
  auto tpl = [](std::string blank, std::string name) {
    return element("template", {{"name", "Row"}},
                   {text(blank), element("rect", {{"name", name}}, {text(blank)}),
                    element("include", {{"src", "row.xml"}})});
  };
  build({tpl(" ", "r"), tpl("\n\t", "r"), tpl(" ", "other")});
  const Tile& s = tile_or_empty(ui, screen());
  ASSERT_EQ(s.templates.size(), 2u);
  // Includes are expanded when the template is stored.
  const auto& elems = s.templates[0].elements;
  ASSERT_EQ(elems.size(), 3u);
  EXPECT_EQ(elems[2].element()->name, "text");
  EXPECT_TRUE(s.children.empty());  // a template makes no tile until it is used
  auto made = add_from_template(ui, host, screen(), "ROW", std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_EQ(tile_or_empty(ui, *made).name, "r");
}

// A menu may inject a template of one name again and again with new content:
// each is kept, and telling a new one from those kept must not read them all.
TEST_F(BuildFixture, TemplatesKeptByTheThousandStayCheapToAdd) {
  auto tpl = [](int i) {
    return element("template", {{"name", "Row"}},
                   {element("rect", {{"name", "a"}}), element("rect", {{"name", "b"}}),
                    element("rect", {{"name", fmt::format("{}", i)}})});
  };
  const auto started = ziz::testing::process_cpu_time();
  for (int i = 0; i < 6000; ++i) build({tpl(i)});
  build({tpl(17)});  // a copy of one kept
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(4));
  const Tile& s = tile_or_empty(ui, screen());
  ASSERT_EQ(s.templates.size(), 6000u);
  EXPECT_EQ(s.templates[17].elements[2].element()->attributes[0].value, "17");
  auto made = add_from_template(ui, host, screen(), "row", std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_EQ(tile_or_empty(ui, *made).name, "a");
}

// Asking for a template that no tile up the line holds must not read every
// template those tiles keep.
TEST_F(BuildFixture, TemplatesAreFoundByNameWithoutReadingThemAll) {
  const TileId child = add_tile(ui, "rect", "child", screen());
  for (int i = 0; i < 20000; ++i)
    build({element("template", {{"name", fmt::format("T{}", i)}}, {element("rect", {{"name", "r"}})})});
  const auto started = ziz::testing::process_cpu_time();
  for (int i = 0; i < 20000; ++i) EXPECT_FALSE(add_from_template(ui, host, child, "missing", std::nullopt));
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(2));
  build({element("template", {{"name", "t5"}}, {element("text", {{"name", "second"}})})});
  auto made = add_from_template(ui, host, child, "T5", "x");  // the first of the name
  ASSERT_TRUE(made);
  EXPECT_EQ(tile_or_empty(ui, *made).name, "x");
  EXPECT_EQ(tile_or_empty(ui, *made).tag, "rect");
  EXPECT_EQ(tile_or_empty(ui, tile_or_empty(ui, *made).parent.value()).name, "child");
  EXPECT_EQ(tile_or_empty(ui, screen()).templates.size(), 20001u);
}

TEST_F(BuildFixture, NewTraitsRerunWaitingPrograms) {
  build({element("r", {}, {element("copy", {{"src", "me()"}, {"trait", "later"}})})});
  update_tiles(ui);
  EXPECT_EQ(trait_number(ui, screen(), "r"), 0.0);
  build({element("later", {}, {text(" "), XmlNode{EntityNode{"HUDAlt"}}})});
  update_tiles(ui);
  EXPECT_EQ(trait_text(ui, screen(), "r"), "&hudalt;");  // a built-in entity stays an entity
  EXPECT_EQ(trait_number(ui, screen(), "r"), 2.0);
}

}  // namespace
}  // namespace ziz::ui
