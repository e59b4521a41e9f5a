/*
 * Encodes test saves byte by byte and reads them back. FosBody appends fields to a growing buffer,
 * the fos_ functions chain those calls into larger blocks, and FosWriter::build joins the finished
 * bodies into a file, noting where each section starts. Section positions are known only once the
 * sections are written, so build reserves the location table and patches it last. The reading
 * helpers at the end copy the bytes first and keep that copy inside the save, since the save
 * refers to it.
 */
#include "testing/fos_writer.hpp"

// GCC 12 at -O2 reports a false overflow for the first insert into an empty
// byte vector once ByteWriter::raw is inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

#include <cstring>
#include <memory>
#include <stdexcept>

namespace ziz::testing {

// The low two bits hold the width and the value sits above them: 5 becomes the byte 0x14 at width
// 0 and the bytes 0x15 0x00 at width 1. A value too large for the chosen width loses its high
// bits, and a width other than 0 or 1 is written as four bytes.
FosBody& FosBody::vsval_width(std::uint32_t v, int width) {
  if (width == 0) return u8(static_cast<std::uint8_t>(v << 2));
  if (width == 1) return u16(static_cast<std::uint16_t>(v << 2 | 1));
  return u32(v << 2 | 2);
}

// Two bits go to the width, which leaves 6, 14 or 30 for the value: 0x3F still fits one byte
// (0xFC), while 0x40 takes two (0x01 0x01).
FosBody& FosBody::vsval(std::uint32_t v) {
  return vsval_width(v, v < 0x40 ? 0 : v < 0x4000 ? 1 : 2);
}

// "Eyebot" takes 10 bytes: length 6 in two bytes, a separator, six letters and a separator. An
// empty string takes 3, as its trailing separator is left out. The length field has 16 bits, so
// text beyond 65535 bytes would get a wrapped length.
FosBody& FosBody::string(std::string_view s, bool trailing) {
  u16(static_cast<std::uint16_t>(s.size())).sep();
  w_.text(s);
  if (trailing && !s.empty()) sep();
  return *this;
}

// Only the count is added here; each entry must already carry its own code, as extra_entry writes
// it.
FosBody& FosBody::extra_list(const std::vector<FosBody>& entries) {
  vsvals(static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) body(e);
  return *this;
}

void fos_script_var(FosBody& out, const FosScriptVar& var) {
  // The top bit of the index word tells the two forms apart: reference variable 2 is written as
  // 0x80000002 and a 3-byte reference, number variable 2 as 2 and an 8-byte double.
  if (var.is_ref)
    out.u32s(var.index | 0x80000000u).ref(var.ref).sep();
  else
    out.u32s(var.index).f64(var.number).sep();
}

FosBody fos_script_extra(FosRef script, const std::vector<FosScriptVar>& vars,
                         std::uint32_t trailing_refs, std::uint8_t init_flag) {
  FosBody b;
  b.refs(script).vsvals(static_cast<std::uint32_t>(vars.size()));
  for (const auto& v : vars) fos_script_var(b, v);
  b.vsvals(trailing_refs).u8s(init_flag);
  return b;
}

FosBody fos_inventory(const std::vector<FosInventoryItem>& items) {
  FosBody b;
  b.vsvals(static_cast<std::uint32_t>(items.size()));
  for (const auto& item : items) {
    b.refs(item.item).i32(item.count).sep().vsvals(static_cast<std::uint32_t>(item.lists.size()));
    for (const auto& list : item.lists) b.extra_list(list);
  }
  return b;
}

FosBody fos_move_block(std::uint32_t flags, FosRef cell, std::array<float, 6> pos_rot,
                       const Bytes& moved_bytes) {
  FosBody b;
  // Without any of these three flags there is no move block at all, not even a separator.
  if ((flags & 0x0E) == 0) return b;
  b.ref(cell);
  for (float f : pos_rot) b.f32(f);
  // These seven bytes come before the separator that closes the fixed part, so that part is 28
  // bytes without flag 0x08 and 35 with it.
  if (flags & 0x08) b.fill(7);
  b.sep();
  if (flags & 0x04) b.vsvals(static_cast<std::uint32_t>(moved_bytes.size())).bytes(moved_bytes);
  return b;
}

FosBody fos_av_list(const std::vector<FosAv>& entries) {
  FosBody b;
  b.vsvals(static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) b.u8s(e.index).f32s(e.value);
  return b;
}

Bytes fos_av_marker() { return {0xFF, 0xFF, '|', 0xFF, 0xFF, '|', 0x00, '|', 0x01, 0x01, 0x00, 0x00, '|'}; }

FosBody fos_actor_tail(FosRef package) {
  FosBody b;
  for (int i = 0; i < 8; ++i) b.u8s(0);
  b.u32s(0).u32s(0).u8s(0).u8s(0).refs(FosRef::null()).refs(FosRef::null()).u32s(0).f32s(0).u32s(0);
  return b.refs(package);
}

FosBody fos_package_state(const FosPackageState& state) {
  FosBody b;
  b.u8s(state.tag);
  const auto common = [&] { b.u32s(0).u32s(0).u32s(0).refs(FosRef::null()).u8s(0); };
  // Tags 12, 13 and 14 put their own fields ahead of the common ones; any other tag gets the
  // common ones alone. Without package data both parts are left out and the fixed fields follow
  // the tag directly.
  if (state.package_data) {
    switch (state.tag) {
      case 14:
        b.u32s(0).u32s(0).u32s(0).refs(FosRef::null());
        break;
      case 13:
        b.u32s(0).u32s(0).u32s(0).u8s(0).u8s(0).u32s(0).refs(FosRef::null()).vsvals(state.list_count);
        for (std::uint32_t i = 0; i < state.list_count; ++i) b.refs(FosRef::null());
        break;
      case 12:
        for (int i = 0; i < 8; ++i) b.u32s(0);
        b.u8s(0).u8s(0).u8s(0).u8s(0).u32s(0).u8s(0);
        for (int i = 0; i < 5; ++i) b.u32s(0);
        b.fill(6).sep().refs(FosRef::null()).refs(FosRef::null()).refs(FosRef::null()).vsvals(state.list_count);
        for (std::uint32_t i = 0; i < state.list_count; ++i) b.u32s(0).u32s(0).u32s(0).refs(FosRef::null());
        break;
      default:
        break;
    }
    common();
  }
  b.u32s(0).refs(FosRef::null()).f32s(0).f32s(0).f32s(0).u8s(0).u16s(0).f32s(0).f32s(0);
  for (int i = 0; i < 5; ++i) b.refs(FosRef::null());
  b.u8s(0);
  // An unset list writes nothing, while a set but empty one still writes its zero count, so the
  // two give different bytes.
  if (state.damage) b.body(fos_av_list(*state.damage));
  if (state.active) b.u32s(0).body(fos_av_list(*state.active));
  return b;
}

FosBody fos_limbs_extra(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& limbs, std::uint32_t refs) {
  FosBody b;
  b.u16s(1).u32s(2).u32s(3).u8s(4).refs(FosRef::null()).vsvals(static_cast<std::uint32_t>(limbs.size()));
  for (const auto& [a, gone] : limbs) {
    b.u8s(a).u8s(gone).u8s(0).u8s(0).vsvals(refs);
    for (std::uint32_t i = 0; i < refs; ++i) b.refs(FosRef::null());
  }
  return b;
}

FosBody fos_created_actor_header(FosRef base, std::array<float, 6> pos_rot, std::uint8_t byte, FosRef cell) {
  FosBody b;
  b.ref(base);
  for (float f : pos_rot) b.f32(f);
  return b.u8(byte).refs(cell);
}

FosBody fos_player_place(FosRef cell, std::array<float, 6> pos_rot) {
  FosBody b;
  b.ref(cell);
  for (float f : pos_rot) b.f32(f);
  return b.sep();
}

FosBody fos_actor_values(const std::vector<std::pair<std::uint32_t, float>>& values) {
  // Every slot is written, so the block is 1160 bytes (232 × 5) whatever is given. An index of 232
  // or more throws from at(), and for a repeated index the last value stays.
  std::array<float, 232> all{};
  for (const auto& [i, v] : values) all.at(i) = v;
  FosBody b;
  for (float v : all) b.f32s(v);
  return b;
}

FosBody fos_appearance(const FosAppearance& a) {
  FosBody b;
  b.u8s(0);
  // The three groups make 130 floats, all with the same value, or 650 bytes with their separators.
  for (int i = 0; i < 50 + 30 + 50; ++i) b.f32s(a.fill);
  b.refs(a.feature_form_1).refs(a.feature_form_2).f32s(a.feature_scalar).u32s(a.feature_color);
  b.vsvals(static_cast<std::uint32_t>(a.feature_forms.size()));
  for (const auto& f : a.feature_forms) b.refs(f);
  return b;
}

FosBody fos_ranked_list(const std::vector<std::pair<FosRef, std::uint8_t>>& entries) {
  FosBody b;
  b.vsvals(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [ref, rank] : entries) b.refs(ref).u8s(rank);
  return b;
}

FosBody fos_active_effects(const std::vector<FosActiveEffect>& effects) {
  FosBody b;
  b.vsvals(static_cast<std::uint32_t>(effects.size()));
  for (const auto& e : effects) {
    b.refs(e.source).u8s(e.effect_index).vsvals(0).vsvals(e.block_size);
    b.f32s(e.elapsed);
    for (int i = 0; i < 5; ++i) b.u8s(1);
    b.f32s(e.magnitude).f32s(e.duration).u32s(1).refs(e.ref_1).refs(FosRef::null()).fill(3, 1).sep().refs(e.ref_3);
    // The fields from elapsed to ref_3 take 46 bytes with their separators, so a block_size of 50
    // adds four filler bytes here. block_size must be at least 46: the subtraction is unsigned and
    // would wrap to a huge count.
    b.fill(e.block_size - 46, 1);
  }
  return b;
}

FosBody fos_magazine_fields(std::uint32_t flag, std::uint32_t magazine) {
  static constexpr std::uint8_t WIDTHS[] = {
      1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1, 1, 3, 3, 4, 4, 4, 3, 1, 4, 3, 4, 4, 4, 1, 2,
      4, 4, 3, 3, 3, 3, 3, 1, 4, 1, 1, 1, 4, 4, 4, 1, 12, 4, 1, 1, 1, 2, 12, 1, 1, 1,
      1, 4, 1, 4, 4, 1, 1, 1, 2, 4, 1, 4, 4, 1, 1, 4, 4, 4, 4, 1, 3, 3, 3, 3, 4};
  FosBody b;
  for (std::size_t i = 0; i < std::size(WIDTHS); ++i) {
    // Both fields are 4 bytes wide in the table, so writing them as u32 keeps the positions of the
    // fields around them. The other fields are filled with ones.
    if (i == 70) b.u32s(flag);
    else if (i == 76) b.u32s(magazine);
    else b.fill(WIDTHS[i], 1).sep();
  }
  return b;
}

Bytes fos_deaddead() { return {0xAD, 0xDE, 0xAD, 0xDE, '|'}; }

FosBody fos_notes_block(std::uint8_t power_armor_flag, const std::vector<FosRef>& notes) {
  FosBody b;
  b.sep().u32s(1);
  // The fifth of these six byte fields is the flag; its neighbours are written as 1.
  for (int i = 0; i < 6; ++i) b.u8s(i == 4 ? power_armor_flag : 1);
  for (int i = 0; i < 7; ++i) b.u32s(1);
  b.u8s(1).u32s(1);
  for (int i = 0; i < 11; ++i) b.refs(FosRef::null());
  b.vsvals(0).vsvals(static_cast<std::uint32_t>(notes.size()));
  for (const auto& n : notes) b.refs(n);
  b.vsvals(0).vsvals(0).vsvals(0);
  for (int i = 0; i < 4; ++i) b.u8s(1);
  for (int i = 0; i < 5; ++i) b.u32s(1);
  return b;
}

FosBody fos_perk_block(const std::vector<std::pair<FosRef, std::uint8_t>>& perks) {
  FosBody b;
  b.u8s(1).u8s(1).u8s(1).body(fos_ranked_list(perks));
  for (int i = 0; i < 4; ++i) b.u8s(0);
  for (int i = 0; i < 5; ++i) b.u32s(0);
  return b;
}

FosBody fos_teammate_perk_block(const std::vector<std::pair<FosRef, std::uint8_t>>& perks) {
  FosBody b;
  b.u32s(1).u32s(1).u32s(1).body(fos_ranked_list(perks));
  b.u8s(0).u8s(1).u8s(1);
  for (int i = 0; i < 8; ++i) b.u32s(1);
  for (int i = 0; i < 4; ++i) b.u8s(1);
  return b;
}

// The order of the blocks is part of the layout. The effects must stay directly before the
// teammate perk block, so filler may go ahead of them but not between the two.
FosBody fos_player_tail(const FosPlayerTail& tail) {
  FosBody b;
  b.body(fos_magazine_fields(tail.magazine_flag, tail.magazine));
  b.body(fos_av_list(tail.base_av_overrides)).bytes(fos_av_marker());
  b.bytes(fos_deaddead()).body(fos_notes_block(tail.power_armor_flag, tail.notes));
  b.body(fos_perk_block(tail.perks));
  b.fill(8, 1);  // keeps the perk block's marker clear of the end
  b.body(fos_active_effects(tail.active_effects));
  b.body(fos_teammate_perk_block(tail.teammate_perks));
  return b;
}

namespace {

// No entry count is written in front of the table; build puts the counts into the location table.
void global_table(ByteWriter& w, const std::vector<FosGlobalEntry>& table) {
  for (const auto& g : table) w.u32(g.data_type).u32(static_cast<std::uint32_t>(g.data.size())).bytes(g.data);
}

}  // namespace

// Every call encodes the current fields afresh and overwrites all of offsets, so offsets match
// only the latest bytes built.
Bytes FosWriter::build() {
  ByteWriter w;
  w.text("FO3SAVEGAME");

  // The header is put together in its own body because its size has to be written before it.
  FosBody h;
  h.fill(4).sep().fill(64).sep();
  h.u32s(screenshot_width).u32s(screenshot_height).u32s(header_number);
  h.string(player_name).string(header_text).u32s(level).string(location).string(play_time, false);
  w.u32(static_cast<std::uint32_t>(h.size()));
  offsets.header = w.size();
  w.bytes(h.data());

  offsets.screenshot = w.size();
  Bytes shot = screenshot;
  // Pads a short picture and also cuts a long one: 2 × 2 pixels always give 12 bytes, and the
  // default size of 0 × 0 gives none. Widening the first factor keeps the product from wrapping at
  // 32 bits.
  shot.resize(std::size_t{screenshot_width} * screenshot_height * 3);
  w.bytes(shot).u8(0);

  FosBody p;
  p.u8s(static_cast<std::uint8_t>(plugins.size()));
  for (const auto& name : plugins) p.string(name);
  offsets.plugin_block = w.size();
  // The size leaves out its own four bytes. The default list gives 19: a count with separator,
  // then 17 for the 13-letter name.
  w.u32(static_cast<std::uint32_t>(p.size())).bytes(p.data());

  offsets.location_table = w.size();
  // Room for the eight words patched in at the end; it must stay 32 bytes, or the patch would
  // overwrite what follows.
  w.fill(32);

  offsets.form_ids = w.size();
  w.u32(static_cast<std::uint32_t>(form_ids.size()));
  for (auto id : form_ids) w.u32(id);
  w.u32(static_cast<std::uint32_t>(trailing_ids.size()));
  for (auto id : trailing_ids) w.u32(id);

  offsets.globals_1 = w.size();
  global_table(w, globals_1);

  offsets.change_forms = w.size();
  for (const auto& cf : change_forms) {
    int width = cf.length_width;
    // The width goes into the top two bits of the type byte: 300 bytes of data need width 1, so
    // type 1 is written as 0x41. A length_width set by the caller is used as it is, and one too
    // narrow cuts the stored length but not the data.
    if (width < 0) width = cf.data.size() < 0x100 ? 0 : cf.data.size() < 0x10000 ? 1 : 2;
    w.u8(cf.ref.b[0]).u8(cf.ref.b[1]).u8(cf.ref.b[2]).u32(cf.change_flags).u8(static_cast<std::uint8_t>(width << 6 | (cf.change_type & 0x3F)));
    w.u8(cf.version);
    const auto n = cf.data.size();
    if (width == 0) w.u8(static_cast<std::uint8_t>(n));
    else if (width == 1) w.u16(static_cast<std::uint16_t>(n));
    else w.u32(static_cast<std::uint32_t>(n));
    w.bytes(cf.data);
  }

  offsets.globals_2 = w.size();
  global_table(w, globals_2);

  // The words mix section offsets, counted from the start of the file, with the entry counts of
  // the two global tables and the change forms. Word i lands at location_table + 4 * i, so the
  // offset of globals_1 is at + 8.
  const std::uint32_t table[8] = {
      static_cast<std::uint32_t>(offsets.form_ids),     0,
      static_cast<std::uint32_t>(offsets.globals_1),    static_cast<std::uint32_t>(offsets.change_forms),
      static_cast<std::uint32_t>(offsets.globals_2),    static_cast<std::uint32_t>(globals_1.size()),
      static_cast<std::uint32_t>(globals_2.size()),     static_cast<std::uint32_t>(change_forms.size())};
  for (int i = 0; i < 8; ++i) w.patch_u32(offsets.location_table + 4 * i, table[i]);
  return std::move(w).take();
}

Result<save::FosSave> read_fos_copy(save::ByteSpan file) {
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(file.begin(), file.end());
  Result<save::FosSave> save = save::read_fos_in_place(*owned);
  // Moving the pointer leaves the bytes where they are, so what the save refers to stays valid.
  // The move has to follow the read, which still uses owned; after a failed read the copy is
  // simply freed.
  if (save) save->file = std::move(owned);
  return save;
}

std::vector<save::RefChange> ref_changes(const save::FosSave& save) {
  std::vector<save::RefChange> out;
  // Each change is moved out of the visitor's argument, so the list owns its contents once the
  // pass is over.
  save::for_each_ref_change(save, [&](save::RefChange& change) { out.push_back(std::move(change)); });
  return out;
}

std::vector<Result<save::RefPlacement>> ref_placements(const save::FosSave& save) {
  std::vector<Result<save::RefPlacement>> out;
  save::for_each_ref_placement(
      save, [](std::uint32_t) {}, [&](const Result<save::RefPlacement>& p) { out.push_back(p); });
  return out;
}

save::FosSave FosWriter::read_back() {
  // The built bytes are a temporary that is gone after this statement, so the read has to go
  // through the copying function.
  auto save = read_fos_copy(build());
  if (!save) throw std::runtime_error("the fixture save does not read: " + save.error().message);
  return std::move(*save);
}

}  // namespace ziz::testing
