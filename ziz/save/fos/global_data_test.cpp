/*
 * Builds global data entries field by field with FosBody, places them in a save through
 * with_globals, and checks the readers' values or error texts. FosBody methods ending in s write a
 * value and its separator, which is what the offsets in the expected messages count. RadioFixture,
 * station and conversation_line together spell out the radio layout, so they must write fields in
 * the order read_radio_state takes them.
 */
#include "ziz/save/fos/global_data.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;

// The globals keep their order, which the tests of first and later entries rely on. form_ids is
// the table behind FosRef::index, counted from 1: with {0x63}, index(1) gives form 0x63.
FosSave with_globals(std::vector<testing::FosGlobalEntry> globals, std::vector<std::uint32_t> form_ids = {}) {
  FosWriter w;
  w.globals_1 = std::move(globals);
  w.form_ids = std::move(form_ids);
  return w.read_back();
}

TEST(MiscStats, FirstEntryOfTypeZero) {
  EXPECT_EQ(read_misc_stats(with_globals({})).value(), std::vector<std::uint32_t>{});
  // The type-3 entry in front is passed over, the stray 0xEE after the three values is ignored,
  // and the second type-0 entry is not read.
  const FosSave save = with_globals({{3, {}}, {0, FosBody().u32s(3).u32s(10).u32s(20).u32s(30).u8(0xEE).take()},
                                     {0, FosBody().u32s(1).u32s(99).take()}});
  EXPECT_EQ(read_misc_stats(save).value(), (std::vector<std::uint32_t>{10, 20, 30}));
  const FosSave huge = with_globals({{0, FosBody().u32s(0xFFFFFFFF).u32s(1).take()}});
  // The count and the one value take 5 bytes each, so the second value is missed at offset 10.
  EXPECT_EQ(read_misc_stats(huge).error().message, "4 bytes past the end at 10");
}

// The radio entry: four bytes not read, '|', the flag, the text and the
// world speakers; the active stations follow when `stations` is given.
struct RadioFixture {
  std::uint8_t on = 1;
  std::vector<FosRef> speakers;
  // Left empty, the entry ends right after the speakers, which takes the reader's early return. An
  // empty vector would write a count of zero and take the other path.
  std::optional<std::vector<FosBody>> stations;

  Bytes build() const {
    FosBody b;
    b.fill(4).sep().u8s(on).string("radio text").vsvals(static_cast<std::uint32_t>(speakers.size()));
    // A speaker is a reference and four single-byte fields; the reader drops the bytes.
    for (const auto& s : speakers) b.refs(s).u8s(1).u8s(2).u8s(3).u8s(4);
    if (stations) {
      b.vsvals(static_cast<std::uint32_t>(stations->size()));
      for (const auto& s : *stations) b.body(s);
    }
    return std::move(b).take();
  }
};

// The defaults make a station with nobody talking. The listener references are written to match
// the count, so that whatever follows starts at the right byte.
FosBody station(FosRef ref, std::uint32_t value, std::uint32_t listeners, std::uint8_t talking = 0,
                const FosBody& conversations = {}) {
  FosBody b;
  b.refs(ref).u32s(value).u32s(0).u8s(0).u8s(0).u32s(0).vsvals(listeners);
  for (std::uint32_t i = 0; i < listeners; ++i) b.refs(FosRef::form(0x1000 + i));
  // The conversations go in as they are, so with talking 1 the caller's body must begin with its
  // own count.
  return b.u8s(talking).body(conversations);
}

// Mirrors read_conversation_line field by field; a change to one needs the same change in the
// other. The empty second text checks that a text of no length is read through too.
FosBody conversation_line() {
  FosBody b;
  b.string("a").string("").u32s(1).u32s(2).u8s(3);
  for (int i = 0; i < 3; ++i) b.refs(FosRef::null());
  b.string("b");
  for (int i = 0; i < 4; ++i) b.refs(FosRef::null());
  return b.string("c");
}

