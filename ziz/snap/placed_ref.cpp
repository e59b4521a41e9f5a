#include "ziz/snap/placed_ref.hpp"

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

Result<void> read_placed_ref_into(SnapReader& r, PlacedRef& p) {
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
