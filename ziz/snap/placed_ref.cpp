#include "ziz/snap/placed_ref.hpp"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "ziz/base/os_memory.hpp"
#include "ziz/base/pages_coming_in.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/snap/placed_ref_table.hpp"

namespace ziz::snap {

namespace {

Result<RefAmmo> read_ammo(SnapReader& r) {
  RefAmmo a;
  a.ammo = ZIZ_TRY(read_u32(r));
  a.count = ZIZ_TRY(read_i32(r));
  return a;
}

Result<EnableParent> read_enable_parent(SnapReader& r) {
  EnableParent e;
  e.parent = ZIZ_TRY(read_u32(r));
  e.invert = ZIZ_TRY(read_bool(r));
  e.second_flag = ZIZ_TRY(read_bool(r));
  return e;
}

Result<RefPrimitive> read_primitive(SnapReader& r) {
  RefPrimitive p;
  p.shape_two = ZIZ_TRY(read_bool(r));
  p.bounds = ZIZ_TRY(read_floats3(r));
  return p;
}

Result<ActivateParent> read_activate_parent(SnapReader& r) {
  ActivateParent a;
  a.parent = ZIZ_TRY(read_u32(r));
  a.delay = ZIZ_TRY(read_f32(r));
  return a;
}

Result<MapMarkerData> read_map_marker(SnapReader& r) {
  MapMarkerData m;
  m.flags = ZIZ_TRY(read_u8(r));
  m.kind = ZIZ_TRY(read_u8(r));
  return m;
}

}  // namespace

Result<std::optional<RefAmmo>> read_opt_ammo(SnapReader& r) {
  return read_optional(r, by<read_ammo>);
}

Result<RefLock> read_lock(SnapReader& r) {
  RefLock l;
  l.level = ZIZ_TRY(read_u8(r));
  l.key = ZIZ_TRY(read_opt_u32(r));
  l.leveled = ZIZ_TRY(read_bool(r));
  return l;
}

Result<std::optional<RefLock>> read_opt_lock(SnapReader& r) {
  return read_optional(r, by<read_lock>);
}

Result<RefTeleport> read_teleport(SnapReader& r) {
  RefTeleport t;
  t.door = ZIZ_TRY(read_u32(r));
  t.pos = ZIZ_TRY(read_floats3(r));
  t.rot = ZIZ_TRY(read_floats3(r));
  t.flag = ZIZ_TRY(read_bool(r));
  return t;
}

Result<std::optional<RefTeleport>> read_opt_teleport(SnapReader& r) {
  return read_optional(r, by<read_teleport>);
}

Result<std::optional<EnableParent>> read_opt_enable_parent(SnapReader& r) {
  return read_optional(r, by<read_enable_parent>);
}

Result<std::optional<RefPrimitive>> read_opt_primitive(SnapReader& r) {
  return read_optional(r, by<read_primitive>);
}

Result<std::vector<ActivateParent>> read_activate_parents(SnapReader& r) {
  return read_list(r, by<read_activate_parent>);
}

Result<std::optional<MapMarkerData>> read_opt_map_marker(SnapReader& r) {
  return read_optional(r, by<read_map_marker>);
}

Result<RefRadio> read_radio(SnapReader& r) {
  RefRadio radio;
  radio.radius = ZIZ_TRY(read_f32(r));
  radio.broadcast_type = ZIZ_TRY(read_u32(r));
  radio.static_level = ZIZ_TRY(read_f32(r));
  radio.pos_ref = ZIZ_TRY(read_opt_u32(r));
  return radio;
}

Result<std::optional<RefRadio>> read_opt_radio(SnapReader& r) {
  return read_optional(r, by<read_radio>);
}

namespace {

// One box for each reference with extra data (one in twenty, or more): its
// rare sub-records boxed again keep it to 216 bytes.
static_assert(sizeof(RefExtras) == 216);

// A placed reference decoded straight from the reader's buffer when it lies
// there whole: no refill tests and no error value per field. The record is
// taken in runs between its texts and its activate-parent list; each run is
// bounded once by its longest encoding (every varint at its ten-byte limit),
// and read unchecked inside. Whatever it does not take plainly (the buffer
// running out, a value out of range, bad UTF-8) leaves the reference to the
// field-by-field reader, whose errors and byte counts are the ones reported.
constexpr std::size_t VARINT_MAX = 10;  // a longer varint is refused
constexpr std::size_t OPT_U32 = 1 + VARINT_MAX;
constexpr std::size_t OPT_F32 = 1 + 4;

// u32_1, signature, and the editor id's presence and length.
constexpr std::size_t HEAD_MAX = VARINT_MAX + 4 + 1 + VARINT_MAX;
// From the base form to the activate-parent count.
constexpr std::size_t BODY_MAX = VARINT_MAX + OPT_U32 + OPT_U32 + 1 + VARINT_MAX + 1 + 12 + 12 + OPT_F32 +
                                 OPT_U32 + (1 + 2 * VARINT_MAX) + OPT_F32 + OPT_U32 +
                                 (1 + 1 + OPT_U32 + 1) + (1 + VARINT_MAX + 24 + 1) + (1 + VARINT_MAX + 2) +
                                 OPT_U32 + OPT_F32 + OPT_U32 + OPT_U32 + OPT_U32 + 1 + (1 + 1 + 12) + VARINT_MAX;
constexpr std::size_t ACTIVATE_PARENT_MAX = VARINT_MAX + 4;
// parent_activate_only, and the prompt's presence and length.
constexpr std::size_t PROMPT_MAX = 1 + 1 + VARINT_MAX;
// From the radiation to the radio.
constexpr std::size_t TAIL_MAX = OPT_F32 + OPT_F32 + OPT_U32 + OPT_U32 + (1 + 2) + (1 + 4 + VARINT_MAX + 4 + OPT_U32);
// From the teleport to the radio when all of it is absent: nine presence
// bytes and truth values, a zero activate-parent count, then a truth value
// and seven presence bytes.
constexpr std::size_t BARE_TAIL_BYTES = 9 + 1 + 8;
// From the scale to the radio when all of it is absent: the scale's, the
// item's three and the owner's and lock's presence bytes, then the bare tail.
constexpr std::size_t BARE_REST_BYTES = 6 + BARE_TAIL_BYTES;
// The room a table's run keeps before the buffer's end: the longest id,
// and all the fast reader asks room for in a reference without activate
// parents or a prompt. With less, the last few references of every block
// were refused for room and read field by field.
constexpr std::size_t LONGEST_ENTRY_RUN = VARINT_MAX + HEAD_MAX + BODY_MAX + PROMPT_MAX + TAIL_MAX;

#define ZIZ_HOT [[gnu::always_inline]] inline

class Cursor {
 public:
  explicit Cursor(ByteView b) : p_(b.data()), end_(b.data() + b.size()), start_(b.data()) {}
  bool ok() const { return ok_; }
  std::size_t used() const { return static_cast<std::size_t>(p_ - start_); }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
  // The next run of reads takes at most `n` bytes.
  bool room(std::size_t n) const { return ok_ && left() >= n; }

