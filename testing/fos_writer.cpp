#include "testing/fos_writer.hpp"

// GCC 12 at -O2 reports a false overflow for the first insert into an empty
// byte vector once ByteWriter::raw is inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

#include <cstring>
#include <stdexcept>

namespace ziz::testing {

FosBody& FosBody::vsval_width(std::uint32_t v, int width) {
  if (width == 0) return u8(static_cast<std::uint8_t>(v << 2));
  if (width == 1) return u16(static_cast<std::uint16_t>(v << 2 | 1));
  return u32(v << 2 | 2);
}

FosBody& FosBody::vsval(std::uint32_t v) {
  return vsval_width(v, v < 0x40 ? 0 : v < 0x4000 ? 1 : 2);
}

FosBody& FosBody::string(std::string_view s, bool trailing) {
  u16(static_cast<std::uint16_t>(s.size())).sep();
  w_.text(s);
  if (trailing && !s.empty()) sep();
  return *this;
}

FosBody& FosBody::extra_list(const std::vector<FosBody>& entries) {
  vsvals(static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) body(e);
  return *this;
}

void fos_script_var(FosBody& out, const FosScriptVar& var) {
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
  if ((flags & 0x0E) == 0) return b;
  b.ref(cell);
  for (float f : pos_rot) b.f32(f);
  if (flags & 0x08) b.fill(7);
  b.sep();
  if (flags & 0x04) b.vsvals(static_cast<std::uint32_t>(moved_bytes.size())).bytes(moved_bytes);
  return b;
}

namespace {

void global_table(ByteWriter& w, const std::vector<FosGlobalEntry>& table) {
  for (const auto& g : table) w.u32(g.data_type).u32(static_cast<std::uint32_t>(g.data.size())).bytes(g.data);
}

}  // namespace

Bytes FosWriter::build() {
  ByteWriter w;
  w.text("FO3SAVEGAME");

  FosBody h;
  h.fill(4).sep().fill(64).sep();
  h.u32s(screenshot_width).u32s(screenshot_height).u32s(header_number);
  h.string(player_name).string(header_text).u32s(level).string(location).string(play_time, false);
  w.u32(static_cast<std::uint32_t>(h.size()));
  offsets.header = w.size();
  w.bytes(h.data());

  offsets.screenshot = w.size();
  Bytes shot = screenshot;
  shot.resize(std::size_t{screenshot_width} * screenshot_height * 3);
  w.bytes(shot).u8(0);

  FosBody p;
  p.u8s(static_cast<std::uint8_t>(plugins.size()));
  for (const auto& name : plugins) p.string(name);
  offsets.plugin_block = w.size();
  w.u32(static_cast<std::uint32_t>(p.size())).bytes(p.data());

  offsets.location_table = w.size();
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

  const std::uint32_t table[8] = {
      static_cast<std::uint32_t>(offsets.form_ids),     0,
      static_cast<std::uint32_t>(offsets.globals_1),    static_cast<std::uint32_t>(offsets.change_forms),
      static_cast<std::uint32_t>(offsets.globals_2),    static_cast<std::uint32_t>(globals_1.size()),
      static_cast<std::uint32_t>(globals_2.size()),     static_cast<std::uint32_t>(change_forms.size())};
  for (int i = 0; i < 8; ++i) w.patch_u32(offsets.location_table + 4 * i, table[i]);
  return std::move(w).take();
}

save::FosSave FosWriter::read_back() {
  auto save = save::read_fos(build());
  if (!save) throw std::runtime_error("the fixture save does not read: " + save.error().message);
  return std::move(*save);
}

}  // namespace ziz::testing
