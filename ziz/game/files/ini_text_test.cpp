#include "ziz/game/files/ini_text.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/base/ascii.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// A text's settings as the cache loads them.
IniValues cached_values(std::string_view text) { return *ini_values_within(text, INI_CACHE_ENTRY_LIMIT); }


namespace fs = std::filesystem;
using script::ScriptValue;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The cached settings by their whole text.
HashMap<std::string, std::string> as_map(const IniValues& values) {
  HashMap<std::string, std::string> out;
  for (const IniValues::Entry& e : values.sorted()) out.emplace(fmt::format("{}:{}", e.section, e.key), e.value);
  return out;
}

std::optional<std::string> value_at(const IniValues& values, std::string_view setting) {
  const HashMap<std::string, std::string> all = as_map(values);
  const auto it = all.find(std::string(setting));
  return it == all.end() ? std::nullopt : std::optional<std::string>(it->second);
}

TEST(IniLines, LineFeedsCarriageReturnsAndTheLastLine) {
  EXPECT_EQ(split_lines("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_lines(""), std::vector<std::string>{});
  EXPECT_EQ(split_lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(split_lines("a\r\r\n"), (std::vector<std::string>{"a\r"}));
}

TEST(IniLookup, SectionsKeysAndValues) {
  const std::string_view text =
      "top=0\r\n"
      "[Main]\r\n"
      "  fScale = 1.5 ; size\r\n"
      ";hidden=2\r\n"
      "Quoted=\"a;b\"\r\n"
      "a=b=c\r\n"
      "[ Display ]]\r\n"
      "iSize W=1280\r\n"
      "[Main] ; x\r\n"
      "late=1\r\n"
      "[main]\r\n"
      "fscale=9\r\n";
  struct Case {
    std::string_view section, key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"main", "FSCALE", "1.5"},        // the first of repeated settings
      {"main", "quoted", "\"a"},        // cut at ';' even inside quotes
      {"main", "a", "b=c"},
      {"main", ";hidden", "2"},         // a commented setting is its own key
      {"main", "hidden", std::nullopt},
      {"display", "isize w", "1280"},
      {"main] ; x", "late", "1"},
      {"main", "late", std::nullopt},
      {"", "top", "0"},
      {"main", "top", std::nullopt},
      {"Main", "fscale", std::nullopt},  // sections are asked in lower case
  };
  for (const Case& c : cases) EXPECT_EQ(ini_get_value(text, c.section, c.key), c.value) << c.section << ":" << c.key;

  EXPECT_EQ(ini_section_pairs("[Main]\r\nfoo = 1 ; note\r\n;bar=2\r\nbaz\r\n", "main"), (Pairs{{"foo", "1"}}));
  EXPECT_EQ(ini_section_pairs(text, "main"), (Pairs{{"fScale", "1.5"}, {"Quoted", "\"a"}, {"a", "b=c"}, {"fscale", "9"}}));
  EXPECT_EQ(ini_section_pairs(text, ""), (Pairs{{"top", "0"}}));
  EXPECT_EQ(ini_section_names(text), (std::vector<std::string>{"Main", "Display", "Main] ; x", "main"}));
}

TEST(IniUpdate, ReplacesInPlaceOrAddsAfterTheSection) {
  struct Case {
    std::string_view text, section, key, value;
    std::string_view result;
  };
  const Case cases[] = {
      {"", "main", "speed", "2", "[Main]\r\nSpeed=2\r\n"},
      {"[Main]\r\nSpeed = 1 ; x\r\n", "main", "speed", "2", "[Main]\r\nSpeed=2\r\n"},
      {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "new", "3", "[A]\r\nx=1\r\nSpeed=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\nx=1", "a", "x", "2", "[A]\r\nx=2\r\n"},
      // Two blocks: a new key after the last line of the second, a known key
      // where it stands.
      {"[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=1\r\n\r\n", "a", "z", "5", "[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=1\r\nSpeed=5\r\n\r\n"},
      {"[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=1\r\n", "a", "X", "5", "[A]\r\nx=5\r\n[B]\r\n[A]\r\ny=1\r\n"},
      {"[A]\r\n", "a", "k", "v", "[A]\r\nSpeed=v\r\n"},
      {"top=1\r\n[A]\r\n", "", "k", "v", "top=1\r\nSpeed=v\r\n[A]\r\n"},
      {"[A]\r\n", "", "k", "v", "[A]\r\n[Main]\r\nSpeed=v\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini_set_value(c.text, c.section, c.key, c.value, "Main", "Speed"), c.result) << c.text;
  EXPECT_EQ(ini_set_value("", "", "k", "v", "", "k"), "[]\r\nk=v\r\n");
}

// One setting as the format describes it: the text cut into lines, the
// first key line of the section replaced, else a line put after the
// section's last line that is not blank, else the section added at the end;
// the lines joined again, each with CR LF.
std::string one_setting(std::string_view text, std::string_view section, std::string_view key, std::string_view value,
                        std::string_view section_label, std::string_view key_label) {
  auto trim = [](std::string_view v) { return trim_white_space(v); };
  std::vector<std::string> lines = split_lines(text);
  std::string current;
  bool found = false;
  std::size_t after = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = trim(lines[i]);
    if (t.starts_with('[')) {
      std::string_view name = t.substr(1);
      while (name.ends_with(']')) name.remove_suffix(1);
      current = ascii_lowercase(trim(name));
      if (current == section) found = true, after = i;
      continue;
    }
    if (current != section || t.empty()) continue;
    const std::size_t eq = t.find('=');
    if (eq != std::string_view::npos && iequals(trim(t.substr(0, eq)), key)) {
      lines[i] = fmt::format("{}={}", trim(t.substr(0, eq)), value);
      std::string out;
      for (const std::string& l : lines) out.append(l).append("\r\n");
      return out;
    }
    found = true, after = i;
  }
  std::string line = fmt::format("{}={}", key_label, value);
  if (found) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, std::move(line));
  } else {
    lines.push_back(fmt::format("[{}]", section_label));
    lines.push_back(std::move(line));
  }
  std::string out;
  for (const std::string& l : lines) out.append(l).append("\r\n");
  return out;
}

// A series of settings made at once reads as the same settings made one
// by one, also where names and values hold '=', brackets or line breaks
// that make headers, blank lines or keys met earlier or later.
TEST(IniUpdate, ASeriesEqualsOneSettingAtATime) {
  const std::vector<std::string_view> lines = {"[S]", "[s ]]", "[T]", "", "  ", "a=1", " A = 2 ; c", "b=", ";a=3",
                                               "x",   "=5",    "[]",  "c=1\r", "[a]]", "z=0", "[U]"};
  const std::vector<std::string_view> sections = {"s", "t", "", "u", "a]", "a", "z=1"};
  const std::vector<std::string_view> keys = {"a", "b", "c", "new", "", ";a", "z"};
  const std::vector<std::string_view> values = {"1",      "v",      "",         "x\ny",     "[h]",    "a;b",
                                                "x\n[t]\na=9", "1\n",    "\r\nz=1", "v\r",    "\n\n",  "q\nb=2\n[s]\nc=3",
                                                "\n[]\nz=9", "\n[z=1]\na=1", "\n [ s ] \n"};
  const std::vector<std::string_view> labels = {"S", "T", "", "U", "a]", "[x", "q\n[s]", "z=1", "s\nz=2"};
  const std::vector<std::string_view> key_labels = {"a", "B", "k=v", "[k", "new", "n\nb=1", "[z=1", "z", "c\n\n"};
  std::mt19937 rng(7);
  auto pick = [&](const std::vector<std::string_view>& from) { return from[rng() % from.size()]; };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = rng() % 9; n > 0; --n) text.append(pick(lines)).append(rng() % 2 ? "\n" : "\r\n");
    if (rng() % 3 == 0 && !text.empty()) text.pop_back();
    std::vector<IniEdit> edits;
    for (std::size_t n = rng() % 7; n > 0; --n)
      edits.push_back({pick(sections), pick(keys), pick(values), pick(labels), pick(key_labels), rng() % 2 == 0});
    std::string one_by_one = text;
    for (const IniEdit& e : edits) {
      if (e.unless_equal && ini_get_value(one_by_one, e.section, e.key) == e.value) continue;
      one_by_one = one_setting(one_by_one, e.section, e.key, e.value, e.section_label, e.key_label);
    }
    ASSERT_EQ(ini_set_values(text, edits, MOD_FILE_WRITE_LIMIT), one_by_one) << "round " << round << ": " << text;
    if (edits.size() == 1 && !edits[0].unless_equal) {
      const IniEdit& e = edits[0];
      ASSERT_EQ(ini_set_value(text, e.section, e.key, e.value, e.section_label, e.key_label), one_by_one) << text;
    }
  }
}

