/*
 * Pins the exact text of handler descriptions and of the values inside them, so a change of format
 * shows up here.
 */
#include "ziz/game/runs/handler_description.hpp"

#include <gtest/gtest.h>

#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

TEST(HandlerDescription, ValuesAsTheLogShowsThem) {
  struct Case {
    ScriptValue value;
    std::string text;
  };
  // Quotes and line breaks are escaped, which keeps the description on one line. Strings are cut
  // after 32 characters: 32 are shown whole, while 33 show the first 32 and the mark inside the
  // closing quote.
  const Case cases[] = {
      {ScriptValue::num(1.5), "number:1.5"},
      {ScriptValue::ref(0xABC), "ref:0x00000ABC"},
      {ScriptValue::array(3), "array:3"},
      {ScriptValue::str("say \"hi\"\n"), R"(string:"say \"hi\"\n")"},
      {ScriptValue::str(std::string(32, 'x')), "string:\"" + std::string(32, 'x') + "\""},
      {ScriptValue::str(std::string(33, 'x')), "string:\"" + std::string(32, 'x') + "<truncated>\""},
  };
  for (const Case& c : cases) EXPECT_EQ(format_extender_value(c.value), c.text);
}

TEST(HandlerDescription, AtMostFourFiltersAndAPaddedReceiver) {
  JipHandler h;
  h.serial = 17;
  h.callable = ScriptValue::ref(0x1234);
  // The receiver 0x55 is passed but not marked present, so it prints as none.
  EXPECT_EQ(handler_description(h, false, 0x55, 1),
            "registration=17 callable=ref:0x00001234 receiver=none args=1 filters(total=0)=[]");
  // Four filters are the most shown without the mark; the fifth, added below, brings it in.
  for (int i = 1; i <= 4; ++i) h.values.push_back(ScriptValue::num(i));
  EXPECT_EQ(handler_description(h, true, 0x14, 2),
            "registration=17 callable=ref:0x00001234 receiver=0x00000014 args=2 "
            "filters(total=4)=[number:1, number:2, number:3, number:4]");
  h.values.push_back(ScriptValue::num(5));
  EXPECT_EQ(handler_description(h, true, 0x14, 2),
            "registration=17 callable=ref:0x00001234 receiver=0x00000014 args=2 "
            "filters(total=5)=[number:1, number:2, number:3, number:4, <truncated>]");
}

}  // namespace
}  // namespace ziz::game
