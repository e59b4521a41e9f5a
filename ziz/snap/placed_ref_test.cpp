#include "ziz/snap/placed_ref.hpp"

#include <gtest/gtest.h>

#include "testing/chunked_source.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;

// One placed reference, read as the world data's reader reads each.
Result<PlacedRef> read_one_ref(SnapReader& r) {
  PlacedRef p;
  ZIZ_TRY(read_placed_ref_into(r, p));
  return p;
}

// The same after a first byte that is read and dropped: with the source
// handing out everything at once, that read fills the buffer and the
// reference lies whole in it, so it is decoded there; handed out a byte at
// a time, it is read field by field.
Result<PlacedRef> read_ref_after_a_byte(SnapReader& r) {
  ZIZ_TRY(read_u8(r));
  return read_one_ref(r);
}

template <class F>
auto read_all(const Bytes& bytes, F&& f, std::uint64_t* consumed = nullptr) {
  MemorySource src(bytes);
  SnapReader r(src);
  auto out = f(r);
  if (consumed != nullptr) *consumed = r.consumed();
  return out;
}

TEST(PlacedRef, ReadsBackWhatTheWriterWrote) {
  for (const PlacedRef& p : {testing::full_placed_ref(), testing::bare_placed_ref()}) {
    SnapWriter w;
    testing::write_placed_ref(w, p);
    std::uint64_t consumed = 0;
    auto got = read_all(w.data(), read_one_ref, &consumed);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, p);
    EXPECT_EQ(consumed, w.size());
  }
}

// The optional fields held in line share one byte of presence bits: each is
// set and cleared alone, leaving the others as they were, and a cleared one
// leaves the reference as if it had never been set. The lock's key and
// leveled mark are bits of the same byte.
TEST(PlacedRef, InLineOptionalsSetAndClearAlone) {
  using Set = void (*)(PlacedRef&, bool);
  struct Case {
    const char* field;
    Set set;
  };
  const Case cases[] = {
      {"cell", [](PlacedRef& p, bool on) { p.set_cell(on ? std::optional<std::uint32_t>(0) : std::nullopt); }},
      {"scale", [](PlacedRef& p, bool on) { p.set_scale(on ? std::optional<float>(0.0f) : std::nullopt); }},
      {"owner", [](PlacedRef& p, bool on) { p.set_owner(on ? std::optional<std::uint32_t>(0) : std::nullopt); }},
      {"lock", [](PlacedRef& p, bool on) { p.set_lock(on ? std::optional<RefLock>(RefLock{}) : std::nullopt); }},
      {"persistent", [](PlacedRef& p, bool on) { p.set_persistent(on); }},
  };
  const auto present = [](const PlacedRef& p) {
    return std::vector<bool>{p.cell().has_value(), p.scale().has_value(), p.owner().has_value(),
                             p.lock().has_value(), p.persistent()};
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    PlacedRef p;
    cases[i].set(p, true);
    std::vector<bool> want(std::size(cases), false);
    want[i] = true;
    EXPECT_EQ(present(p), want) << cases[i].field;
    EXPECT_NE(p, PlacedRef{}) << cases[i].field;
    // Every other field set and cleared around it leaves it alone.
    for (const Case& other : cases) {
      if (&other == &cases[i]) continue;
      other.set(p, true);
      other.set(p, false);
    }
    EXPECT_EQ(present(p), want) << cases[i].field;
    cases[i].set(p, false);
    EXPECT_EQ(p, PlacedRef{}) << cases[i].field;
  }

  const RefLock locks[] = {
      {0, std::nullopt, false}, {255, 0u, false},         {1, std::nullopt, true},
      {100, 0xFFFFFFFFu, true}, {50, 0x7000u, false},
  };
  for (const RefLock& lock : locks) {
    PlacedRef p;
    p.set_cell(0xAAAAAAAAu);
    p.set_owner(0x55555555u);
    p.set_lock(lock);
    EXPECT_EQ(p.lock(), lock) << int(lock.level);
    EXPECT_TRUE(p.has_lock());
    EXPECT_EQ(p.held_lock(), lock) << int(lock.level);
    EXPECT_EQ(p.cell(), 0xAAAAAAAAu);
    EXPECT_EQ(p.owner(), 0x55555555u);
    EXPECT_FALSE(p.persistent());
    EXPECT_FALSE(p.scale());
  }
  // A lock's key is kept in the extras box: a lock set over a keyed one
  // keeps nothing of the old key.
  for (const RefLock& lock : locks) {
    PlacedRef over, fresh;
    over.set_lock(RefLock{9, 0x9999u, true});
    over.set_lock(lock);
    fresh.set_lock(lock);
    EXPECT_EQ(over.lock(), lock) << int(lock.level);
    EXPECT_EQ(over, fresh) << int(lock.level);
  }
  // So is a nonzero `u32_1`: zero set over it leaves a reference equal to
  // one that never had it, and a fresh zero makes no box.
  for (const std::uint32_t v : {0u, 1u, 0xFFFFFFFFu}) {
    PlacedRef over, fresh;
    over.set_u32_1(0x12345678u);
    over.set_u32_1(v);
    fresh.set_u32_1(v);
    EXPECT_EQ(over.u32_1(), v);
    EXPECT_EQ(over, fresh) << v;
    EXPECT_EQ(fresh.extras.boxed(), v != 0) << v;
  }
}