// Each row gives the bytes of one radio entry and either a check of the decoded state or the
// expected error text.
TEST(RadioState, StationChoiceAndLimits) {
  const FosRef speaker = FosRef::form(0x5EA);
  const FosRef first = FosRef::form(0xA1), second = FosRef::form(0xA2);
  struct Case {
    const char* name;
    Bytes data;
    std::function<void(const RadioState&)> check;
    std::string error;
  };
  // Builds a check that compares all five fields of the state, so a row cannot pass with a wrong
  // flag beside the right station.
  const auto ok = [](std::optional<std::uint32_t> st, std::optional<std::uint32_t> value, bool on, bool from_list) {
    return [=](const RadioState& r) {
      EXPECT_EQ(r.text, "radio text");
      EXPECT_EQ(r.station, st);
      EXPECT_EQ(r.station_value, value);
      EXPECT_EQ(r.radio_on, on);
      EXPECT_EQ(r.from_station_list, from_list);
    };
  };
  // One more than the limit of 256 speakers; the list below is one over the 64 stations. The
  // reader must refuse both at the count.
  std::vector<FosRef> many(257, speaker);
  std::vector<FosBody> too_many_stations(65, station(first, 1, 1));
  // One conversation of two lines. The row that uses it puts a free station behind it, and finding
  // 0xA2 with value 2 there shows that the reader came out of the lines at the right byte.
  const FosBody talk = FosBody().vsvals(1).vsvals(2).body(conversation_line()).body(conversation_line());
  // The station rows cover the order of choice: the first one without listeners wins, even with
  // flag 0 or without a form, and the speaker counts only when no station is free and the flag is
  // 1. The limit rows write just the count that is too large, or more, since the reader stops
  // there.
  const Case cases[] = {
      {"ends after the speakers", RadioFixture{1, {speaker}, {}}.build(), ok(0x5EA, {}, true, false), ""},
      {"second station has no listeners", RadioFixture{0, {speaker}, {{station(first, 1, 2), station(second, 2, 0)}}}.build(),
       ok(0xA2, 2, true, true), ""},
      {"first of two without listeners", RadioFixture{0, {}, {{station(first, 1, 0), station(second, 2, 0)}}}.build(),
       ok(0xA1, 1, true, true), ""},
      {"chosen station without a form", RadioFixture{0, {}, {{station(FosRef::bad(), 7, 0)}}}.build(),
       ok(std::nullopt, 7, true, true), ""},
      {"no free station, radio off", RadioFixture{0, {speaker}, {{station(first, 1, 1)}}}.build(),
       ok(std::nullopt, std::nullopt, false, true), ""},
      {"no free station, radio on", RadioFixture{1, {speaker}, {{station(first, 1, 1)}}}.build(),
       ok(0x5EA, std::nullopt, true, false), ""},
      {"conversations are read through", RadioFixture{0, {}, {{station(first, 1, 1, 1, talk), station(second, 2, 0)}}}.build(),
       ok(0xA2, 2, true, true), ""},
      {"256 speakers", RadioFixture{1, std::vector<FosRef>(256, speaker), {}}.build(), ok(0x5EA, {}, true, false), ""},
      {"257 speakers", RadioFixture{1, many, {}}.build(), nullptr, "radio world-speaker count out of range"},
      {"65 stations", RadioFixture{1, {}, too_many_stations}.build(), nullptr, "radio active-station count out of range"},
      {"257 listeners", RadioFixture{1, {}, {{station(first, 1, 257)}}}.build(), nullptr,
       "radio listener count out of range"},
      {"state flag 2", RadioFixture{2, {}, {}}.build(), nullptr, "unexpected radio state flag 2"},
      {"conversation flag 3", RadioFixture{1, {}, {{station(first, 1, 0, 3)}}}.build(), nullptr,
       "unexpected radio conversation flag 3"},
      {"65 conversations", RadioFixture{1, {}, {{station(first, 1, 0, 1, FosBody().vsvals(65))}}}.build(), nullptr,
       "radio conversation count out of range"},
      {"65 lines", RadioFixture{1, {}, {{station(first, 1, 0, 1, FosBody().vsvals(1).vsvals(65))}}}.build(), nullptr,
       "radio conversation line count out of range"},
  };
  for (const auto& c : cases) {
    auto got = read_radio_state(with_globals({{10, c.data}}));
    // Error rows hold nullptr here, so an empty function marks a read that must fail.
    if (c.check) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().message;
      ASSERT_TRUE(*got) << c.name;
      SCOPED_TRACE(c.name);
      c.check(**got);
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().message, c.error) << c.name;
    }
  }
  EXPECT_EQ(read_radio_state(with_globals({})).value(), std::nullopt);
  // Seven bytes are one short of the minimum of 8. The result is absent, not an error, although
  // the content could not be decoded.
  EXPECT_EQ(read_radio_state(with_globals({{10, Bytes(7, '|')}})).value(), std::nullopt);
  // A short entry is passed over for a later one of the same type.
  auto later = read_radio_state(with_globals({{10, Bytes(7, '|')}, {10, RadioFixture{1, {speaker}, {}}.build()}}));
  ASSERT_TRUE(later && *later);
  EXPECT_EQ((*later)->station, 0x5EAu);
}

