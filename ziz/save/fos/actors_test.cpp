/*
 * Checks the actor reader on bodies built field by field with the writers from the testing
 * headers. One test sends whole saves through `read_actor_changes`; most of the others go through
 * `body_of`, which places a body in a copy of a save and reads it from its head byte. The package
 * state is also read directly, where its error messages can be seen, since the body reader
 * swallows them. Most tests are tables of cases whose flags must agree with the bytes written,
 * because the flags alone tell the reader which parts to expect.
 */
#include "ziz/save/fos/actors.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::extra_entry;
using testing::FosAv;
using testing::FosBody;
using testing::FosPackageState;
using testing::FosRef;
using testing::FosWriter;

const std::array<float, 6> POS = {1, 2, 3, 0, 0, 0.5f};

// The single form id is what `FosRef::index(1)` resolves to in the tests below: indexes count from
// 1.
FosSave save_with_forms() {
  FosSave save;
  save.form_ids = {0x01000AAA};
  return save;
}

// The body must begin at the head byte, since no position block is read here. Of the change form's
// header, `read_actor_body` looks only at the flags, so the id and type are arbitrary.
Result<ActorBody> body_of(const FosSave& save, std::uint32_t flags, const FosBody& body) {
  // Adding a form changes the save, so each call works on its own copy and the cases cannot affect
  // one another. The copy must also outlive the reader, which looks into its bytes.
  FosSave with = save;
  ChangeForm head;
  head.form_id = 0x100;
  head.change_flags = flags;
  head.change_type = 1;
  ZIZ_TRY(add_change_form(with, head, body.data()));
  const ChangeForm& cf = with.change_forms.back();
  FosReader r(with.body(cf));
  return read_actor_body(with, cf, r);
}

// Seven forms go in and two come out, in their order in the save. The others fall to the player's
// id, a created id, a missing head byte, a bad cell reference and a type other than 1 or 2.
TEST(ActorChanges, PicksPlacedActorsWhoseBodyHeadReads) {
  FosWriter w;
  w.change_form(1, 0x100, 0x10, FosBody().u8s(0).f32s(2).take());
  w.change_form(2, 0x101, 0x02, FosBody().body(testing::fos_move_block(0x02, FosRef::form(0xCE11), POS)).u8s(3).take());
  w.change_form(1, PLAYER_REF, 0x10, FosBody().u8s(0).f32s(2).take());
  w.change_form(1, FosRef::created(5), 0x10, FosBody().u8s(0).f32s(2).take());
  w.change_form(1, 0x102, 0, {});  // no head byte
  // Its head byte is there, so it is the bad reference in the position block that leaves this form
  // out.
  w.change_form(1, 0x103, 0x02, FosBody().body(testing::fos_move_block(0x02, FosRef::bad(), POS)).u8s(0).take());
  w.change_form(0, 0x104, 0x10, FosBody().f32s(2).take());
  const auto changes = read_actor_changes(w.read_back());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].form_id, 0x100u);
  EXPECT_EQ(changes[0].change_type, 1);
  EXPECT_EQ(changes[0].body.scale, 2.0f);
  // Flags 0x10 announce no position block, so the form is kept without a place.
  EXPECT_FALSE(changes[0].place);
  EXPECT_EQ(changes[1].form_id, 0x101u);
  EXPECT_EQ(changes[1].change_type, 2);
  EXPECT_EQ(changes[1].change_flags, 0x02u);
  EXPECT_EQ(changes[1].body.head_byte, 3);
  ASSERT_TRUE(changes[1].place);
  EXPECT_EQ(changes[1].place->cell, 0xCE11u);
  EXPECT_FALSE(changes[1].cell_changed);
}