  // The reads below are unchecked: a run's `room` bounds them. A refusal
  // only marks the record; the run goes on over bytes that are there.
  ZIZ_HOT std::uint64_t varint() {
    std::uint64_t b = *p_++;
    if (b < 0x80) [[likely]]
      return b;
    std::uint64_t v = b & 0x7F;
    for (int shift = 7; shift < 70; shift += 7) {
      b = *p_++;
      v |= (b & 0x7F) << shift;
      if (b < 0x80) return v;
    }
    ok_ = false;
    return 0;
  }
  ZIZ_HOT std::uint32_t u32() {
    const std::uint64_t v = varint();
    if (v > 0xFFFFFFFFull) [[unlikely]]
      ok_ = false;
    return static_cast<std::uint32_t>(v);
  }
  ZIZ_HOT std::int32_t i32() {
    const std::int64_t v = zigzag_decode(varint());
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
      ok_ = false;
    return static_cast<std::int32_t>(v);
  }
  ZIZ_HOT std::uint8_t byte() { return *p_++; }
  ZIZ_HOT bool boolean() { return *p_++ != 0; }
  template <std::size_t N>
  ZIZ_HOT std::array<std::uint8_t, N> raw() {
    std::array<std::uint8_t, N> out;
    std::memcpy(out.data(), p_, N);
    p_ += N;
    return out;
  }
  ZIZ_HOT float f32() {
    float f;
    std::memcpy(&f, p_, 4);
    p_ += 4;
    return f;
  }
  // Copied straight into the record: three floats returned by value go
  // through the stack, and the record's store then waits on the reload.
  ZIZ_HOT void floats3(std::array<float, 3>& out) {
    std::memcpy(out.data(), p_, 12);
    p_ += 12;
  }
  ZIZ_HOT std::optional<std::uint32_t> opt_u32() {
    if (boolean()) return u32();
    return std::nullopt;
  }
  ZIZ_HOT std::optional<float> opt_f32() {
    if (boolean()) return f32();
    return std::nullopt;
  }
  // Whether the next `N` bytes are all zero (a run of absent fields), taken
  // with a few wide loads; they are passed over when they are.
  template <std::size_t N>
  ZIZ_HOT bool skip_zeros() {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= N; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p_ + i, 8);
      any |= w;
    }
    for (; i < N; ++i) any |= p_[i];
    if (any != 0) return false;
    p_ += N;
    return true;
  }