// Each truth flag read back alone leaves the others clear, and a lock (held
// in line) reads back with them.
TEST(PlacedRef, FlagsAndLockReadBackOneByOne) {
  struct Case {
    bool persistent, default_open, parent_activate_only, locked;
  };
  const Case cases[] = {
      {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
      {false, false, false, true}, {true, true, true, true},
  };
  for (const Case& c : cases) {
    PlacedRef p;
    p.set_persistent(c.persistent);
    if (c.default_open) p.extras.edit().default_open = true;
    if (c.parent_activate_only) p.extras.edit().parent_activate_only = true;
    if (c.locked) p.set_lock(RefLock{75, 0x1234u, true});
    SnapWriter w;
    testing::write_placed_ref(w, p);
    auto got = read_all(w.data(), read_one_ref);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->persistent(), c.persistent);
    EXPECT_EQ(got->extras->default_open, c.default_open);
    EXPECT_EQ(got->extras->parent_activate_only, c.parent_activate_only);
    ASSERT_EQ(got->lock().has_value(), c.locked);
    if (c.locked) { EXPECT_EQ(*got->lock(), (RefLock{75, 0x1234u, true})); }
    EXPECT_EQ(*got, p);
  }
}

// A reference takes an extras box only when the stream gives one of its
// fields a value, whether it is decoded in the buffer or field by field; and
// with the box, the field reads back. Each field is given alone, and again
// beside a lock, so that every presence byte after the rotation is the only
// one set (a record with none of them is passed over as one run of zeros)
// and the record is followed by zeros that are not its own.
TEST(PlacedRef, ExtrasBoxOnlyForAFieldThatIsThere) {
  using Set = void (*)(PlacedRef&);
  struct Case {
    const char* field;
    Set set;
    bool boxed;
  };
  const Case cases[] = {
      {"none", nullptr, false},
      {"scale", [](PlacedRef& p) { p.set_scale(0.0f); }, false},
      {"owner", [](PlacedRef& p) { p.set_owner(0); }, false},
      {"editor_id", [](PlacedRef& p) { p.extras.edit().editor_id = "Named"; }, true},
      {"opt_u32_6", [](PlacedRef& p) { p.extras.edit().opt_u32_6 = 0; }, true},
      {"count", [](PlacedRef& p) { p.extras.edit().count = 0; }, true},
      {"ammo", [](PlacedRef& p) { p.extras.edit().ammo = RefAmmo{}; }, true},
      {"health", [](PlacedRef& p) { p.extras.edit().health = 0.0f; }, true},
      {"teleport", [](PlacedRef& p) { p.extras.edit().teleport = RefTeleport{}; }, true},
      {"enable_parent", [](PlacedRef& p) { p.extras.edit().enable_parent = EnableParent{}; }, true},
      {"linked_ref", [](PlacedRef& p) { p.extras.edit().linked_ref = 0; }, true},
      {"opt_f32_21", [](PlacedRef& p) { p.extras.edit().opt_f32_21 = 0.0f; }, true},
      {"opt_u32_22", [](PlacedRef& p) { p.extras.edit().opt_u32_22 = 0; }, true},
      {"merchant_container", [](PlacedRef& p) { p.extras.edit().merchant_container = 0; }, true},
      {"map_marker_rep", [](PlacedRef& p) { p.extras.edit().map_marker_rep = 0; }, true},
      {"default_open", [](PlacedRef& p) { p.extras.edit().default_open = true; }, true},
      {"primitive", [](PlacedRef& p) { p.extras.edit().primitive = RefPrimitive{}; }, true},
      {"activate_parents", [](PlacedRef& p) { p.extras.edit().activate_parents = {{}}; }, true},
      {"parent_activate_only", [](PlacedRef& p) { p.extras.edit().parent_activate_only = true; }, true},
      {"activation_prompt", [](PlacedRef& p) { p.extras.edit().activation_prompt = ""; }, true},
      {"radiation", [](PlacedRef& p) { p.extras.edit().radiation = 0.0f; }, true},
      {"radius", [](PlacedRef& p) { p.extras.edit().radius = 0.0f; }, true},
      {"encounter_zone", [](PlacedRef& p) { p.extras.edit().encounter_zone = 0; }, true},
      {"level_modifier", [](PlacedRef& p) { p.extras.edit().level_modifier = 0; }, true},
      {"map_marker", [](PlacedRef& p) { p.extras.edit().map_marker = MapMarkerData{}; }, true},
      {"radio", [](PlacedRef& p) { p.extras.edit().radio = RefRadio{}; }, true},
      {"lock_key", [](PlacedRef& p) { p.set_lock(RefLock{3, 0u, false}); }, true},
      {"u32_1", [](PlacedRef& p) { p.set_u32_1(3); }, true},
      {"u32_1 wide", [](PlacedRef& p) { p.set_u32_1(0x80000000u); }, true},
  };
  for (const Case& c : cases) {
    for (const bool locked : {false, true}) {
      PlacedRef p = testing::bare_placed_ref();
      if (locked) p.set_lock(RefLock{});
      if (c.set != nullptr) c.set(p);
      SnapWriter w;
      testing::write_placed_ref(w, p);
      Bytes in{0};
      in.insert(in.end(), w.data().begin(), w.data().end());
      const std::size_t size = in.size();
      in.resize(size + 400, 0);  // room for every run of the record
      for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}}) {
        const std::string where =
            std::string(c.field) + (locked ? ", locked" : "") + ", chunk " + std::to_string(chunk);
        testing::ChunkedSource src(in, chunk == 0 ? std::vector<std::size_t>{} : std::vector{chunk}, true);
        SnapReader r(src);
        auto got = read_ref_after_a_byte(r);
        ASSERT_TRUE(got) << where << ": " << got.error().message;
        EXPECT_EQ(r.consumed(), size) << where;
        EXPECT_EQ(got->extras.boxed(), c.boxed) << where;
        EXPECT_EQ(*got, p) << where;
      }
    }
  }
}