TEST(GlobalVariables, PairsWithoutAFormAreDropped) {
  // The null reference drops its pair, and the pair after it must still be read correctly.
  // index(1) resolves through the table to 0x63, and the second type-3 entry is not read.
  const FosSave save = with_globals(
      {{3, FosBody().vsvals(3).refs(FosRef::form(0x61)).f32s(2.5f).refs(FosRef::null()).f32s(1).refs(FosRef::index(1)).f32s(-1).take()},
       {3, FosBody().vsvals(1).refs(FosRef::form(0x62)).f32s(9).take()}},
      {0x63});
  const auto vars = read_global_variables(save).value();
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[0].form, 0x61u);
  EXPECT_EQ(vars[0].value, 2.5f);
  EXPECT_EQ(vars[1].form, 0x63u);
  EXPECT_EQ(read_global_variables(with_globals({})).value().size(), 0u);
  // The count takes 2 bytes and the reference 4, so the missing float is reported at offset 6.
  EXPECT_EQ(read_global_variables(with_globals({{3, FosBody().vsvals(1).refs(FosRef::form(1)).take()}})).error().message,
            "4 bytes past the end at 6");
}

TEST(DeadCounts, EntriesAndTrailingBytes) {
  const FosSave save =
      with_globals({{2, FosBody().vsvals(2).refs(FosRef::form(0x71)).u16s(3).refs(FosRef::index(4)).u16s(1).fill(5).take()}});
  const DeadCounts dc = read_dead_counts(save).value();
  ASSERT_EQ(dc.entries.size(), 2u);
  EXPECT_EQ(dc.entries[0].form, 0x71u);
  EXPECT_EQ(dc.entries[0].count, 3);
  EXPECT_EQ(dc.entries[1].form, std::nullopt);  // kept without a form
  EXPECT_EQ(dc.trailing_bytes, 5u);
  EXPECT_EQ(read_dead_counts(with_globals({{2, FosBody().vsvals(0).take()}})).value().trailing_bytes, 0u);
  const DeadCounts none = read_dead_counts(with_globals({})).value();
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(none.trailing_bytes, 0u);
  // This count takes 4 bytes and its separator one, so the first reference is missed at offset 5.
  // The count meets no limit of its own, unlike those of the radio.
  EXPECT_EQ(read_dead_counts(with_globals({{2, FosBody().vsval(1000000).sep().take()}})).error().message,
            "3 bytes past the end at 5");
}

TEST(GlobalType1, RecordOrNothing) {
  // The position floats are written without separators between them, and the last reference has
  // none after it, as decode_type_1 expects.
  const FosBody full = FosBody()
                           .u32s(1).refs(FosRef::form(2)).u32s(3).u32s(4)
                           .refs(FosRef::form(0xCE11)).f32(1).f32(2).f32(3).sep()
                           .ref(FosRef::form(0x9E57));
  auto record = read_global_type_1(with_globals({{1, full.data()}}));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cell, 0xCE11u);
  EXPECT_EQ(record->position, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(record->active_quest, 0x9E57u);
  Bytes short_one = full.data();
  // Cuts one byte off the quest reference. The fields before it are whole, yet the record must
  // come back absent and not half filled.
  short_one.resize(short_one.size() - 1);
  EXPECT_FALSE(read_global_type_1(with_globals({{1, short_one}})));
  EXPECT_FALSE(read_global_type_1(with_globals({})));
}

TEST(Weather, FormOrNothing) {
  EXPECT_EQ(read_weather(with_globals({})).value(), std::nullopt);
  auto w = read_weather(with_globals({{8, FosBody().refs(FosRef::form(0x3E)).refs(FosRef::null()).take()}}));
  ASSERT_TRUE(w && *w);
  EXPECT_EQ(**w, 0x3Eu);
  // The entry exists but its reference gives no form: the outer value is present and the inner one
  // empty, unlike the save without an entry above.
  auto unresolved = read_weather(with_globals({{8, FosBody().refs(FosRef::bad()).refs(FosRef::null()).take()}}));
  ASSERT_TRUE(unresolved && *unresolved);
  EXPECT_EQ(**unresolved, std::nullopt);
  // The second reference is required though its value is dropped, so an entry with one reference
  // fails at offset 4.
  EXPECT_EQ(read_weather(with_globals({{8, FosBody().refs(FosRef::null()).take()}})).error().message,
            "3 bytes past the end at 4");
}

}  // namespace
}  // namespace ziz::save
