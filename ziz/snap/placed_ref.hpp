#pragma once
// A placed reference as the plugins author it: base form, cell, position,
// flags, and the optional extra data that reference records attach.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/optional_fields.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Ammunition that comes with a placed item.
struct RefAmmo {
  std::uint32_t ammo = 0;
  std::int32_t count = 0;
  friend bool operator==(const RefAmmo&, const RefAmmo&) = default;
};

// Seven bytes with no alignment, so that a reference holds its lock in line.
struct RefLock {
  std::uint8_t level = 0;  // as stored; a leveled lock derives its level at run time
  PackedOptional<std::uint32_t> key;
  bool leveled = false;
  friend bool operator==(const RefLock&, const RefLock&) = default;
};

struct RefTeleport {
  std::uint32_t door = 0;
  std::array<float, 3> pos{};
  std::array<float, 3> rot{};
  bool flag = false;
  friend bool operator==(const RefTeleport&, const RefTeleport&) = default;
};

struct EnableParent {
  std::uint32_t parent = 0;
  bool invert = false;  // takes the opposite of the parent's enabled state
  bool second_flag = false;
  friend bool operator==(const EnableParent&, const EnableParent&) = default;
};

struct RefPrimitive {
  bool shape_two = false;
  std::array<float, 3> bounds{};
  friend bool operator==(const RefPrimitive&, const RefPrimitive&) = default;

  int type_number() const { return shape_two ? 2 : 1; }
};

struct ActivateParent {
  std::uint32_t parent = 0;
  float delay = 0;
  friend bool operator==(const ActivateParent&, const ActivateParent&) = default;
};

struct MapMarkerData {
  std::uint8_t flags = 0;
  std::uint8_t kind = 0;
  friend bool operator==(const MapMarkerData&, const MapMarkerData&) = default;
};

struct RefRadio {
  float radius = 0;
  std::uint32_t broadcast_type = 0;
  float static_level = 0;
  std::optional<std::uint32_t> pos_ref;
  friend bool operator==(const RefRadio&, const RefRadio&) = default;
};

// The extra data only some kinds of reference carry: items (count, ammo,
// condition), doors (teleport, a lock's key), activators and triggers
// (parents, prompt, primitive), markers, radios, actors placed with a
// difficulty or a zone, and the editor id, which only references that
// scripts name have. Most references have none of it, so it is kept in one
// box that a reference without any of it lacks. Within the box, the prompt,
// primitive and radio that few boxed references have are boxed again, each
// a pointer where it was a whole optional record.
struct RefExtras {
  // As with a reference, a new box is not zero-filled before its members
  // are set.
  RefExtras() noexcept {}

  std::optional<std::string> editor_id;
  BoxedOptional<std::string> activation_prompt;
  SmallList<ActivateParent, 1> activate_parents;  // one, when there are any
  std::optional<RefTeleport> teleport;
  BoxedOptional<RefRadio> radio;
  BoxedOptional<RefPrimitive> primitive;
  std::optional<EnableParent> enable_parent;
  std::optional<RefAmmo> ammo;
  // Here, on a 4-byte boundary before the packed fields, so the box stays
  // at 216 bytes.
  std::uint32_t u32_1 = 0;  // read through `PlacedRef::u32_1()`
  PackedOptional<std::uint32_t> opt_u32_6;
  PackedOptional<std::int32_t> count;
  PackedOptional<float> health;  // condition as a fraction of full
  PackedOptional<std::uint32_t> linked_ref;
  PackedOptional<float> opt_f32_21;
  PackedOptional<std::uint32_t> opt_u32_22;
  PackedOptional<std::uint32_t> merchant_container;
  PackedOptional<std::uint32_t> map_marker_rep;
  PackedOptional<float> radiation;
  PackedOptional<float> radius;
  PackedOptional<std::uint32_t> encounter_zone;  // absent: the cell's zone applies
  PackedOptional<std::int32_t> level_modifier;   // 0..3 easy, medium, hard, boss
  PackedOptional<std::uint32_t> lock_key;        // read through `PlacedRef::lock()`
  std::optional<MapMarkerData> map_marker;
  bool default_open = false;
  bool parent_activate_only = false;
  friend bool operator==(const RefExtras&, const RefExtras&) = default;
};