// Many settings of one section cost one walk, not one walk each.
TEST(IniUpdate, ALongSeriesStaysLinear) {
  std::vector<std::string> keys, labels;
  for (int i = 0; i < 100000; ++i) {
    keys.push_back(fmt::format("k{}", i % 60000));
    labels.push_back(fmt::format("K{}", i));
  }
  std::vector<IniEdit> edits;
  for (int i = 0; i < 100000; ++i) edits.push_back({"s", keys[i], "v", "S", labels[i], false});
  const std::string text = ini_set_values("[S]\nk5=old\n[T]\nz=1\n", edits, MOD_FILE_WRITE_LIMIT).value();
  EXPECT_TRUE(text.starts_with("[S]\r\nk5=v\r\nK0=v\r\nK1=v\r\n")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("K59999=v\r\n[T]\r\nz=1\r\n"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 60003);
}

// A large text takes a series of settings at the cost of copying the
// sections the series does not name: a thousand new settings and one
// changed line cost about as much in twenty sections of 20,000 lines as in
// the one section they change, not twenty times as much.
TEST(IniUpdate, ASeriesIntoALargeTextLooksOnlyAtItsSections) {
  auto section = [](int s) {
    std::string text = fmt::format("[S{}]\r\n", s);
    for (int k = 0; k < 20000; ++k) text += fmt::format("key{}={}\r\n", k, s);
    return text;
  };
  std::string text;
  for (int s = 0; s < 20; ++s) text += section(s);
  const std::string alone = section(7);
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(fmt::format("n{}", i));
  std::vector<IniEdit> edits = {{"s7", "key19999", "changed", "S7", "key19999", false}};
  for (const std::string& k : keys) edits.push_back({"new", k, "1", "New", k, false});
  std::optional<std::string> out;
  auto large = std::chrono::nanoseconds::max(), small = large;
  for (int round = 0; round < 3; ++round) {  // the best of three rounds, each side
    large = std::min(large, ziz::testing::cpu_time_per_call([&] { out = ini_set_values(text, edits, MOD_FILE_WRITE_LIMIT); }));
    small = std::min(small, ziz::testing::cpu_time_per_call(
                                [&] { EXPECT_TRUE(ini_set_values(alone, edits, MOD_FILE_WRITE_LIMIT)); }));
  }
  ASSERT_TRUE(out);
  // "7" became "changed"; a header and lines of 6, 7 and 8 bytes were added.
  EXPECT_EQ(out->size(), text.size() + 6 + 7 + 10 * 6 + 90 * 7 + 900 * 8);
  EXPECT_NE(out->find("key19999=changed\r\n[S8]\r\n"), std::string::npos);
  EXPECT_NE(out->find("key19999=19\r\n[New]\r\nn0=1\r\n"), std::string::npos);
  EXPECT_TRUE(out->ends_with("n998=1\r\nn999=1\r\n"));
  EXPECT_LT(large, 8 * small);
}

// The result is measured before it is made: past the limit nothing is made,
// whether through long values or through the headers of a section label
// that never reads as its own section, which each setting adds again.
TEST(IniUpdate, ASeriesPastTheLimitGivesNothing) {
  const IniEdit one{"s", "k", "\xC3\xA9\xC3\xA9", "S", "k", false};
  EXPECT_EQ(ini_set_values("", {&one, 1}, 11), "[S]\r\nk=\xC3\xA9\xC3\xA9\r\n");  // 11 bytes as the file keeps them
  EXPECT_EQ(ini_set_values("", {&one, 1}, 10), std::nullopt);
  EXPECT_EQ(ini_set_values("[S]\r\nk=1\r\n", {&one, 1}, 10), std::nullopt);
  const std::string label(1000, 'x');
  const std::string odd = label + "]";  // "[xxx]]" names the section "xxx"
  std::vector<std::string> keys;
  for (int i = 0; i < 100000; ++i) keys.push_back(fmt::format("k{}", i));
  std::vector<IniEdit> edits;
  for (const std::string& k : keys) edits.push_back({odd, k, "1", odd, k, false});
  EXPECT_EQ(ini_set_values("", edits, std::size_t{8} << 20), std::nullopt);
  edits.resize(5);
  const std::optional<std::string> five = ini_set_values("", edits, std::size_t{8} << 20);
  ASSERT_TRUE(five);
  EXPECT_EQ(std::count(five->begin(), five->end(), '['), 5);
}

TEST(IniRemove, KeysAndSectionsInEveryBlock) {
  const std::string_view text = "top=0\n[S]\n  a = 1\nA=2\n;a=3\nb\n[T]\na=4\n[s ]]\na=5\nc=6";
  EXPECT_EQ(ini_remove_key(text, "s", "a"), "top=0\r\n[S]\r\n;a=3\r\nb\r\n[T]\r\na=4\r\n[s ]]\r\nc=6\r\n");
  EXPECT_EQ(ini_remove_key(text, "s", "z"), std::nullopt);
  EXPECT_EQ(ini_remove_key(text, "S", "a"), std::nullopt);  // sections come lower-cased
  EXPECT_EQ(ini_remove_key(text, "", "top"), "[S]\r\n  a = 1\r\nA=2\r\n;a=3\r\nb\r\n[T]\r\na=4\r\n[s ]]\r\na=5\r\nc=6\r\n");
  EXPECT_EQ(ini_remove_section(text, "s"), "top=0\r\n[T]\r\na=4\r\n");
  EXPECT_EQ(ini_remove_section(text, "u"), std::nullopt);
  // The lines above the first header go only with a "[]" header.
  EXPECT_EQ(ini_remove_section(text, ""), std::nullopt);
  EXPECT_EQ(ini_remove_section("x=1\n[A]\ny=2\n[ ]\nz=3\n", ""), "[A]\r\ny=2\r\n");
  EXPECT_EQ(ini_remove_section("", ""), std::nullopt);
}

TEST(IniArguments, SectionKeysNumbersAndThirdArguments) {
  using SK = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(split_section_key("Display:iSize W"), (SK{{"display", "isize w"}}));
  EXPECT_EQ(split_section_key("a/b:c"), (SK{{"a", "b:c"}}));
  EXPECT_EQ(split_section_key(" A \\ B "), (SK{{"a", "b"}}));
  EXPECT_EQ(split_section_key("abc"), std::nullopt);

  const std::pair<std::string_view, double> numbers[] = {
      {" 2.5 ", 2.5}, {"1e3", 1000}, {"0x10", 0}, {"abc", 0}, {"", 0},  {"1,5", 0}, {".5", 0.5},
      {"5.", 5},      {"-1E-2", -0.01}, {"+7", 7}, {"1e", 0}, {".", 0}, {"1e999", INFINITY}, {"Infinity", INFINITY},
      {"-inf", -INFINITY},
  };
  for (auto [text, x] : numbers) EXPECT_EQ(text_to_number(text), x) << text;
  EXPECT_TRUE(std::isnan(text_to_number("NaN")));
  EXPECT_EQ(text_to_number(std::nullopt), 0);
  EXPECT_EQ(text_to_number_or(std::nullopt, 7), 7);
  EXPECT_EQ(text_to_number_or("abc", 7), 0);

  EXPECT_EQ(non_blank_text(" \t"), std::nullopt);
  EXPECT_EQ(non_blank_text(" a "), " a ");

  const std::vector<ScriptValue> zero = {ScriptValue::str("f"), ScriptValue::str("k"), ScriptValue::num(-0.0)};
  EXPECT_EQ(keep_unless_third_zero("old", zero, 3), std::nullopt);
  EXPECT_EQ(keep_unless_third_zero("old", zero, 2), "old");
  const std::vector<ScriptValue> one = {ScriptValue::str("f"), ScriptValue::str("k"), ScriptValue::num(1)};
  EXPECT_EQ(keep_unless_third_zero("old", one, 3), "old");

}

class IniFilesTest : public ::testing::Test {
 protected:
  static inline std::unique_ptr<testing::CookedGame> cooked;
  static void SetUpTestSuite() { cooked = testing::sample_cooked_game(); }
  static void TearDownTestSuite() { cooked.reset(); }
  Game g = cooked->new_game();
  void TearDown() override { set_file_settings({}); }
};

TEST_F(IniFilesTest, FileNamesStayBelowTheDataFolder) {
  struct Case {
    std::optional<std::string_view> name;
    std::optional<std::string> source;
    std::string_view path;
  };
  const Case cases[] = {
      {std::nullopt, "mymod.esp", "Config\\mymod.ini"},
      {"  ", "mymod.esp", "Config\\mymod.ini"},
      {std::nullopt, "noext", "Config\\noext.ini"},
      {std::nullopt, std::nullopt, "Config\\.ini"},
      {"Sub/Opts", std::nullopt, "Config\\Sub\\Opts.ini"},
      {"X.INI", std::nullopt, "Config\\X.INI"},
      {"x.ini.bak", std::nullopt, "Config\\x.ini.bak.ini"},
      {"./a/./b", std::nullopt, "Config\\a\\b.ini"},
      {"..\\Data.ini", std::nullopt, "Data.ini"},
      {"..\\..\\x.ini", std::nullopt, "..\\..\\..\\x.ini"},
      {"C:\\x.ini", std::nullopt, "..\\C:\\x.ini"},
      {"/abs.ini", std::nullopt, "..\\\\abs.ini"},
      {"con", std::nullopt, "..\\con.ini"},
      // A source name is walked as a given name is: '/' separates too.
      {std::nullopt, "sub/x.esp", "Config\\sub\\x.ini"},
      {std::nullopt, "../../x.esp", "..\\../../x.ini"},
      {std::nullopt, "/x.esp", "..\\/x.ini"},
  };
  for (const Case& c : cases) {
    g.calling_source.name = c.source;
    const std::string path = ini_file_path(g, c.name);
    EXPECT_EQ(path, c.path) << c.name.value_or("(none)");
    if (path.starts_with("..")) { EXPECT_FALSE(check_relative_path({}, path)) << path; }
  }
}

TEST_F(IniFilesTest, TheValueCacheFillsOnceUnlessForced) {
  ASSERT_TRUE(write_data_text(g.mod_files, "Config/My.ini",
                              "[Main]\r\nKey=\"a b\"\r\nkey=c\r\nq=\"x\"\r\none=\"\r\ncut=\"a;b\"\r\n"
                              "[Other]\r\nk=1\r\n[main]\r\nmore=2\r\n"));
  load_ini_values(g, "config/my.ini", false);
  const HashMap<std::string, std::string> values = as_map(g.mod_files.ini_values.at("config\\my.ini"));
  const HashMap<std::string, std::string> want = {{"main:key", "c"},  {"main:q", "x"},    {"main:one", "\""},
                                                  {"main:cut", "\"a"}, {"other:k", "1"}, {"main:more", "2"}};
  EXPECT_EQ(values, want);

  ASSERT_TRUE(write_data_text(g.mod_files, "Config/My.ini", "[Main]\r\nkey=new\r\n"));
  load_ini_values(g, "CONFIG\\MY.INI", false);
  EXPECT_EQ(value_at(g.mod_files.ini_values.at("config\\my.ini"), "main:key"), "c");
  load_ini_values(g, "Config\\My.ini", true);
  EXPECT_EQ(as_map(g.mod_files.ini_values.at("config\\my.ini")), (HashMap<std::string, std::string>{{"main:key", "new"}}));

  load_ini_values(g, "Config/Missing.ini", false);
  EXPECT_TRUE(g.mod_files.ini_values.at("config\\missing.ini").empty());
  load_ini_values(g, "..\\x.ini", false);
  EXPECT_TRUE(g.mod_files.ini_values.at("..\\x.ini").empty());

  // Settings above the first header count only under a "[]" header.
  EXPECT_TRUE(cached_values("a=1\r\n[B]\r\n").size() == 0u);
  EXPECT_EQ(as_map(cached_values("a=1\r\n[]\r\nb=2\r\n")), (HashMap<std::string, std::string>{{":a", "1"}, {":b", "2"}}));

  // A name two sections make holds the value of the section whose last
  // header comes last, each section's blocks taken in text order.
  struct Case {
    std::string_view text;
    std::string_view value;
  };
  for (const Case& c : {Case{"[a]\r\nb:c=1\r\n[a:b]\r\nc=2\r\n[a]\r\n", "1"},
                        Case{"[a]\r\nb:c=1\r\n[a:b]\r\nc=2\r\n", "2"},
                        Case{"[a:b]\r\nc=2\r\n[a]\r\nb:c=1\r\n[A:B]\r\n", "2"},
                        Case{"[a]\r\nb:c=1\r\n[a:b]\r\nc=2\r\n[a]\r\nB:C=3\r\n", "3"}}) {
    const IniValues cached = cached_values(c.text);
    EXPECT_EQ(cached.size(), 1u) << c.text;
    EXPECT_EQ(value_at(cached, "a:b:c"), c.value) << c.text;
    // However the setting's text is cut, it is the one setting.
    for (const auto& [section, key] : {std::pair{"a", "b:c"}, std::pair{"a:b", "c"}}) {
      ASSERT_NE(cached.find(section, key), nullptr) << c.text;
      EXPECT_EQ(*cached.find(section, key), c.value) << c.text;
    }
  }
}

// The cache of a text costs what the text holds: a long section name with
// many lines of a few keys under it costs about what a text of the same
// size under a short name costs, not the name's length for every line.
TEST(IniValueCache, ALongSectionNameIsNotCopiedIntoEachOfItsLines) {
  const auto text_of = [](std::size_t name_length) {
    std::string text = "[" + std::string(name_length, 's') + "]\n;" + std::string(16000 - name_length, 'c') + "\n";
    for (std::size_t i = 0; i < 8000; ++i) text += fmt::format("k{}=v\n", i % 10);
    return text;
  };
  const auto cost = [](const std::string& text) {
    const auto start = ziz::testing::process_cpu_time();
    std::size_t keys = 0;
    for (int round = 0; round < 3; ++round) keys += cached_values(text).size();
    EXPECT_EQ(keys, 30u);
    return std::chrono::duration<double>(ziz::testing::process_cpu_time() - start).count();
  };
  const std::string long_name = text_of(16000), short_name = text_of(4);
  ASSERT_EQ(long_name.size(), short_name.size());
  const double short_cost = cost(short_name);
  EXPECT_LT(cost(long_name), 10 * short_cost + 0.1) << "a 16,000-byte section name over 8,000 lines";
  EXPECT_EQ(value_at(cached_values(long_name), std::string(16000, 's') + ":k7"), "v");
}

// Settings are one per text whichever section and key make it: a set
// replaces the value a section with ':' in its name loaded, and the order
// is the texts' order, bytes as unsigned, across sections.
TEST_F(IniFilesTest, TheValueCacheKeysSettingsByTheirWholeText) {
  IniValues values = cached_values("[a:b]\r\nc=2\r\n[a]\r\nz=1\r\n\xE9=3\r\n[a:\xE0]\r\nk=4\r\n");
  values.set("a", "b:c", "5");
  values.set("a", "new", "6");
  EXPECT_EQ(values.size(), 5u);
  EXPECT_EQ(value_at(values, "a:b:c"), "5");
  EXPECT_EQ(value_at(values, "a:b"), std::nullopt);
  EXPECT_EQ(values.find("a:b", "c:"), nullptr);
  std::vector<std::string> order;
  for (const IniValues::Entry& e : values.sorted()) order.push_back(fmt::format("{}:{}={}", e.section, e.key, e.value));
  EXPECT_EQ(order, (std::vector<std::string>{"a:b:c=5", "a:new=6", "a:z=1", "a:\xE0:k=4", "a:\xE9=3"}));
  // A copy keeps its own values.
  IniValues copy = values;
  copy.set("a:b", "c", "7");
  EXPECT_EQ(value_at(copy, "a:b:c"), "7");
  EXPECT_EQ(value_at(values, "a:b:c"), "5");
}

TEST_F(IniFilesTest, ScriptTextFilesReadFromTheGameRoot) {
  ASSERT_TRUE(write_game_root_text(g.mod_files, "notes/a.txt", "\xC3\xAF\xC2\xBB\xC2\xBFtext"));
  ASSERT_TRUE(write_game_root_text(g.mod_files, "2.5", "number"));
  EXPECT_EQ(read_script_text_file(g, std::vector<ScriptValue>{ScriptValue::str(" Notes\\A.txt ")}), "text");
  EXPECT_EQ(read_script_text_file(g, std::vector<ScriptValue>{ScriptValue::num(2.5)}), "number");
  EXPECT_EQ(read_script_text_file(g, std::vector<ScriptValue>{ScriptValue::str("../a.txt")}), std::nullopt);
  EXPECT_EQ(read_script_text_file(g, std::vector<ScriptValue>{ScriptValue::ref(1)}), std::nullopt);
  EXPECT_EQ(read_script_text_file(g, {}), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