// The reservation for a table of references counts on no reference being
// shorter than this.
TEST(PlacedRef, ShortestEncoding) {
  SnapWriter w;
  testing::write_placed_ref(w, PlacedRef{});
  EXPECT_EQ(w.size(), PLACED_REF_MIN_BYTES);
}

// The byte layout spelled out field by field with bare primitives, so that a
// field order shared by a wrong reader and a wrong writer still shows.
TEST(PlacedRef, WireLayout) {
  SnapWriter w;
  w.u32(1).signature("REFR").present(true).string("Door01").u32(0x2001);
  w.present(true).u32(0x6000).present(true).u32(6).u8(7).u32(0x800).boolean(true);
  w.f32(1).f32(2).f32(3).f32(4).f32(5).f32(6);
  w.present(true).f32(0.5f);                                     // scale
  w.present(true).i32(-4);                                       // count
  w.present(true).u32(0xA0).i32(-12);                            // ammo, count
  w.present(true).f32(0.25f);                                    // health
  w.present(true).u32(0xB0);                                     // owner
  w.present(true).u8(50).present(true).u32(0xC0).boolean(true);  // lock
  w.present(true).u32(0xD0).f32(7).f32(8).f32(9).f32(10).f32(11).f32(12).boolean(true);
  w.present(true).u32(0xE0).boolean(true).boolean(false);  // enable parent
  w.present(true).u32(0xF0);                               // linked ref
  w.present(true).f32(21);
  w.present(true).u32(22);
  w.present(true).u32(0x100);                              // merchant container
  w.present(true).u32(0x110);                              // map marker reputation
  w.boolean(true);                                         // default open
  w.present(true).boolean(false).f32(13).f32(14).f32(15);  // primitive
  w.count(1).u32(0x120).f32(0.75f);                        // activate parents
  w.boolean(true).present(true).string("Push");
  w.present(true).f32(30).present(true).f32(31).present(true).u32(0x130);
  w.present(true).i32(-1);      // level modifier
  w.present(true).u8(2).u8(9);  // map marker
  w.present(true).f32(100).u32(4).f32(0.5f).present(true).u32(0x140);

  PlacedRef want;
  RefExtras& x = want.extras.edit();
  want.set_u32_1(1);
  want.signature = testing::sig("REFR");
  x.editor_id = "Door01";
  want.base = 0x2001;
  want.set_cell(0x6000);
  x.opt_u32_6 = 6;
  want.byte_7 = 7;
  want.flags = 0x800;
  want.set_persistent(true);
  want.pos = {1, 2, 3};
  want.rot = {4, 5, 6};
  want.set_scale(0.5f);
  x.count = -4;
  x.ammo = RefAmmo{0xA0, -12};
  x.health = 0.25f;
  want.set_owner(0xB0);
  want.set_lock(RefLock{50, 0xC0u, true});
  x.teleport = RefTeleport{0xD0, {7, 8, 9}, {10, 11, 12}, true};
  x.enable_parent = EnableParent{0xE0, true, false};
  x.linked_ref = 0xF0;
  x.opt_f32_21 = 21;
  x.opt_u32_22 = 22;
  x.merchant_container = 0x100;
  x.map_marker_rep = 0x110;
  x.default_open = true;
  x.primitive = RefPrimitive{false, {13, 14, 15}};
  x.activate_parents = {{0x120, 0.75f}};
  x.parent_activate_only = true;
  x.activation_prompt = "Push";
  x.radiation = 30;
  x.radius = 31;
  x.encounter_zone = 0x130;
  x.level_modifier = -1;
  x.map_marker = MapMarkerData{2, 9};
  x.radio = RefRadio{100, 4, 0.5f, 0x140u};

  std::uint64_t consumed = 0;
  auto got = read_all(w.data(), read_one_ref, &consumed);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, want);
  EXPECT_EQ(consumed, w.size());
  SnapWriter again;
  testing::write_placed_ref(again, want);
  EXPECT_EQ(again.data(), w.data());
}