inline constexpr std::uint32_t REF_FLAG_PERSISTENT = 0x400;
inline constexpr std::uint32_t REF_FLAG_INITIALLY_DISABLED = 0x800;

struct PlacedRef {
  // Laid out by size rather than in stream order: hundreds of thousands of
  // these are held at once, and each is written when the world is read.
  // What nearly every reference has is held in line; the rest is in
  // `extras`, read as `p.extras->teleport` and written as
  // `p.extras.edit().teleport`. The optional fields held in line share one
  // byte of presence bits, read as `p.cell()` and written as
  // `p.set_cell(...)`.
  //
  // A constructor of its own, so that a reference made in place in a new
  // table is not zero-filled before its members are set.
  PlacedRef() {}

  BoxedFields<RefExtras> extras;
  Signature signature{};  // "ACHR" and "ACRE" mark actors
  std::uint32_t base = 0;
  std::uint32_t flags = 0;
  std::array<float, 3> pos{};
  std::array<float, 3> rot{};  // radians

 private:
  std::uint32_t cell_ = 0;
  std::uint32_t owner_ = 0;
  float scale_ = 0;
  std::uint8_t lock_level_ = 0;
  std::uint8_t present_ = 0;

 public:
  std::uint8_t byte_7 = 0;

  std::optional<std::uint32_t> cell() const { return held(HAS_CELL, cell_); }
  std::optional<float> scale() const { return held(HAS_SCALE, scale_); }
  std::optional<std::uint32_t> owner() const { return held(HAS_OWNER, owner_); }
  // Doors and containers only.
  std::optional<RefLock> lock() const {
    if (!has_lock()) return std::nullopt;
    return held_lock();
  }
  bool has_lock() const { return has(HAS_LOCK); }
  // The lock of a reference that has one, whole or a field at a time. The
  // copy of every reference's fields into its live state takes the fields:
  // a lock made whole is stored a byte at a time and then read back whole,
  // a load that waits for those stores. A key is rare, and is kept in the
  // extras box.
  RefLock held_lock() const {
    RefLock l;
    l.level = held_lock_level();
    if (held_lock_keyed()) l.key = extras->lock_key;
    l.leveled = held_lock_leveled();
    return l;
  }
  std::uint8_t held_lock_level() const { return lock_level_; }
  bool held_lock_leveled() const { return has(LOCK_LEVELED); }
  bool held_lock_keyed() const { return has(LOCK_HAS_KEY); }
  // The stream's own persistence mark, beside the flag's (`is_persistent`).
  bool persistent() const { return has(PERSISTENT); }
  // A word of the record that nothing reads, kept as the file gives it.
  // It is zero on nearly every reference, so a value is kept in the extras
  // box, and a reference without a box holds zero.
  std::uint32_t u32_1() const { return extras->u32_1; }

  // The setters are made in line wherever they are called: the world's
  // reader calls them for each of hundreds of thousands of references, and
  // a call costs more than the few stores it makes.
  [[gnu::always_inline]] void set_cell(std::optional<std::uint32_t> v) { put(HAS_CELL, cell_, v); }
  [[gnu::always_inline]] void set_scale(std::optional<float> v) { put(HAS_SCALE, scale_, v); }
  [[gnu::always_inline]] void set_owner(std::optional<std::uint32_t> v) { put(HAS_OWNER, owner_, v); }
  // The key goes into the extras box, made by `pool` when given; a
  // reference without a key holds none there.
  void set_lock(const std::optional<RefLock>& l, BoxPool<RefExtras>* pool = nullptr) {
    set_lock_in_line(l);
    const bool keyed = l && l->key;
    mark(LOCK_HAS_KEY, keyed);
    if (keyed) (pool != nullptr ? extras.edit(*pool) : extras.edit()).lock_key = l->key;
    else if (extras.boxed()) extras.edit().lock_key = std::nullopt;
  }
  // A new reference's lock without its key, from the world's reader: the
  // box, if it has one, is new too.
  [[gnu::always_inline]] void set_lock_in_line(const std::optional<RefLock>& l) {
    put(HAS_LOCK, lock_level_, l ? std::optional<std::uint8_t>(l->level) : std::nullopt);
    mark(LOCK_LEVELED, l && l->leveled);
  }
  [[gnu::always_inline]] void set_persistent(bool v) { mark(PERSISTENT, v); }
  // Zero makes no box, and clears a value left in an existing one.
  void set_u32_1(std::uint32_t v, BoxPool<RefExtras>* pool = nullptr) {
    if (v != 0) (pool != nullptr ? extras.edit(*pool) : extras.edit()).u32_1 = v;
    else if (extras.boxed()) extras.edit().u32_1 = 0;
  }

