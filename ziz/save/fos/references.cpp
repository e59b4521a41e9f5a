#include "ziz/save/fos/references.hpp"

#include <bit>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/save/fos/change_walk.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

constexpr std::uint32_t REF_CHANGE_MASK = 0x90801450;
constexpr std::uint32_t REF_EXTRA_FLAGS = 0xA0001440;
constexpr std::uint32_t REF_INVENTORY_FLAGS = 0x08000020;
constexpr std::uint32_t REF_ANIMATION_FLAGS = 0x10800000;
constexpr std::uint32_t FORM_FLAG_KEPT = 0x00800000;

// A body read where it lies, a field at a time: each is taken only when its
// bytes and the '|' after it are all there. Anything else stops the read,
// and the checked reads take the body afresh and say what is wrong with it.
class WholeFields {
 public:
  explicit WholeFields(ByteSpan bytes, std::size_t position = 0)
      : begin_(bytes.data()), p_(begin_ + std::min(position, bytes.size())), end_(begin_ + bytes.size()) {}

  std::size_t position() const { return static_cast<std::size_t>(p_ - begin_); }
  bool at_end() const { return p_ == end_; }
  // The `n` bytes of a field, the cursor moved past its '|'; null when the
  // field is not whole.
  const std::uint8_t* take(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) <= n || p_[n] != '|') return nullptr;
    const std::uint8_t* at = p_;
    p_ += n + 1;
    return at;
  }
  // A field of `n` bytes into `v`, little-endian.
  bool number(std::size_t n, std::uint32_t& v) {
    const std::uint8_t* at = take(n);
    if (at == nullptr) return false;
    v = le_bytes(at, n);
    return true;
  }
  // A vsval count of one, two or four bytes.
  bool count(std::uint32_t& v) {
    if (p_ == end_) return false;
    const std::size_t n = vsval_width(*p_);
    const std::uint8_t* at = n <= 4 ? take(n) : nullptr;
    if (at == nullptr) return false;
    v = vsval_value(at, n);
    return true;
  }
  // `n` bytes with no '|' after them.
  bool skip(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) return false;
    p_ += n;
    return true;
  }

 private:
  const std::uint8_t* begin_;
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// The position block read in place into `out`, or only checked and passed
// over when `out` is null: the cell's RefId, which must resolve, six floats,
// the seven bytes of a changed cell, '|', and the counted bytes of 0x04. A
// cell that is no form leaves `out` as it is.
[[gnu::always_inline]] inline bool take_move_block(const FosSave& save, std::uint32_t change_flags, WholeFields& w,
                                                   std::optional<RefPlace>* out) {
  if ((change_flags & 0x0E) == 0) return true;
  const std::uint8_t* head = w.take(3 + 6 * 4 + ((change_flags & 0x08) ? 7 : 0));
  if (head == nullptr) return false;
  const PackedRefId cell_ref = le_bytes(head, 3);
  if (!ref_id_resolves(save, cell_ref)) return false;
  if (out != nullptr)
    if (const std::optional<std::uint32_t> cell = form_id_or_none(save, cell_ref)) {
      RefPlace& place = out->emplace();
      place.cell = *cell;
      for (std::size_t i = 0; i < 3; ++i) {
        place.position[i] = std::bit_cast<float>(le_bytes(head + 3 + 4 * i, 4));
        place.rotation[i] = std::bit_cast<float>(le_bytes(head + 15 + 4 * i, 4));
      }
    }
  std::uint32_t n = 0;
  return (change_flags & 0x04) == 0 || (w.count(n) && w.skip(n));
}

// The position block's place into `out`, or only checked and passed over
// when `out` is null, as for a pass that reads what follows it. A cell that
// does not resolve leaves `out` as it is.
Result<void> read_move_block_into(const FosSave& save, std::uint32_t change_flags, FosReader& r,
                                  std::optional<RefPlace>* out) {
  if ((change_flags & 0x0E) == 0) return {};
  // All of it there, as in nearly every change form: read in place.
  if (WholeFields w(r.bytes(), r.position()); take_move_block(save, change_flags, w, out)) {
    r.seek(w.position());
    return {};
  }
  // Field by field, for what is wrong with it.
  const PackedRefId cell_ref = ZIZ_TRY(r.read_ref_id());
  const std::optional<std::uint32_t> cell = ZIZ_TRY(resolve_ref_id(save, cell_ref));
  RefPlace place;
  for (float& v : place.position) v = ZIZ_TRY(r.read_f32());
  for (float& v : place.rotation) v = ZIZ_TRY(r.read_f32());
  if (change_flags & 0x08) ZIZ_TRY(r.skip(7));
  ZIZ_TRY(r.expect_separator());
  if (out != nullptr && cell) {
    place.cell = *cell;
    *out = place;
  }
  if (change_flags & 0x04) {
    const std::uint32_t n = ZIZ_TRY(count_field(r));
    ZIZ_TRY(r.skip(n));
  }
  return {};
}

