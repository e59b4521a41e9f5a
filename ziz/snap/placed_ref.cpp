#include "ziz/snap/placed_ref.hpp"

#include <cstring>

#include "ziz/base/windows_1252.hpp"

namespace ziz::snap {

bool PlacedRef::is_actor() const {
  constexpr Signature ACHR{'A', 'C', 'H', 'R'};
  constexpr Signature ACRE{'A', 'C', 'R', 'E'};
  return signature == ACHR || signature == ACRE;
}

std::optional<std::string_view> PlacedRef::level_mult_setting() const {
  if (!level_modifier || *level_modifier < 0 || *level_modifier > 3) return std::nullopt;
  return LEVELED_ACTOR_MULT_SETTINGS[*level_modifier];
}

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

Result<PlacedRef> read_placed_ref(SnapReader& r) {
  PlacedRef p;
  ZIZ_TRY(read_placed_ref_into(r, p));
  return p;
}

namespace {

// A placed reference decoded straight from the reader's buffer when it lies
// there whole: no refill tests and no error value per field. Whatever it
// does not take plainly (the buffer running out, a value out of range, bad
// UTF-8) leaves the reference to the field-by-field reader, whose errors and
// byte counts are the ones reported.
class Cursor {
 public:
  explicit Cursor(ByteView b) : p_(b.data()), end_(b.data() + b.size()), start_(b.data()) {}
  bool ok() const { return ok_; }
  std::size_t used() const { return static_cast<std::size_t>(p_ - start_); }

  std::uint64_t varint() {
    if (p_ < end_ && *p_ < 0x80) [[likely]]
      return *p_++;
    std::uint64_t v = 0;
    for (int i = 0; i < 10 && p_ < end_; ++i) {
      const std::uint8_t b = *p_++;
      v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) return v;
    }
    return stop();
  }
  std::uint32_t u32() {
    const std::uint64_t v = varint();
    return v > 0xFFFFFFFFull ? static_cast<std::uint32_t>(stop()) : static_cast<std::uint32_t>(v);
  }
  std::int32_t i32() {
    const std::int64_t v = zigzag_decode(varint());
    return v < INT32_MIN || v > INT32_MAX ? static_cast<std::int32_t>(stop()) : static_cast<std::int32_t>(v);
  }
  std::uint8_t byte() { return p_ < end_ ? *p_++ : static_cast<std::uint8_t>(stop()); }
  bool boolean() { return byte() != 0; }
  template <std::size_t N>
  std::array<std::uint8_t, N> raw() {
    std::array<std::uint8_t, N> out{};
    if (static_cast<std::size_t>(end_ - p_) < N) {
      stop();
      return out;
    }
    std::memcpy(out.data(), p_, N);
    p_ += N;
    return out;
  }
  float f32() { return std::bit_cast<float>(raw<4>()); }
  std::array<float, 3> floats3() { return std::bit_cast<std::array<float, 3>>(raw<12>()); }
  void string(std::string& out) {
    const std::uint64_t len = varint();
    if (len > static_cast<std::uint64_t>(end_ - p_)) {
      stop();
      return;
    }
    out.assign(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(len));
    p_ += len;
    if (!is_valid_utf8(out)) stop();
  }
  // As many entries of at least `min_bytes` each as the buffer can hold.
  std::size_t count(std::size_t min_bytes) {
    const std::uint64_t n = varint();
    return n > static_cast<std::uint64_t>(end_ - p_) / min_bytes ? static_cast<std::size_t>(stop())
                                                                 : static_cast<std::size_t>(n);
  }