  // A text after its presence byte and length: checked against the buffer
  // itself, being of any length. Absent, or refused, reads as none.
  ZIZ_HOT std::optional<std::string_view> opt_text() {
    if (!boolean()) return std::nullopt;
    const std::uint64_t len = varint();
    if (!ok_ || len > left()) {
      ok_ = false;
      return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(len));
    p_ += len;
    if (!is_valid_utf8(text)) {
      ok_ = false;
      return std::nullopt;
    }
    return text;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  const std::uint8_t* start_;
  bool ok_ = true;
};

// A reference's extras box, made by the table's pool when it is read into
// a table. Out of line, as the list's sizing below: the fast reader's
// common path stays small enough for its field writes to be made in line.
[[gnu::noinline]] RefExtras& edit_extras(PlacedRef& p, BoxPool<RefExtras>* pool) {
  return pool != nullptr ? p.extras.edit(*pool) : p.extras.edit();
}

[[gnu::noinline]] ActivateParent* size_parents(RefExtras& x, std::size_t n) {
  x.activate_parents.resize(n);
  return x.activate_parents.data();
}

// The teleport to the radio, for the few references that have any of them:
// out of line, so that the common path below is half the size it was.
[[gnu::noinline]] std::size_t read_placed_ref_rest(Cursor c, PlacedRef& p, BoxPool<RefExtras>* pool, RefExtras* x) {
  const auto extras = [&]() __attribute__((always_inline)) -> RefExtras& {
    if (x == nullptr) x = &edit_extras(p, pool);
    return *x;
  };
  if (c.boolean()) {
    RefTeleport& t = extras().teleport.emplace();
    t.door = c.u32();
    c.floats3(t.pos);
    c.floats3(t.rot);
    t.flag = c.boolean();
  }
  if (c.boolean()) {
    EnableParent& e = extras().enable_parent.emplace();
    e.parent = c.u32();
    e.invert = c.boolean();
    e.second_flag = c.boolean();
  }
  if (c.boolean()) extras().linked_ref = c.u32();
  if (c.boolean()) extras().opt_f32_21 = c.f32();
  if (c.boolean()) extras().opt_u32_22 = c.u32();
  if (c.boolean()) extras().merchant_container = c.u32();
  if (c.boolean()) extras().map_marker_rep = c.u32();
  if (c.boolean()) extras().default_open = true;
  if (c.boolean()) {
    RefPrimitive& prim = extras().primitive.emplace();
    prim.shape_two = c.boolean();
    c.floats3(prim.bounds);
  }
  const std::uint64_t parent_count = c.varint();
  if (!c.ok()) return 0;
  if (parent_count > 0) {
    if (parent_count > c.left() / ACTIVATE_PARENT_MAX) return 0;
    ActivateParent* a = size_parents(extras(), static_cast<std::size_t>(parent_count));
    for (std::uint64_t i = 0; i < parent_count; ++i, ++a) {
      a->parent = c.u32();
      a->delay = c.f32();
    }
  }

  if (!c.room(PROMPT_MAX)) return 0;
  if (c.boolean()) extras().parent_activate_only = true;
  if (const auto prompt = c.opt_text()) extras().activation_prompt.emplace(*prompt);

  if (!c.room(TAIL_MAX)) return 0;
  if (c.boolean()) extras().radiation = c.f32();
  if (c.boolean()) extras().radius = c.f32();
  if (c.boolean()) extras().encounter_zone = c.u32();
  if (c.boolean()) extras().level_modifier = c.i32();
  if (c.boolean()) {
    const std::uint8_t flags = c.byte();
    extras().map_marker = MapMarkerData{flags, c.byte()};
  }
  if (c.boolean()) {
    RefRadio& radio = extras().radio.emplace();
    radio.radius = c.f32();
    radio.broadcast_type = c.u32();
    radio.static_level = c.f32();
    radio.pos_ref = c.opt_u32();
  }
  return c.ok() ? c.used() : 0;
}

// The bytes the reference took, or 0 when it is left to the field-by-field
// reader. The cursor is local so that it lives in registers: stores into
// the record's byte fields could otherwise alias it. Started on a cache
// line, as the table's loop below: the calls out of it for an editor id
// cost twice as much in one placement as in another.
[[gnu::aligned(64)]] std::size_t read_placed_ref_fast(ByteView buf, PlacedRef& p, BoxPool<RefExtras>* pool) {
  Cursor c(buf);
  // The extras box is made on the first field that needs it.
  RefExtras* x = nullptr;
  const auto extras = [&]() __attribute__((always_inline)) -> RefExtras& {
    if (x == nullptr) x = &edit_extras(p, pool);
    return *x;
  };
  if (!c.room(HEAD_MAX)) return 0;
  if (const std::uint32_t v = c.u32(); v != 0) [[unlikely]]
    extras().u32_1 = v;
  p.signature = c.raw<4>();
  if (const auto id = c.opt_text()) extras().editor_id.emplace(*id);

  if (!c.room(BODY_MAX)) return 0;
  p.base = c.u32();
  p.set_cell(c.opt_u32());
  if (c.boolean()) extras().opt_u32_6 = c.u32();
  p.byte_7 = c.byte();
  p.flags = c.u32();
  p.set_persistent(c.boolean());
  c.floats3(p.pos);
  c.floats3(p.rot);
  // A reference with no scale, item data, owner or lock, and nothing after,
  // as a plain static is: the six presence bytes and the bare tail are one
  // run of zeros, passed over whole.
  if (c.left() >= BARE_REST_BYTES && c.skip_zeros<BARE_REST_BYTES>()) {
    p.set_scale(std::nullopt);
    p.set_owner(std::nullopt);
    p.set_lock_in_line(std::nullopt);
    return c.ok() ? c.used() : 0;
  }
  p.set_scale(c.opt_f32());
  // An item's count, ammunition and condition: absent on most references.
  if (!c.skip_zeros<3>()) {
    if (c.boolean()) extras().count = c.i32();
    if (c.boolean()) {
      const std::uint32_t ammo = c.u32();
      extras().ammo = RefAmmo{ammo, c.i32()};
    }
    if (c.boolean()) extras().health = c.f32();
  }
  p.set_owner(c.opt_u32());
  if (c.boolean()) {
    RefLock l;
    l.level = c.byte();
    l.key = c.opt_u32();
    l.leveled = c.boolean();
    if (l.key) p.set_lock(l, pool);
    else p.set_lock_in_line(l);
  }
  // What follows is absent on most of the rest too: every presence byte and
  // truth value zero, and no activate parents.
  if (c.left() >= BARE_TAIL_BYTES && c.skip_zeros<BARE_TAIL_BYTES>()) return c.ok() ? c.used() : 0;
  return read_placed_ref_rest(c, p, pool, x);
}

#undef ZIZ_HOT

// A field of the extras box, stored only when the stream gives it a value,
// so that a reference with none of them holds no box.
bool given(bool v) { return v; }
template <class T>
bool given(const std::optional<T>& v) {
  return v.has_value();
}
template <class T>
bool given(const std::vector<T>& v) {
  return !v.empty();
}
template <class F, class V>
void keep_extra(PlacedRef& p, BoxPool<RefExtras>* pool, F RefExtras::* field, V&& v) {
  if (given(v)) edit_extras(p, pool).*field = std::forward<V>(v);
}

}  // namespace

