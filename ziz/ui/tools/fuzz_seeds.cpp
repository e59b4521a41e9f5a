// Seeds and dictionaries of the menu fuzz programs: menu files with
// templates, includes, trait programs, entities and click targets, each
// parsed and built without a diagnostic.

#include <string>

#include "testing/fuzz_seeds.hpp"
#include "testing/menu_xml.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/xml.hpp"

namespace {

// Each row is a seed name and a document that must parse without diagnostics, since main checks
// it; a new row has to meet that too.
const char* const MENUS[][2] = {
    {"traits",
     "<rect name=\"a\"><x>2</x><visible>&true;</visible>"
     "<double><copy src=\"me()\" trait=\"x\"/><mul>2</mul></double>"
     "<plus><copy src=\"sibling(b)\" trait=\"y\"/><add>1</add><min>9</min></plus>"
     "<shown><copy src=\"io()\" trait=\"_open\"/><onlyif><copy src=\"parent()\" trait=\"visible\"/></onlyif></shown>"
     "</rect><rect name=\"b\"><y><copy src=\"screen()\" trait=\"width\"/><div>3</div></y></rect>"},
    {"templates",
     "<template name=\"Row\"><rect name=\"row\"><text name=\"label\"><string>&lt;none&gt;</string></text></rect>"
     "</template><rect name=\"list\"><include src=\"self.xml\"/><id>&xbuttona;</id><target>&true;</target></rect>"},
    {"comments",
     "<!-- a comment --><menu name=\"M\"><class>&StatsMenu;</class><rect name='q'><![CDATA[raw <text>]]>"
     "<x>  5 </x><user0><rand/><floor/></user0></rect></menu>"},
};

}  // namespace

int main(int argc, char** argv) {
  using namespace ziz;
  testing::FuzzSeeds seeds(argc, argv);
  for (const auto& [name, xml] : MENUS) {
    seeds.add("menu_xml", name, std::string(xml));
    seeds.add("inject", name, std::string(xml));
    seeds.expect(ui::parse_menu_xml(xml).diagnostics.empty(), "menu_xml", name, "has diagnostics");
  }
  // Goes in without the diagnostics check, and to menu_xml only.
  seeds.add("menu_xml", "nested", testing::nested_menu_xml(40));
  // Many words are open fragments, such as child( and <template, which a fuzzer can join to
  // whatever follows. The last one is the UTF-8 byte order mark.
  for (const char* w : {"copy", "add", "sub", "mul", "div", "mod", "min", "max", "floor", "ceil", "round", "abs",
                        "rand", "eq", "neq", "lt", "gte", "and", "or", "not", "onlyif", "onlyifnot", "ref", "me()",
                        "io()", "child(", "parent(", "screen()", "sibling(", "globals()", "strings()", "src=\"",
                        "trait=\"", "<template", "<include", "<rect", "<text", "<image", "<menu", "</", "/>",
                        "<!--", "-->", "<![CDATA[", "]]>", "&true;", "&false;", "&lt;", "&#x", "\xEF\xBB\xBF"}) {
    seeds.word("menu_xml", w);
    seeds.word("inject", w);
  }
  // Built from MENU_CODES, so a code added to that table becomes a dictionary word without an edit
  // here. Each name is wrapped in the & and ; of an entity reference.
  for (const auto& code : ui::MENU_CODES) seeds.word("menu_xml", "&" + std::string(code.name) + ";");
  return seeds.finish();
}
