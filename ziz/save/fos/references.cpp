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

// The position block's place into `out`, or only checked and passed over
// when `out` is null, as for a pass that reads what follows it. A cell that
// does not resolve leaves `out` as it is.
Result<void> read_move_block_into(const FosSave& save, std::uint32_t change_flags, FosReader& r,
                                  std::optional<RefPlace>* out) {
  if ((change_flags & 0x0E) == 0) return {};
  // The cell's RefId, six floats, the seven bytes of a changed cell, '|'.
  const std::size_t head = 3 + 6 * 4 + ((change_flags & 0x08) ? 7 : 0);
  if (r.remaining() > head && r.bytes()[r.position() + head] == '|') {
    // All of it there, as in nearly every change form: read in place, the
    // cell's resolution the only step that can fail.
    const std::uint8_t* p = r.bytes().data() + r.position();
    const auto u32_at = [p](std::size_t at) {
      return std::uint32_t{p[at]} | std::uint32_t{p[at + 1]} << 8 | std::uint32_t{p[at + 2]} << 16 |
             std::uint32_t{p[at + 3]} << 24;
    };
    r.seek(r.position() + 3);
    // The cell's check and its id apart, rather than through a result that
    // goes by the stack in pieces and is read back whole.
    const PackedRefId cell_ref = u32_at(0) & 0xFFFFFF;
    if (!ref_id_resolves(save, cell_ref)) return std::unexpected(detail::bad_ref_id(cell_ref));
    if (out != nullptr)
      if (const std::optional<std::uint32_t> cell = form_id_or_none(save, cell_ref)) {
        RefPlace& place = out->emplace();
        place.cell = *cell;
        for (std::size_t i = 0; i < 3; ++i) {
          place.position[i] = std::bit_cast<float>(u32_at(3 + 4 * i));
          place.rotation[i] = std::bit_cast<float>(u32_at(15 + 4 * i));
        }
      }
    r.seek(r.position() + head - 3 + 1);
  } else {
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
  }
  if (change_flags & 0x04) {
    const std::uint32_t n = ZIZ_TRY(count_field(r));
    ZIZ_TRY(r.skip(n));
  }
  return {};
}

// The reference list's entries; false when a code leaves the rest of the
// body unreadable.
Result<bool> read_ref_extra(const FosSave& save, FosReader& r, RefChange& out, ExtraValues& values) {
  const auto unknown = ZIZ_TRY(read_extra_list(save, r, EXTRA_REFERENCE, values, [&](std::uint8_t code, ExtraValues& v) {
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
  }));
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

// Decodes a type-0 body into `out`, every field of it set afresh, and
// tells whether anything in it is kept. Its inventory is read into `room`,
// which it then holds, so that one vector's room serves form after form;
// its reference list's entries into `values`, kept across forms likewise.
Result<bool> decode_ref_change(const FosSave& save, const ChangeForm& cf, RefChange& out,
                               std::vector<InventoryEntry>& room, ExtraValues& values) {
  const std::uint32_t f = cf.change_flags;
  FosReader r(cf.data);
  // Every field of a change, each set here: one left out would carry over
  // from the form before (the pass's test compares whole changes).
  out.form_id = cf.form_id;
  out.change_flags = f;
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

  return (f & 0x10) || out.lock || out.terminal || out.destructible_health || out.destructible_stage ||
         (out.form_flags && (*out.form_flags & FORM_FLAG_KEPT)) || !out.owner.is_absent() || out.script ||
         out.anim_group || out.door_open || out.inventory;
}

}  // namespace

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
    const auto kept = decode_ref_change(save, cf, change, room, values);
    if (!kept) {
      log::debug("ziz_save::fos", "reference change form left out",
                 {{"form_id", cf.form_id}, {"reason", kept.error().message}});
    } else if (*kept) {
      visit(change);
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
  const auto read = [&]() -> Result<void> {
    FosReader r(cf.data);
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
  FosReader r(cf.data);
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