// One entry of the reference list into `out`, its body read into `v`.
[[gnu::always_inline]] inline void take_ref_entry(const FosSave& save, std::uint8_t code, ExtraValues& v,
                                                  RefChange& out) {
  switch (code) {
    case 0x0D:
      out.script = std::move(v.script);
      break;
    case 0x21:
      out.owner = ExtraRef::of(form_id_or_none(save, v.ref(0)));
      break;
    case 0x2A:
      out.lock = RefLock{static_cast<std::uint8_t>(v.word(0)), static_cast<std::uint8_t>(v.word(1)),
                         form_id_or_none(save, v.ref(2)), v.word(3), v.word(4)};
      break;
    case 0x50:
      out.terminal.emplace(static_cast<std::uint8_t>(v.word(0)), static_cast<std::uint8_t>(v.word(1)));
      break;
    case 0x56:
      out.destructible_health = v.f32(0);
      break;
    case 0x5B:
      out.destructible_stage = v.word(1);
      break;
    default:
      break;  // read by its layout and dropped
  }
}

// The reference list's entries; false when a code leaves the rest of the
// body unreadable.
Result<bool> read_ref_extra(const FosSave& save, FosReader& r, RefChange& out, ExtraValues& values) {
  const auto unknown = ZIZ_TRY(read_extra_list(save, r, EXTRA_REFERENCE, values,
                                               [&](std::uint8_t code, ExtraValues& v) { take_ref_entry(save, code, v, out); }));
  return !unknown;
}

// The animation block, on its own cursor: a failure leaves both fields empty.
void read_anim_group(FosReader r, RefChange& out) {
  auto n = count_field(r);
  if (!n || *n == 0) return;
  auto text = r.read_string(true);
  if (!text || text->empty()) return;
  if (iequals(*text, "open"))
    out.door_open = true;
  else if (iequals(*text, "close"))
    out.door_open = false;
  out.anim_group = std::move(*text);
}

// Every field of a change set afresh: one left out would carry over from
// the form before (the pass's test compares whole changes).
[[gnu::always_inline]] inline void reset_ref_change(const ChangeForm& cf, RefChange& out) {
  out.form_id = cf.form_id;
  out.change_flags = cf.change_flags;
  out.form_flags.reset();
  out.scale.reset();
  out.script.reset();
  out.owner = ExtraRef::absent();
  out.lock.reset();
  out.terminal.reset();
  out.destructible_health.reset();
  out.destructible_stage.reset();
  out.anim_group.reset();
  out.door_open.reset();
  out.inventory.reset();
}

// Whether anything in a decoded change is kept.
[[gnu::always_inline]] inline bool ref_change_kept(const RefChange& out) {
  return (out.change_flags & 0x10) || out.lock || out.terminal || out.destructible_health ||
         out.destructible_stage || (out.form_flags && (*out.form_flags & FORM_FLAG_KEPT)) ||
         !out.owner.is_absent() || out.script || out.anim_group || out.door_open || out.inventory;
}

}  // namespace