 private:
  std::uint64_t stop() {
    ok_ = false;
    p_ = end_;
    return 0;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  const std::uint8_t* start_;
  bool ok_ = true;
};

template <class T, class Read>
void opt(Cursor& c, PackedOptional<T>& field, Read read) {
  if (c.boolean()) field = read();
  else field = std::nullopt;
}
template <class T, class Read>
void opt(Cursor& c, BoxedOptional<T>& field, Read read) {
  if (c.boolean()) read(field.emplace());
  else field = std::nullopt;
}

void read_placed_ref_fast(Cursor& c, PlacedRef& p) {
  const auto u32 = [&c] { return c.u32(); };
  const auto i32 = [&c] { return c.i32(); };
  const auto f32 = [&c] { return c.f32(); };
  p.u32_1 = c.u32();
  p.signature = c.raw<4>();
  opt(c, p.editor_id, [&c](std::string& s) { c.string(s); });
  p.base = c.u32();
  opt(c, p.cell, u32);
  opt(c, p.opt_u32_6, u32);
  p.byte_7 = c.byte();
  p.flags = c.u32();
  p.persistent = c.boolean();
  p.pos = c.floats3();
  p.rot = c.floats3();
  opt(c, p.scale, f32);
  opt(c, p.count, i32);
  opt(c, p.ammo, [&c](RefAmmo& a) {
    a.ammo = c.u32();
    a.count = c.i32();
  });
  opt(c, p.health, f32);
  opt(c, p.owner, u32);
  if (c.boolean()) {
    RefLock& l = p.lock.emplace();
    l.level = c.byte();
    l.key = c.boolean() ? std::optional<std::uint32_t>(c.u32()) : std::nullopt;
    l.leveled = c.boolean();
  } else {
    p.lock.reset();
  }
  opt(c, p.teleport, [&c](RefTeleport& t) {
    t.door = c.u32();
    t.pos = c.floats3();
    t.rot = c.floats3();
    t.flag = c.boolean();
  });
  opt(c, p.enable_parent, [&c](EnableParent& e) {
    e.parent = c.u32();
    e.invert = c.boolean();
    e.second_flag = c.boolean();
  });
  opt(c, p.linked_ref, u32);
  opt(c, p.opt_f32_21, f32);
  opt(c, p.opt_u32_22, u32);
  opt(c, p.merchant_container, u32);
  opt(c, p.map_marker_rep, u32);
  p.default_open = c.boolean();
  opt(c, p.primitive, [&c](RefPrimitive& prim) {
    prim.shape_two = c.boolean();
    prim.bounds = c.floats3();
  });
  if (const std::size_t n = c.count(5); n > 0) {  // a u32 and a float each
    std::vector<ActivateParent> parents(n);
    for (ActivateParent& a : parents) {
      a.parent = c.u32();
      a.delay = c.f32();
    }
    p.activate_parents = std::move(parents);
  } else {
    p.activate_parents = {};
  }
  p.parent_activate_only = c.boolean();
  opt(c, p.activation_prompt, [&c](std::string& s) { c.string(s); });
  opt(c, p.radiation, f32);
  opt(c, p.radius, f32);
  opt(c, p.encounter_zone, u32);
  opt(c, p.level_modifier, i32);
  if (c.boolean()) {
    const std::uint8_t flags = c.byte();
    p.map_marker = MapMarkerData{flags, c.byte()};
  } else {
    p.map_marker.reset();
  }
  opt(c, p.radio, [&c](RefRadio& radio) {
    radio.radius = c.f32();
    radio.broadcast_type = c.u32();
    radio.static_level = c.f32();
    radio.pos_ref = c.boolean() ? std::optional<std::uint32_t>(c.u32()) : std::nullopt;
  });
}

}  // namespace

Result<void> read_placed_ref_into(SnapReader& r, PlacedRef& p) {
  if (const ByteView buf = r.buffered(); buf.size() >= PLACED_REF_MIN_BYTES) {
    Cursor c(buf);
    read_placed_ref_fast(c, p);
    if (c.ok()) {
      r.skip(c.used());
      return {};
    }
    p = PlacedRef{};
  }
  p.u32_1 = ZIZ_TRY(read_u32(r));
  p.signature = ZIZ_TRY(read_signature(r));
  p.editor_id = ZIZ_TRY(read_opt_string(r));
  p.base = ZIZ_TRY(read_u32(r));
  p.cell = ZIZ_TRY(read_opt_u32(r));
  p.opt_u32_6 = ZIZ_TRY(read_opt_u32(r));
  p.byte_7 = ZIZ_TRY(read_u8(r));
  p.flags = ZIZ_TRY(read_u32(r));
  p.persistent = ZIZ_TRY(read_bool(r));
  p.pos = ZIZ_TRY(read_floats3(r));
  p.rot = ZIZ_TRY(read_floats3(r));
  p.scale = ZIZ_TRY(read_opt_f32(r));
  p.count = ZIZ_TRY(read_opt_i32(r));
  p.ammo = ZIZ_TRY(read_opt_ammo(r));
  p.health = ZIZ_TRY(read_opt_f32(r));
  p.owner = ZIZ_TRY(read_opt_u32(r));
  p.lock = ZIZ_TRY(read_opt_lock(r));
  p.teleport = ZIZ_TRY(read_opt_teleport(r));
  p.enable_parent = ZIZ_TRY(read_opt_enable_parent(r));
  p.linked_ref = ZIZ_TRY(read_opt_u32(r));
  p.opt_f32_21 = ZIZ_TRY(read_opt_f32(r));
  p.opt_u32_22 = ZIZ_TRY(read_opt_u32(r));
  p.merchant_container = ZIZ_TRY(read_opt_u32(r));
  p.map_marker_rep = ZIZ_TRY(read_opt_u32(r));
  p.default_open = ZIZ_TRY(read_bool(r));
  p.primitive = ZIZ_TRY(read_opt_primitive(r));
  p.activate_parents = ZIZ_TRY(read_activate_parents(r));
  p.parent_activate_only = ZIZ_TRY(read_bool(r));
  p.activation_prompt = ZIZ_TRY(read_opt_string(r));
  p.radiation = ZIZ_TRY(read_opt_f32(r));
  p.radius = ZIZ_TRY(read_opt_f32(r));
  p.encounter_zone = ZIZ_TRY(read_opt_u32(r));
  p.level_modifier = ZIZ_TRY(read_opt_i32(r));
  p.map_marker = ZIZ_TRY(read_opt_map_marker(r));
  p.radio = ZIZ_TRY(read_opt_radio(r));
  return {};
}

}  // namespace ziz::snap