Result<void> read_placed_ref_into(SnapReader& r, PlacedRef& p, BoxPool<RefExtras>* pool) {
  if (const ByteView buf = r.buffered(); buf.size() >= PLACED_REF_MIN_BYTES) {
    if (const std::size_t used = read_placed_ref_fast(buf, p, pool); used > 0) {
      r.skip(used);
      return {};
    }
    p = PlacedRef{};
  }
  p.set_u32_1(ZIZ_TRY(read_u32(r)), pool);
  p.signature = ZIZ_TRY(read_signature(r));
  keep_extra(p, pool, &RefExtras::editor_id, ZIZ_TRY(read_opt_string(r)));
  p.base = ZIZ_TRY(read_u32(r));
  p.set_cell(ZIZ_TRY(read_opt_u32(r)));
  keep_extra(p, pool, &RefExtras::opt_u32_6, ZIZ_TRY(read_opt_u32(r)));
  p.byte_7 = ZIZ_TRY(read_u8(r));
  p.flags = ZIZ_TRY(read_u32(r));
  p.set_persistent(ZIZ_TRY(read_bool(r)));
  p.pos = ZIZ_TRY(read_floats3(r));
  p.rot = ZIZ_TRY(read_floats3(r));
  p.set_scale(ZIZ_TRY(read_opt_f32(r)));
  keep_extra(p, pool, &RefExtras::count, ZIZ_TRY(read_opt_i32(r)));
  keep_extra(p, pool, &RefExtras::ammo, ZIZ_TRY(read_opt_ammo(r)));
  keep_extra(p, pool, &RefExtras::health, ZIZ_TRY(read_opt_f32(r)));
  p.set_owner(ZIZ_TRY(read_opt_u32(r)));
  p.set_lock(ZIZ_TRY(read_opt_lock(r)), pool);
  keep_extra(p, pool, &RefExtras::teleport, ZIZ_TRY(read_opt_teleport(r)));
  keep_extra(p, pool, &RefExtras::enable_parent, ZIZ_TRY(read_opt_enable_parent(r)));
  keep_extra(p, pool, &RefExtras::linked_ref, ZIZ_TRY(read_opt_u32(r)));
  keep_extra(p, pool, &RefExtras::opt_f32_21, ZIZ_TRY(read_opt_f32(r)));
  keep_extra(p, pool, &RefExtras::opt_u32_22, ZIZ_TRY(read_opt_u32(r)));
  keep_extra(p, pool, &RefExtras::merchant_container, ZIZ_TRY(read_opt_u32(r)));
  keep_extra(p, pool, &RefExtras::map_marker_rep, ZIZ_TRY(read_opt_u32(r)));
  keep_extra(p, pool, &RefExtras::default_open, ZIZ_TRY(read_bool(r)));
  keep_extra(p, pool, &RefExtras::primitive, ZIZ_TRY(read_opt_primitive(r)));
  keep_extra(p, pool, &RefExtras::activate_parents, ZIZ_TRY(read_activate_parents(r)));
  keep_extra(p, pool, &RefExtras::parent_activate_only, ZIZ_TRY(read_bool(r)));
  keep_extra(p, pool, &RefExtras::activation_prompt, ZIZ_TRY(read_opt_string(r)));
  keep_extra(p, pool, &RefExtras::radiation, ZIZ_TRY(read_opt_f32(r)));
  keep_extra(p, pool, &RefExtras::radius, ZIZ_TRY(read_opt_f32(r)));
  keep_extra(p, pool, &RefExtras::encounter_zone, ZIZ_TRY(read_opt_u32(r)));
  keep_extra(p, pool, &RefExtras::level_modifier, ZIZ_TRY(read_opt_i32(r)));
  keep_extra(p, pool, &RefExtras::map_marker, ZIZ_TRY(read_opt_map_marker(r)));
  keep_extra(p, pool, &RefExtras::radio, ZIZ_TRY(read_opt_radio(r)));
  return {};
}

