/*
 * Writes small saves with FosWriter, reads them back and checks what the two readers pick, decode
 * and report as failures. The created-actor test puts all its forms in one save, so results are
 * matched by position. The actor-base test gives each case a save of its own, so a case expects
 * either one item or none.
 */
#include "ziz/save/fos/created_actors.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;
using Errors = std::vector<std::string>;

// The first three are the position, the last three the rotation.
const std::array<float, 6> POS = {1, 2, 3, 0.5f, 0.25f, 0};

TEST(CreatedActors, HeaderThenActorBody) {
  const FosRef base = FosRef::form(0xBA5E), cell = FosRef::form(0xCE11);
  // Each header shares the header byte 9 and the same cell; only the base and the six floats vary.
  const auto header = [&](FosRef b, std::array<float, 6> pos = POS) {
    return testing::fos_created_actor_header(b, pos, 9, cell);
  };
  std::array<float, 6> nan_rotation = POS;
  // Index 4 is the second rotation value, so the position stays finite and the rotation check
  // alone must catch it.
  nan_rotation[4] = std::numeric_limits<float>::quiet_NaN();

  FosWriter w;
  // Flag 0x10 puts a scale behind the head byte, here 1.5 after 2.
  w.change_form(1, FosRef::created(1), 0x10, FosBody().body(header(base)).u8s(2).f32s(1.5f).take());
  // A base that does not resolve leaves the field empty and does not fail the item.
  w.change_form(2, FosRef::created(2), 0, header(FosRef::bad()).u8s(0).take());
  w.change_form(1, FosRef::created(3), 0, header(base).take());  // no head byte: no body
  w.change_form(1, FosRef::created(4), 0x10, FosBody().body(header(base, nan_rotation)).u8s(0).f32s(1).take());
  // The count 2 covers the 0xFFFF bytes. The body then starts at 6, which must come back as the
  // head byte.
  w.change_form(1, FosRef::created(5), 0x04, header(base).vsval(2).sep().u16(0xFFFF).u8s(6).take());
  // Five bytes are announced and two follow, so the item succeeds with its header and no body.
  w.change_form(1, FosRef::created(6), 0x04, header(base).vsval(5).sep().u16(0).take());  // skip runs out
  // The RefId's 3 bytes and one float's 4 end at offset 7, where the second float asks for 4 more.
  w.change_form(1, FosRef::created(7), 0, FosBody().ref(base).f32(1).take());
  // Its id lies below the created range, so it gives no item, though its body is well formed.
  w.change_form(1, 0x100, 0x10, FosBody().body(header(base)).u8s(2).f32s(1.5f).take());  // a plugin's actor
  w.change_form(0, FosRef::created(8), 0, header(base).take());
  const auto items = read_created_actors(w.read_back());
  // Nine forms are written and seven come back: the last two are not picked, and the failures keep
  // their places in the order.
  EXPECT_EQ(testing::errors_of(items),
            (Errors{"<ok>", "<ok>", "<ok>", "created actor: non-finite position or rotation in created actor", "<ok>",
                    "<ok>", "created actor: 4 bytes past the end at 7"}));
  ASSERT_EQ(items.size(), 7u);

  const CreatedActor& first = *items[0];
  EXPECT_EQ(first.form_id, 0xFF000001u);
  EXPECT_EQ(first.change_type, 1);
  EXPECT_EQ(first.change_flags, 0x10u);
  EXPECT_EQ(first.base, 0xBA5Eu);
  EXPECT_EQ(first.cell, 0xCE11u);
  EXPECT_EQ(first.position, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(first.rotation, (std::array<float, 3>{0.5f, 0.25f, 0}));
  EXPECT_EQ(first.header_byte, 9);
  ASSERT_TRUE(first.body);
  EXPECT_EQ(first.body->head_byte, 2);
  EXPECT_EQ(first.body->scale, 1.5f);

  EXPECT_FALSE(items[1]->base);
  EXPECT_EQ(items[1]->change_type, 2);
  EXPECT_TRUE(items[1]->body);
  EXPECT_FALSE(items[2]->body);
  ASSERT_TRUE(items[4]->body);
  EXPECT_EQ(items[4]->body->head_byte, 6);
  EXPECT_FALSE(items[5]->body);
}

TEST(ActorBases, PickAndRead) {
  const FosRef a = FosRef::form(0x5B1), null = FosRef::null();
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint32_t form_id;
    std::uint32_t flags;
    FosBody body;
    std::function<void(const ActorBaseChange&)> check;  // null: no item
    std::string error = "";                              // or this failure item
  };
  // The failure texts show where reading stopped: the truncated block asks for its 20 bytes at
  // once, so with 19 present the error is still at offset 0.
  const Case cases[] = {
      {"every block", 10, 0x100, 0x0100023E,
       FosBody()
           .u8(0x03).fill(23).sep()
           .vsvals(3).refs(a).refs(null).refs(FosRef::bad()).vsvals(1).fill(3).sep()
           .fill(7).sep().fill(20).sep().fill(28).sep()
           .string("Sunny Smiles")
           .u8s(0),
       [](const ActorBaseChange& x) {
         EXPECT_EQ(x.change_type, 10);
         EXPECT_EQ(x.sex, false);  // the later byte wins
         EXPECT_EQ(x.essential, true);
         // The null and the unresolvable reference both come back empty, yet keep their slots
         // behind the first spell.
         EXPECT_EQ(x.spells, (std::vector<std::optional<std::uint32_t>>{0x5B1, std::nullopt, std::nullopt}));
         EXPECT_EQ(x.name, "Sunny Smiles");
       }},
      {"sex from the flag block", 11, 0x101, 0x02, FosBody().u8(0x01).fill(23).sep(),
       [](const ActorBaseChange& x) {
         EXPECT_EQ(x.sex, true);
         EXPECT_EQ(x.essential, false);
         // Without flag 0x20 the name is absent, which differs from the empty string that the next
         // case reads.
         EXPECT_FALSE(x.name);
       }},
      {"an empty name", 10, 0x102, 0x20, FosBody().string(""),
       [](const ActorBaseChange& x) { EXPECT_EQ(x.name, ""); }},
      {"a byte left over", 10, 0x103, 0x20, FosBody().string("").u8(0), nullptr,
       "actor base: bytes left after actor base record"},
      {"a truncated block", 10, 0x104, 0x08, FosBody().fill(19), nullptr, "actor base: 20 bytes past the end at 0"},
      {"the player's base form", 10, 0x7, 0x20, FosBody().string(""), nullptr},
      {"the player's base form as type 11", 11, 0x7, 0x20, FosBody().string("X"),
       [](const ActorBaseChange& x) { EXPECT_EQ(x.name, "X"); }},
      {"a flag outside the known blocks", 10, 0x105, 0x42, FosBody().u8(0x01).fill(23).sep(), nullptr},
      {"no flags", 10, 0x106, 0, FosBody(), nullptr},
      {"another type", 12, 0x107, 0x20, FosBody().string(""), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FosWriter w;
    w.change_form(c.type, c.form_id, c.flags, c.body.take());
    const auto items = read_actor_bases(w.read_back());
    // Neither a check nor an error text means that the form must not be picked at all, which is
    // not the same as a failure item.
    if (!c.check && c.error.empty()) {
      EXPECT_TRUE(items.empty());
      continue;
    }
    ASSERT_EQ(items.size(), 1u);
    if (!c.error.empty()) {
      ASSERT_FALSE(items[0]);
      EXPECT_EQ(items[0].error().message, c.error);
      continue;
    }
    // Puts the reader's own error text in the output when an item that should succeed fails.
    ASSERT_TRUE(items[0]) << items[0].error().message;
    EXPECT_EQ(items[0]->form_id, c.form_id);
    EXPECT_EQ(items[0]->change_flags, c.flags);
    c.check(*items[0]);
  }

  // A created form is never an actor base here.
  FosWriter w;
  // Type and flags would pass the pick, so the id alone keeps this form out.
  w.change_form(10, FosRef::created(1), 0x20, FosBody().string("").take());
  EXPECT_TRUE(read_actor_bases(w.read_back()).empty());
}

}  // namespace
}  // namespace ziz::save