// Every field present, as in the wire layout above, with the encoding of
// the named field replaced by `encoding`.
Bytes full_ref_with(std::string_view field, const Bytes& encoding) {
  SnapWriter w;
  const auto put = [&](std::string_view name, auto&& usual) {
    if (name == field) w.bytes(encoding);
    else usual();
  };
  w.u32(1).signature("REFR");
  put("editor id", [&] { w.present(true).string("Door01"); });
  put("base", [&] { w.u32(0x2001); });
  w.present(true).u32(0x6000).present(true).u32(6).u8(7).u32(0x800).boolean(true);
  w.f32(1).f32(2).f32(3).f32(4).f32(5).f32(6);
  w.present(true).f32(0.5f).present(true).i32(-4).present(true).u32(0xA0).i32(-12);
  w.present(true).f32(0.25f).present(true).u32(0xB0);
  put("lock", [&] { w.present(true).u8(50).present(true).u32(0xC0).boolean(true); });
  w.present(true).u32(0xD0).f32(7).f32(8).f32(9).f32(10).f32(11).f32(12).boolean(true);
  w.present(true).u32(0xE0).boolean(true).boolean(false);
  w.present(true).u32(0xF0).present(true).f32(21).present(true).u32(22);
  w.present(true).u32(0x100).present(true).u32(0x110).boolean(true);
  w.present(true).boolean(false).f32(13).f32(14).f32(15);
  put("parents", [&] { w.count(1).u32(0x120).f32(0.75f); });
  w.boolean(true);
  put("prompt", [&] { w.present(true).string("Push"); });
  w.present(true).f32(30).present(true).f32(31);
  put("zone", [&] { w.present(true).u32(0x130); });
  w.present(true).i32(-1).present(true).u8(2).u8(9).present(true).f32(100);
  put("broadcast", [&] { w.u32(4); });
  w.f32(0.5f).present(true).u32(0x140);
  return w.take();
}