// Only the last three cases fail the body, each in its head. A fault in the extra-data list or the
// inventory must still give a body, holding what came before the fault.
TEST(ActorBody, ReadsItsPartsAndStopsAtABrokenList) {
  const FosSave save = save_with_forms();
  const FosRef a = FosRef::form(0xA1), b = FosRef::index(1);
  // Put last in a list, this entry is a probe: it is read only if each entry before it was stepped
  // over by exactly its own length.
  const auto ash = extra_entry(0x89, FosBody().refs(a));
  // The same kind of probe for the end of the whole list, as the inventory starts right after it.
  const auto inventory = testing::fos_inventory({{a, 3, {}}});
  const auto script = extra_entry(0x0D, testing::fos_script_extra(a, {}));
  struct Case {
    const char* name;
    std::uint32_t flags;
    FosBody body;
    std::function<void(const ActorBody&)> check;  // null: the body fails
  };
  const Case cases[] = {
      {"scale and nothing more", 0x10, FosBody().u8s(0).f32s(1.5f),
       [](const ActorBody& x) {
         // The bytes end with the scale, so the tail is not even tried and its fields keep their
         // defaults.
         EXPECT_EQ(x.scale, 1.5f);
         EXPECT_FALSE(x.package);
         EXPECT_FALSE(x.inventory);
         EXPECT_TRUE(x.av_damage.empty());
       }},
      {"an unknown code keeps what came before it", 0x820,
       FosBody().u8s(0).extra_list({script, extra_entry(0x99)}).body(inventory),
       [](const ActorBody& x) {
         ASSERT_TRUE(x.script);
         // The script came before the unknown code and stays. Flags 0x820 also announce an
         // inventory, but its start can no longer be found, so it is not read.
         EXPECT_EQ(x.script->script, 0xA1u);
         EXPECT_FALSE(x.inventory);
         EXPECT_FALSE(x.package);
       }},
      {"0x2e with flags 0 is read whole", 0x800,
       FosBody().u8s(0).extra_list({extra_entry(0x2E, FosBody().refs(a).refs(a).u32s(0)), ash}),
       [](const ActorBody& x) { EXPECT_EQ(x.ash_pile, 0xA1u); }},
      {"0x2e with 0x10 skips its two lists", 0x800,
       FosBody().u8s(0).extra_list(
           {extra_entry(0x2E, FosBody().refs(a).refs(a).u32s(0x10).vsvals(1).refs(a).vsvals(2).refs(a).refs(a)),
            ash}),
       [](const ActorBody& x) { EXPECT_EQ(x.ash_pile, 0xA1u); }},
      {"0x2e with other flags stops the list", 0x820,
       FosBody().u8s(0).extra_list({extra_entry(0x2E, FosBody().refs(a).refs(a).u32s(0x01)), ash}).body(inventory),
       [](const ActorBody& x) {
         // The ash pile stands after the entry that stopped the list, so it is lost along with the
         // inventory.
         EXPECT_FALSE(x.ash_pile);
         EXPECT_FALSE(x.inventory);
       }},
      {"faction lists append", 0x800,
       FosBody().u8s(0).extra_list({extra_entry(0x5E, testing::fos_ranked_list({{a, 1}, {b, 2}})),
                                    extra_entry(0x5E, testing::fos_ranked_list({{FosRef::bad(), 3}}))}),
       [](const ActorBody& x) {
         // Both lists arrive in order: the direct reference gives 0xA1, index 1 gives the save's
         // form id, and the bad reference leaves an empty id beside its rank of 3.
         EXPECT_EQ(x.factions, (std::vector<RankedForm>{{0xA1, 1}, {0x01000AAA, 2}, {std::nullopt, 3}}));
       }},
      {"a later limb list replaces an earlier one", 0x800,
       FosBody().u8s(0).extra_list({extra_entry(0x5F, testing::fos_limbs_extra({{1, 1}, {2, 0}}, 1)),
                                    extra_entry(0x5F, testing::fos_limbs_extra({{3, 5}, {4, 0}}))}),
       [](const ActorBody& x) { EXPECT_EQ(x.limbs_gone, (std::vector<LimbGone>{{3, true}, {4, false}})); }},
      {"every other code of the actor list is read by its layout", 0x820,
       FosBody().u8s(0).extra_list({
           extra_entry(0x04, FosBody().refs(a).u8s(1)),
           extra_entry(0x18, FosBody().refs(a).fill(12).sep().f32s(1)),
           extra_entry(0x19, FosBody().refs(a).refs(a).u32s(1).u8s(1).u8s(1).u8s(1)),
           extra_entry(0x1B, FosBody().vsvals(1).refs(a)),
           extra_entry(0x1D, FosBody().vsvals(2).refs(a).refs(a)),
           extra_entry(0x1F),
           extra_entry(0x21, FosBody().refs(a)),
           extra_entry(0x35, FosBody().u8s(1)),
           extra_entry(0x46, FosBody().refs(a)),
           extra_entry(0x56, FosBody().f32s(1)),
           extra_entry(0x60, FosBody().u32s(1)),
           extra_entry(0x73, FosBody().u8s(1)),
           extra_entry(0x74, FosBody().refs(a)),
           extra_entry(0x75, FosBody().refs(a).refs(a).u8s(1)),
           extra_entry(0x7C, FosBody().vsvals(0)),
           extra_entry(0x8B, FosBody().fill(12).sep().refs(a).u32s(1).u8s(1)),
           ash,
       }).body(inventory),
       [](const ActorBody& x) {
         // Both probes must be read, so each layout in the list has the right length, the empty
         // entry 0x1F included.
         EXPECT_EQ(x.ash_pile, 0xA1u);
         ASSERT_TRUE(x.inventory);
         EXPECT_EQ(x.inventory->at(0).count, 3);
       }},
      {"a code only references know stops the list", 0x800,
       FosBody().u8s(0).extra_list({extra_entry(0x2C, FosBody().u8s(1)), ash}),
       [](const ActorBody& x) { EXPECT_FALSE(x.ash_pile); }},
      {"inventory without a list", 0x08000000, FosBody().u8s(0).body(inventory),
       [](const ActorBody& x) { EXPECT_EQ(x.inventory->at(0).item, 0xA1u); }},
      {"a broken inventory keeps the head", 0x31, FosBody().u8s(7).u32s(9).f32s(2).vsvals(1).refs(a),
       [](const ActorBody& x) {
         // Flags 0x31 are 0x01, 0x10 and 0x20: form flags, scale and inventory. The inventory
         // promises one entry and breaks off after its reference, which must not cost the values
         // before it.
         EXPECT_EQ(x.head_byte, 7);
         EXPECT_EQ(x.form_flags, 9u);
         EXPECT_EQ(x.scale, 2.0f);
         EXPECT_FALSE(x.inventory);
       }},
      {"no head byte", 0, FosBody(), nullptr},
      {"form flags without their separator", 0x01, FosBody().u8s(0).u32(5), nullptr},
      {"scale cut short", 0x10, FosBody().u8s(0).u16(5), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto body = body_of(save, c.flags, c.body);
    if (!c.check) {
      EXPECT_FALSE(body);
      continue;
    }
    ASSERT_TRUE(body) << body.error().message;
    c.check(*body);
  }
}

// Each case writes only the lists it expects to be read. A wrong choice in the reader would
// therefore misplace or miss a list and show up in the values.
TEST(ActorTail, TheHeadByteAndFlagsChooseTheActorValueLists) {
  const FosSave save;
  const FosRef package = FosRef::form(0x9A);
  const std::vector<FosAv> damage = {{16, 25}};
  const std::vector<FosAv> active = {{5, -1}, {6, 2}};
  const std::vector<AvEntry> damage_read = {{16, 25}};
  const std::vector<AvEntry> active_read = {{5, -1}, {6, 2}};
  struct Case {
    const char* name;
    std::uint8_t head;
    std::uint32_t flags;
    // Without a package the tail carries a null reference, and the state's tag is ignored; the
    // case with tag 99 relies on that.
    bool with_package;
    std::uint8_t tag;
    bool reads_damage;
    bool reads_active;
    // Set for a state that is written whole but has a tag the reader refuses.
    bool state_fails = false;
  };
  const Case cases[] = {
      {"package, no flags: both", 0, 0, true, 0, true, true},
      {"package, 0x100000: active only", 0, 0x100000, true, 0, false, true},
      {"package, both flags: both", 0, 0x300000, true, 16, true, true},
      {"package, 0x200000: damage only", 0, 0x200000, true, 0xFF, true, false},
      {"head 1 and no flags: neither", 1, 0, true, 0, false, false},
      {"head 4: neither", 4, 0x300000, true, 0, false, false},
      {"no package, 0x200000: damage", 0, 0x200000, false, 99, true, false},
      {"head 2, 0x100000: active", 2, 0x100000, true, 14, false, true},
      {"tag 12", 0, 0, true, 12, true, true},
      {"tag 13", 0, 0, true, 13, true, true},
      {"tag 5 fails the state", 0, 0, true, 5, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 2 is the number of entries in the counted list of tags 12 and 13, so those cases must
    // step over a list that is not empty.
    FosPackageState state{c.tag, c.with_package, 2, std::nullopt, std::nullopt};
    if (c.reads_damage) state.damage = damage;
    if (c.reads_active) state.active = active;
    FosBody body = FosBody().u8s(c.head).body(testing::fos_actor_tail(c.with_package ? package : FosRef::null()));
    // When neither list is expected the body ends with the package, since the reader stops there
    // too.
    if (c.reads_damage || c.reads_active) body.body(testing::fos_package_state(state));
    const auto x = body_of(save, c.flags, body);
    ASSERT_TRUE(x) << x.error().message;
    // Holds for the failing state as well: the package is read before the state and survives it.
    EXPECT_EQ(x->package, c.with_package ? std::optional<std::uint32_t>(0x9A) : std::nullopt);
    const bool read = !c.state_fails;
    EXPECT_EQ(x->av_damage, c.reads_damage && read ? damage_read : std::vector<AvEntry>{});
    EXPECT_EQ(x->av_active_modifiers, c.reads_active && read ? active_read : std::vector<AvEntry>{});
  }

  // A tail cut short before its package gives nothing.
  const auto cut = body_of(save, 0, FosBody().u8s(0).u8s(0).u8s(0));
  // Only two of the tail's fixed fields are there. The tail gives up, but the body still succeeds
  // with its head byte.
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->package);
}

// Calls the reader directly with both lists asked for, so that each limit can be told by its
// message. For the counted lists 256 is the last count accepted and 257 the first refused.
TEST(PackageState, CountsAndCodesOutOfRange) {
  // Each entry is valid by itself, so only their number can be refused.
  std::vector<FosAv> too_many(78, FosAv{1, 1});
  struct Case {
    const char* name;
    FosPackageState state;
    bool with_package;
    std::string error;
  };
  const Case cases[] = {
      {"78 damage entries", {0, true, 0, too_many, std::nullopt}, true, "actor av_damage count out of range"},
      {"damage index 77", {0, true, 0, std::vector<FosAv>{{77, 1}}, std::nullopt}, true,
       "actor av_damage code out of range"},
      {"78 active modifiers", {0, true, 0, std::vector<FosAv>{}, too_many}, true,
       "actor av_active_modifiers count out of range"},
      {"active index 77", {0, true, 0, std::vector<FosAv>{}, std::vector<FosAv>{{77, 1}}}, true,
       "actor av_active_modifiers code out of range"},
      {"unknown tag", {5, true, 0, std::vector<FosAv>{}, std::vector<FosAv>{}}, true, "unknown actor package state tag"},
      {"tag 12 with 257 entries", {12, true, 257, std::vector<FosAv>{}, std::vector<FosAv>{}}, true,
       "actor package 0x0C entry count out of range"},
      {"tag 13 with 257 refs", {13, true, 257, std::vector<FosAv>{}, std::vector<FosAv>{}}, true,
       "actor package 0x0D ref count out of range"},
      {"256 refs are fine", {13, true, 256, std::vector<FosAv>{}, std::vector<FosAv>{}}, true, ""},
      {"no package: the tag is not looked at", {5, false, 0, std::vector<FosAv>{}, std::vector<FosAv>{}}, false, ""},
  };
  for (const auto& c : cases) {
    const FosBody body = testing::fos_package_state(c.state);
    FosReader r(body.data());
    // Only the presence of a package matters here, not its id, so any number will do.
    const auto got = read_package_state(r, c.with_package ? std::optional<std::uint32_t>(1) : std::nullopt, true, true);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().message;
      // Reaching the end shows that nothing was left over: the counted list, the fixed fields and
      // both value lists took exactly the bytes written.
      EXPECT_TRUE(r.at_end()) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().message, c.error) << c.name;
    }
  }
}