// Started on a cache line, as the reader it calls.
[[gnu::aligned(64)]] Result<PlacedRefTable> read_placed_ref_table(SnapReader& r) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  PlacedRefTable::container_type items;
  // Reserved as by `read_flat_map_in_place`: no entry takes fewer than its
  // id's byte and the bare reference's.
  constexpr std::uint64_t MIN_ENTRY_BYTES = 1 + PLACED_REF_MIN_BYTES;
  if (const std::uint64_t rest = r.max_remaining(); rest != UINT64_MAX)
    items.reserve(static_cast<std::size_t>(std::min(count, rest / MIN_ENTRY_BYTES)));
  else
    reserve_capped(items, capped(r, count));
  back_with_huge_pages(items.data(), items.capacity() * sizeof(PlacedRefTable::value_type));
  // The huge pages between the ends come in on another core meanwhile: a
  // large world's table is tens of megabytes of fresh pages, whose zeroing
  // was a fifth of its reading. Not for a table that may outgrow its room,
  // whose block then goes while the pages still come in.
  std::optional<PagesComingIn> coming;
  if (items.capacity() >= count) coming.emplace(items.data(), items.capacity() * sizeof(PlacedRefTable::value_type));
  // The order check compares with the id taken last, held here rather than
  // read back from the entry before (-1 before the first).
  bool in_key_order = true;
  std::int64_t last_id = -1;
  const auto taken = [&](std::uint32_t id) {
    if (static_cast<std::int64_t>(id) <= last_id) in_key_order = false;
    last_id = id;
  };
  const auto entry = [&](std::uint32_t id) -> PlacedRef& {
    return items.emplace_back(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple()).second;
  };
  // The table's extras boxes, a few hundred to a heap block.
  BoxPool<RefExtras> boxes;
  constexpr std::uintptr_t PREFETCH_AHEAD = 8 * sizeof(PlacedRefTable::value_type);
  bool just_filled = false;
  while (items.size() < count) {
    // Entries straight from the buffer while it holds what the fast reader
    // asks room for, the longest id and the longest common reference; the
    // reader is moved on once per run.
    const ByteView buf = r.buffered();
    const std::size_t run_end = buf.size() < LONGEST_ENTRY_RUN ? 0 : buf.size() - LONGEST_ENTRY_RUN + 1;
    std::uint64_t left = count - items.size();
    std::size_t at = 0;
    while (left > 0 && at < run_end) {
      const ShortVarint id = decode_short_varint(buf.data() + at);
      if (id.length == 0 || id.value > 0xFFFFFFFFull) break;
      PlacedRef& p = entry(static_cast<std::uint32_t>(id.value));
      // The table is written once, front to back, far past the cache: the
      // line a few entries on is asked for while this one is decoded.
      __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(&p) + PREFETCH_AHEAD), 1);
      const std::size_t used = read_placed_ref_fast(buf.subspan(at + id.length), p, &boxes);
      if (used == 0) {
        items.pop_back();
        break;
      }
      taken(static_cast<std::uint32_t>(id.value));
      at += id.length + used;
      --left;
    }
    r.skip(at);
    if (left == 0) break;
    // A run that came near the buffer's end goes on once the buffer is
    // topped up: only where the data ends there, or the reference does not
    // read plainly, is the next entry read field by field.
    if (at >= run_end && (at > 0 || !just_filled)) {
      ZIZ_TRY(r.fill(SnapReader::BLOCK));
      just_filled = true;
      continue;
    }
    just_filled = false;
    // The entry the run stopped at, field by field: its errors are the ones
    // reported.
    const std::uint32_t id = ZIZ_TRY(read_u32(r));
    ZIZ_TRY(read_placed_ref_into(r, entry(id), &boxes));
    taken(id);
  }
  coming.reset();
  return PlacedRefTable::from_entries(std::move(items), in_key_order);
}

}  // namespace ziz::snap