namespace detail {

Result<bool> decode_ref_change(const FosSave& save, const ChangeForm& cf, RefChange& out,
                               std::vector<InventoryEntry>& room, ExtraValues& values) {
  const std::uint32_t f = cf.change_flags;
  FosReader r(save.body(cf));
  reset_ref_change(cf, out);
  ZIZ_TRY(read_move_block_into(save, f, r, nullptr));
  if (f & 0x01) out.form_flags = ZIZ_TRY(u32_field(r));
  if (f & 0x10) out.scale = ZIZ_TRY(f32_field(r));
  if (f & REF_EXTRA_FLAGS) {
    if (!ZIZ_TRY(read_ref_extra(save, r, out, values))) return false;
    if (f & REF_INVENTORY_FLAGS) {
      ZIZ_TRY(read_inventory_into(save, r, room, values));
      out.inventory = std::move(room);
    }
  }
  if ((f & REF_ANIMATION_FLAGS) && !r.at_end()) read_anim_group(r, out);
  return ref_change_kept(out);
}

namespace {

// The reference list's entries whose layouts hold numbers, RefIds and byte
// runs alone, as nearly all do.
[[gnu::always_inline]] inline bool take_ref_extra(const FosSave& save, WholeFields& w, RefChange& out,
                                                  ExtraValues& v) {
  std::uint32_t n = 0;
  if (!w.count(n)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t code = 0;
    if (!w.number(1, code)) return false;
    const ExtraDataLayout* layout = extra_layout_for(static_cast<std::uint8_t>(code), EXTRA_REFERENCE);
    if (layout == nullptr) return false;
    v.count = 0;
    for (ExtraField field : layout->fields) {
      std::size_t width = 0;
      switch (field) {
        case ExtraField::none:
          break;
        case ExtraField::u8:
          width = 1;
          break;
        case ExtraField::u16:
          width = 2;
          break;
        case ExtraField::u32:
        case ExtraField::f32:
          width = 4;
          break;
        case ExtraField::ref:
          width = 3;
          break;
        case ExtraField::bytes12:
          if (w.take(12) == nullptr) return false;
          continue;
        default:
          return false;  // a list or a script
      }
      if (width == 0) break;
      if (!w.number(width, v.words[v.count++])) return false;
    }
    take_ref_entry(save, static_cast<std::uint8_t>(code), v, out);
  }
  return true;
}

// An inventory whose items carry no extra lists, as nearly all do, into
// the change, which takes `room` for it when `room` can hold it already.
// The room is handed over before its items are put in, not after: the
// vector's bounds, just stored, would be loaded back whole. The items of
// the inventory before are written over, every field, rather than
// destroyed and each new one zeroed whole first.
[[gnu::always_inline]] inline bool take_inventory(const FosSave& save, WholeFields& w,
                                                  std::vector<InventoryEntry>& room, RefChange& out) {
  std::uint32_t n = 0;
  if (!w.count(n) || n > room.capacity()) return false;
  std::vector<InventoryEntry>& items = out.inventory.emplace(std::move(room));
  if (items.size() > n) items.resize(n);
  const std::size_t kept = items.size();
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t ref = 0, count = 0, lists = 0;
    if (!w.number(3, ref) || !w.number(4, count) || !w.count(lists) || lists != 0) return false;
    if (i >= kept) {
      items.emplace_back(form_id_or_none(save, ref), static_cast<std::int32_t>(count));
      continue;
    }
    InventoryEntry& item = items[i];
    item.item = form_id_or_none(save, ref);
    item.count = static_cast<std::int32_t>(count);
    item.extra_lists.clear();
    item.condition.reset();
    item.owner = ExtraRef::absent();
    item.ammo.reset();
    item.value_4a.reset();
    item.equipped = false;
    item.value_8d = 0;
  }
  return true;
}

}  // namespace

// It starts on a cache line, as the extras pass's other per-form functions
// do: a build that began it 16 bytes into a line, with no change of its own,
// spent nearly twice as long in it on a save of 160,000 such bodies.
[[gnu::aligned(64)]] std::optional<bool> decode_ref_change_in_place(const FosSave& save, const ChangeForm& cf,
                                                                    RefChange& out,
                                                                    std::vector<InventoryEntry>& room,
                                                                    ExtraValues& values) {
  const std::uint32_t f = cf.change_flags;
  WholeFields w(save.body(cf));
  reset_ref_change(cf, out);
  if (!take_move_block(save, f, w, nullptr)) return std::nullopt;
  std::uint32_t word = 0;
  if (f & 0x01) {
    if (!w.number(4, word)) return std::nullopt;
    out.form_flags = word;
  }
  if (f & 0x10) {
    if (!w.number(4, word)) return std::nullopt;
    out.scale = std::bit_cast<float>(word);
  }
  if (f & REF_EXTRA_FLAGS) {
    if (!take_ref_extra(save, w, out, values)) return std::nullopt;
    if (f & REF_INVENTORY_FLAGS) {
      if (!take_inventory(save, w, room, out)) return std::nullopt;
    }
  }
  if ((f & REF_ANIMATION_FLAGS) && !w.at_end()) read_anim_group(FosReader(save.body(cf), w.position()), out);
  return ref_change_kept(out);
}

}  // namespace detail

Result<MoveBlock> read_move_block(const FosSave& save, std::uint32_t change_flags, FosReader& r) {
  MoveBlock block;
  ZIZ_TRY(read_move_block_into(save, change_flags, r, &block.place));
  block.cell_changed = (change_flags & 0x08) != 0;
  return block;
}