// These two lists have no fixed place from the front; the reader finds the marker and works back
// from it.
TEST(ActorBody, ActorValueListsBeforeTheMarker) {
  const FosSave save;
  const std::vector<FosAv> permanent = {{3, 10}};
  const std::vector<FosAv> base = {{1, 5}, {2, 6}};
  const auto body = [&](bool with_base) {
    // Head byte 1, a null package and flags without 0x100000 or 0x200000 make the tail stop before
    // any state, so the bytes after it are only these lists and the marker. The permanent list
    // goes first and the base list, if any, next to the marker.
    FosBody b = FosBody().u8s(1).body(testing::fos_actor_tail(FosRef::null())).body(testing::fos_av_list(permanent));
    if (with_base) b.body(testing::fos_av_list(base));
    return b.bytes(testing::fos_av_marker());
  };
  struct Case {
    const char* name;
    std::uint32_t flags;
    FosBody body;
    std::vector<AvEntry> base;
    std::vector<AvEntry> permanent;
  };
  // A list is reported only when its flag is set, even if its bytes are there: with 0x400000 alone
  // the permanent list is present but stays empty in the result. With no marker neither list is
  // found, and the body still succeeds.
  const Case cases[] = {
      {"both lists", 0xC00000, body(true), {{1, 5}, {2, 6}}, {{3, 10}}},
      {"permanent right before the marker", 0x800000, body(false), {}, {{3, 10}}},
      {"base overrides alone", 0x400000, body(true), {{1, 5}, {2, 6}}, {}},
      {"neither flag", 0, body(true), {}, {}},
      {"no marker", 0xC00000, FosBody().u8s(1).body(testing::fos_av_list(base)), {}, {}},
  };
  for (const auto& c : cases) {
    const auto x = body_of(save, c.flags, c.body);
    ASSERT_TRUE(x) << c.name;
    EXPECT_EQ(x->av_base_overrides, c.base) << c.name;
    EXPECT_EQ(x->av_permanent, c.permanent) << c.name;
  }
}

}  // namespace
}  // namespace ziz::save