// A reference lying whole in the buffer is decoded there; one handed out a
// byte at a time goes field by field. Both give the same reference, or the
// same refusal with the reader at the same byte.
TEST(PlacedRef, BufferedAndFieldByFieldReadsAgree) {
  struct Case {
    const char* field;
    Bytes encoding;
    const char* error;  // null: reads
  };
  const Bytes ten_continued{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
  const Case cases[] = {
      {"", {}, nullptr},
      {"base", {0x81, 0x80, 0x80, 0x80, 0x80, 0x00}, nullptr},  // 1 in six bytes
      {"base", ten_continued, "varint too long"},
      {"zone", {1, 0x80, 0x80, 0x80, 0x80, 0x10}, "out of range for u32"},
      {"broadcast", SnapWriter().varint(1ull << 32).take(), "out of range for u32"},
      {"lock", SnapWriter().present(true).u8(1).present(true).varint(1ull << 40).take(), "out of range for u32"},
      {"prompt", {1, 2, 0xC3, 0x28}, "bad UTF-8"},
      {"editor id", {1, 0x80, 0x80, 0x04}, nullptr},  // 65,536 bytes: past the end
      {"parents", SnapWriter().count(3).u32(1).f32(0).u32(2).f32(1).u32(3).f32(2).take(), nullptr},
      {"parents", SnapWriter().count(1ull << 40).take(), nullptr},  // past the end
      {"parents", SnapWriter().count(1).bytes(ten_continued).f32(0).take(), "varint too long"},
  };
  auto run = [](const Bytes& ref, std::vector<std::size_t> chunks) {
    Bytes in{0};
    in.insert(in.end(), ref.begin(), ref.end());
    testing::ChunkedSource src(in, std::move(chunks), true);
    SnapReader r(src);
    auto got = read_ref_after_a_byte(r);
    return std::pair(got ? std::optional(*got) : std::nullopt,
                     std::pair(got ? std::string() : got.error().message, r.consumed()));
  };
  for (const Case& c : cases) {
    Bytes in = full_ref_with(c.field, c.encoding);
    in.resize(in.size() + 400, 0);  // room for every run of the record
    const auto whole = run(in, {});
    EXPECT_EQ(whole, run(in, {1})) << c.field;
    if (c.error != nullptr) { EXPECT_EQ(whole.second.first, c.error) << c.field; }
  }
  EXPECT_TRUE(run(full_ref_with("", {}), {}).first.has_value());
}

TEST(PlacedRef, PresenceAndTruthBytesAreAnyNonZero) {
  // Bare record, but every presence and truth byte 0x02..0xFF rather than 1.
  SnapWriter w;
  w.u32(0).signature("REFR").u8(0).u32(9).u8(0x02).u32(0x6000).u8(0).u8(0xFE).u32(0).u8(0x05);
  for (int i = 0; i < 6; ++i) w.f32(0);
  for (int i = 0; i < 13; ++i) w.u8(0);  // fields 12 to 24 absent
  w.u8(0x80);                            // default open
  w.u8(0).count(0).u8(0xFF);             // no primitive, no parents, parent-activate-only
  for (int i = 0; i < 7; ++i) w.u8(0);   // fields 29 to 35 absent
  auto got = read_all(w.data(), read_one_ref);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->cell(), 0x6000u);
  EXPECT_EQ(got->byte_7, 0xFE);  // a raw byte, not a truth value
  EXPECT_TRUE(got->persistent());
  EXPECT_TRUE(got->extras->default_open);
  EXPECT_TRUE(got->extras->parent_activate_only);

  SnapWriter prim;
  testing::write_opt_primitive(prim, RefPrimitive{});
  Bytes shape = prim.take();
  shape[1] = 0x05;  // the shape flag byte
  EXPECT_EQ(read_all(shape, read_opt_primitive).value()->type_number(), 2);
}