void for_each_ref_change(const FosSave& save, const std::function<void(RefChange&)>& visit) {
  // One change is decoded into form after form, and its inventory's vector
  // taken back after each: no change's worth of bytes zeroed and no vector
  // allocated per form. The room kept is that of the largest inventory. One
  // set of extra-data values serves every list of every form.
  RefChange change;
  std::vector<InventoryEntry> room;
  ExtraValues values;
  for (const ChangeForm& cf : save.change_forms) {
    if (cf.change_type != 0 || cf.form_id >= CREATED_FORM_BASE || (cf.change_flags & REF_CHANGE_MASK) == 0)
      continue;
    if (const std::optional<bool> kept = decode_ref_change_in_place(save, cf, change, room, values)) {
      if (*kept) visit(change);
    } else {
      // The room back from an inventory given up halfway, for the checked read.
      if (change.inventory) room = std::move(*change.inventory);
      if (const auto checked = decode_ref_change(save, cf, change, room, values); !checked) {
        log::debug("ziz_save::fos", "reference change form left out",
                   {{"form_id", cf.form_id}, {"reason", checked.error().message}});
      } else if (*checked) {
        visit(change);
      }
    }
    if (change.inventory) {
      room = std::move(*change.inventory);
      change.inventory.reset();
    }
  }
}

namespace detail {

void read_placement_into(const FosSave& save, const ChangeForm& cf, Result<RefPlacement>& entry) {
  // Its fields are set one by one, not copied whole from one made aside in
  // pieces (a copy that waits for those pieces' stores). Every field is set
  // here: one left out would carry over from the placement before.
  if (!entry) entry.emplace();
  RefPlacement& p = *entry;
  p.form_id = cf.form_id;
  p.change_type = cf.change_type;
  p.form_flags.reset();
  p.place.reset();
  p.cell_changed = (cf.change_flags & 0x08) != 0;
  // Read in place, as nearly every placement is whole.
  WholeFields w(save.body(cf));
  std::uint32_t word = 0;
  if (take_move_block(save, cf.change_flags, w, &p.place) && (cf.change_type == 0 || w.take(1) != nullptr)) {
    if ((cf.change_flags & 0x01) == 0) return;
    if (w.number(4, word)) {
      p.form_flags = word;
      return;
    }
  }
  // Field by field, for what is wrong with it.
  p.place.reset();
  const auto read = [&]() -> Result<void> {
    FosReader r(save.body(cf));
    ZIZ_TRY(read_move_block_into(save, cf.change_flags, r, &p.place));
    if (cf.change_type != 0) ZIZ_TRY(u8_field(r));  // an actor body's first byte
    if (cf.change_flags & 0x01) p.form_flags = ZIZ_TRY(u32_field(r));
    return {};
  }();
  if (!read) entry = fail("reference {:08X}: {}", cf.form_id, read.error().message);
}

}  // namespace detail

namespace {

// A marker is a reference list holding the marker's flag byte (0x2C, the
// later one counting); its other entries are read by their layouts and
// passed over, since the reference-extra reader takes them. A list that
// does not read is an error item, so that the marker is reported and not
// lost; one that reads without a flag byte describes no marker.
std::optional<Result<MapMarkerChange>> read_map_marker(const FosSave& save, const ChangeForm& cf) {
  FosReader r(save.body(cf));
  std::optional<std::uint8_t> flags;
  auto unknown = read_extra_list(save, r, EXTRA_REFERENCE, [&](std::uint8_t code, const ExtraValues& v) {
    if (code == 0x2C) flags = static_cast<std::uint8_t>(v.word(0));
  });
  if (!unknown) return fail("map marker {:08X}: {}", cf.form_id, unknown.error().message);
  if (*unknown) return fail("map marker {:08X}: extra data type {:#04x} of unknown size", cf.form_id, **unknown);
  if (!flags) return std::nullopt;
  if (!r.at_end())
    return fail("map marker {:08X}: {} bytes left after extra list", cf.form_id, r.remaining());
  return MapMarkerChange{cf.form_id, *flags};
}

}  // namespace

std::vector<Result<MapMarkerChange>> collect_map_markers(const FosSave& save) {
  std::vector<Result<MapMarkerChange>> out;
  for (const ChangeForm& cf : save.change_forms) {
    if (cf.change_type != 0 || cf.form_id >= CREATED_FORM_BASE || (cf.change_flags & ~0x20000000u) != 0x80000000u)
      continue;
    if (auto marker = read_map_marker(save, cf)) out.push_back(std::move(*marker));
  }
  return out;
}

std::vector<Result<PgreChange>> read_pgre_changes(const FosSave& save) {
  return decode_picked<PgreChange>(
      save,
      [](const ChangeForm& cf) {
        return cf.change_type == 4 && cf.form_id < CREATED_FORM_BASE && (cf.change_flags & 0x0F) != 0;
      },
      [&](const ChangeForm& cf, FosReader& r) -> Result<PgreChange> {
        PgreChange p;
        p.form_id = cf.form_id;
        p.move = ZIZ_TRY(read_move_block(save, cf.change_flags, r));
        if (cf.change_flags & 0x01) {
          ZIZ_TRY(u8_field(r));  // not kept
          p.form_flags = ZIZ_TRY(u32_field(r));
        }
        return p;
      },
      kind_prefix("pgre"));
}

}  // namespace ziz::save
