/*
 * Decodes perks from the inside out: read_perk takes the header fields and then a list of entries,
 * each entry holds one effect, and an entry-point effect carries its own lists of bytes and
 * conditions. All readers advance the same SnapReader, so the statements must stay in stream
 * order. The first error ends the whole read through ZIZ_TRY.
 */
#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::snap {

static Result<PerkConditionTab> read_perk_condition_tab(SnapReader& r) {
  PerkConditionTab out;
  out.tab = ZIZ_TRY(read_u8(r));
  out.condition = ZIZ_TRY(read_condition(r));
  return out;
}

// Wraps the list in a function that takes only the reader, the form read_optional needs for the
// call below.
static Result<std::vector<PerkConditionTab>> read_perk_condition_tabs(SnapReader& r) {
  return read_list(r, read_perk_condition_tab);
}

Result<PerkEntryPoint> read_perk_entry_point(SnapReader& r) {
  PerkEntryPoint out;
  out.entry_point = ZIZ_TRY(read_u8(r));
  out.entry_function = ZIZ_TRY(read_u8(r));
  out.value = ZIZ_TRY(read_opt_f32(r));
  out.extra_byte = ZIZ_TRY(read_opt_u8(r));
  // These bytes have no presence flag, so a missing list and an empty one look the same here.
  out.data_bytes = ZIZ_TRY(read_list(r, read_u8));
  // Presence comes before the count: 00 gives no list, 01 00 a present, empty one.
  out.condition_tabs = ZIZ_TRY(read_optional(r, read_perk_condition_tabs));
  out.text = ZIZ_TRY(read_opt_string(r));
  out.flag = ZIZ_TRY(read_bool(r));
  out.wide_number = ZIZ_TRY(read_opt_u64(r));
  out.number = ZIZ_TRY(read_opt_u32(r));
  return out;
}

Result<PerkEffect> read_perk_effect(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "PerkEffect", 4))) {
    case 0: return PerkEffect(std::in_place_index<0>, ZIZ_TRY(read_u32(r)));
    case 1: return PerkEffect(std::in_place_index<1>, ZIZ_TRY(read_perk_entry_point(r)));
    // The braces give v its own scope; without them the jump to default would cross its
    // initialization and not compile.
    case 2: {
      PerkEffectIdByte v;
      v.id = ZIZ_TRY(read_u32(r));
      v.byte = ZIZ_TRY(read_u8(r));
      return PerkEffect(std::in_place_index<2>, v);
    }
    // Only index 3 reaches this, since read_variant is given a count of 4. It has no payload.
    default: return PerkEffect(std::in_place_index<3>);
  }
}

Result<PerkEntry> read_perk_entry(SnapReader& r) {
  PerkEntry out;
  out.rank = ZIZ_TRY(read_u8(r));
  out.priority = ZIZ_TRY(read_u8(r));
  // The effect's length depends on its variant, so the value after it can only be found once the
  // effect is fully decoded, even for the empty variant.
  out.effect = ZIZ_TRY(read_perk_effect(r));
  out.value = ZIZ_TRY(read_u32(r));
  return out;
}

Result<std::vector<PerkEntry>> read_perk_entry_list(SnapReader& r) {
  return read_list(r, read_perk_entry);
}

Result<PerkData> read_perk(SnapReader& r) {
  PerkData p;
  p.name = ZIZ_TRY(read_string(r));
  p.text_b = ZIZ_TRY(read_string(r));
  p.text_c = ZIZ_TRY(read_opt_string(r));
  p.is_trait = ZIZ_TRY(read_bool(r));
  p.min_level = ZIZ_TRY(read_u8(r));
  p.ranks = ZIZ_TRY(read_u8(r));
  p.playable = ZIZ_TRY(read_bool(r));
  p.hidden = ZIZ_TRY(read_bool(r));
  // Optional here, unlike the plain condition list of a package, so a presence byte comes before
  // the count.
  p.conditions = ZIZ_TRY(read_optional(r, read_condition_list));
  p.entries = ZIZ_TRY(read_perk_entry_list(r));
  return p;
}

Result<FormTable<PerkData>> read_perk_map(SnapReader& r) { return read_form_table(r, read_perk); }

}  // namespace ziz::snap