TEST(PlacedRef, DerivedValues) {
  struct Case {
    std::uint32_t flags;
    bool persistent_byte;
    bool enabled;
    bool persistent;
  };
  const Case cases[] = {
      {0x000, false, true, false}, {0x800, false, false, false}, {0x400, false, true, true},
      {0x000, true, true, true},   {0xC00, false, false, true},
  };
  for (const Case& c : cases) {
    PlacedRef p;
    p.flags = c.flags;
    p.set_persistent(c.persistent_byte);
    EXPECT_EQ(p.initially_enabled(), c.enabled) << c.flags;
    EXPECT_EQ(p.is_persistent(), c.persistent) << c.flags;
  }
  PlacedRef p = testing::bare_placed_ref();
  EXPECT_EQ(p.scale_or_default(), 1.0f);
  EXPECT_EQ(p.count_or_default(), 1);
  EXPECT_TRUE(p.is_actor());
  p.signature = testing::sig("ACRE");
  EXPECT_TRUE(p.is_actor());
  p.signature = testing::sig("ACHX");
  EXPECT_FALSE(p.is_actor());
}

TEST(PlacedRef, Errors) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
    std::uint64_t consumed;  // where the reader stands after the failure
  };
  // The bare reference's fields up to and including the scale (field 12).
  auto lead = [](SnapWriter& w) -> SnapWriter& {
    w.u32(3).signature("ACHR").u8(0).u32(0x2004).u8(0).u8(0).u8(1).u32(0x800).u8(0);
    for (int i = 0; i < 6; ++i) w.f32(0);
    return w.u8(0);
  };
  SnapWriter base_too_big;
  base_too_big.u32(0).signature("REFR").u8(0).varint(4294967296ull);
  SnapWriter count_w;
  lead(count_w).u8(1).varint(4294967296ull);
  const Bytes count_too_big = count_w.take();
  SnapWriter parents_w;
  lead(parents_w).u8(0);                         // count
  for (int i = 0; i < 11; ++i) parents_w.u8(0);  // fields 14 to 24
  parents_w.u8(0).u8(0);                         // default open, primitive
  parents_w.count(3).u32(1).f32(0).u32(2).f32(0);
  const Bytes parents = parents_w.take();
  const Case cases[] = {
      {"base past u32", base_too_big.take(), "out of range for u32", 11},
      {"parents run out", parents, fmt::format("1 bytes past the end at {}", parents.size()),
       parents.size()},
      {"count past i32", count_too_big, "out of range for i32", count_too_big.size()},
  };
  for (const Case& c : cases) {
    std::uint64_t consumed = 0;
    auto got = read_all(c.bytes, read_one_ref, &consumed);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().message, c.error) << c.name;
    EXPECT_EQ(consumed, c.consumed) << c.name;
  }
}

}  // namespace
}  // namespace ziz::snap