  friend bool operator==(const PlacedRef&, const PlacedRef&) = default;

  bool initially_enabled() const { return (flags & REF_FLAG_INITIALLY_DISABLED) == 0; }
  bool is_persistent() const { return persistent() || (flags & REF_FLAG_PERSISTENT) != 0; }
  float scale_or_default() const { return has(HAS_SCALE) ? scale_ : 1.0f; }
  std::int32_t count_or_default() const { return extras->count.value_or(1); }
  bool is_actor() const {
    // Compared as one word each, in line: the arrays' own comparison is a
    // library call, and every scan over the placed references asks this of
    // each.
    constexpr auto ACHR = std::bit_cast<std::uint32_t>(Signature{'A', 'C', 'H', 'R'});
    constexpr auto ACRE = std::bit_cast<std::uint32_t>(Signature{'A', 'C', 'R', 'E'});
    const auto w = std::bit_cast<std::uint32_t>(signature);
    return w == ACHR || w == ACRE;
  }

 private:
  // One bit for each optional field held in line, and the lock's key and
  // leveled mark: five presence bytes and two truth values in one byte.
  enum : std::uint8_t {
    HAS_CELL = 1 << 0,
    HAS_SCALE = 1 << 1,
    HAS_OWNER = 1 << 2,
    HAS_LOCK = 1 << 3,
    LOCK_HAS_KEY = 1 << 4,
    LOCK_LEVELED = 1 << 5,
    PERSISTENT = 1 << 6,
  };
  bool has(std::uint8_t bit) const { return (present_ & bit) != 0; }
  [[gnu::always_inline]] void mark(std::uint8_t bit, bool on) { present_ = on ? present_ | bit : present_ & ~bit; }
  template <class T>
  std::optional<T> held(std::uint8_t bit, T v) const {
    return has(bit) ? std::optional<T>(v) : std::nullopt;
  }
  // An absent field holds zero, so that equal references compare equal
  // member by member.
  template <class T>
  [[gnu::always_inline]] void put(std::uint8_t bit, T& field, std::optional<T> v) {
    field = v.value_or(T{});
    mark(bit, v.has_value());
  }
};
// With its id, a reference fills 64 bytes of the world's table: unaligned
// boxes keep it 4-aligned, its presence bits share one byte, and a lock's
// key and the rare nonzero `u32_1` are boxed.
static_assert(alignof(PlacedRef) == 4 && sizeof(PlacedRef) == 60);

// The fewest bytes a placed reference takes in the stream: every optional
// absent, every list empty.
inline constexpr std::uint64_t PLACED_REF_MIN_BYTES = 60;

inline constexpr std::string_view LEVELED_ACTOR_MULT_SETTINGS[] = {
    "fLeveledActorMultEasy",
    "fLeveledActorMultMedium",
    "fLeveledActorMultHard",
    "fLeveledActorMultBoss",
};

Result<std::optional<RefAmmo>> read_opt_ammo(SnapReader& r);
Result<RefLock> read_lock(SnapReader& r);
Result<std::optional<RefLock>> read_opt_lock(SnapReader& r);
Result<RefTeleport> read_teleport(SnapReader& r);
Result<std::optional<RefTeleport>> read_opt_teleport(SnapReader& r);
Result<std::optional<EnableParent>> read_opt_enable_parent(SnapReader& r);
Result<std::optional<RefPrimitive>> read_opt_primitive(SnapReader& r);
Result<std::vector<ActivateParent>> read_activate_parents(SnapReader& r);
Result<std::optional<MapMarkerData>> read_opt_map_marker(SnapReader& r);
Result<RefRadio> read_radio(SnapReader& r);
Result<std::optional<RefRadio>> read_opt_radio(SnapReader& r);
// Fills a fresh `p` field by field; on error `p` holds what was read so far.
// Its extras' box comes from `pool` when given (a table's), else is a box of
// its own.
Result<void> read_placed_ref_into(SnapReader& r, PlacedRef& p, BoxPool<RefExtras>* pool = nullptr);

}  // namespace ziz::snap
