/*
 * Reads and changes single fields and flags of combat styles. For a style with an entry in
 * combat_style_copies, the readers try a number in the edit overlay first and then the copy; other
 * styles are read through field_number, and an undefined style reads as 0. The setters take the
 * style's record by value, change one field and store the whole record in combat_style_edits.
 */
#include "ziz/game/extender/jip_shared/combat_styles.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/record_paths.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

const CombatStyleCopy* style_copy(const Game& game, FormId style) {
  auto it = game.combat_style_copies.find(style);
  return it == game.combat_style_copies.end() ? nullptr : &it->second;
}

// Null covers both no edit and an edit that is not a number, so the callers go on to the copy in
// either case.
const double* overlay_number(const Game& game, FormId style, std::string_view tag, std::string_view name) {
  const script::ScriptValue* v = game.field_edits.find(style, field_key(tag, name));
  const auto* n = v != nullptr ? v->as_num() : nullptr;
  return n != nullptr ? &n->value : nullptr;
}

// The record's flag fields as the flags word's bits name them; the record
// keeps them in the order a, b, ... h.
bool* flag_field(snap::CombatStyleData& d, std::uint32_t bit) {
  // Bits 1 and 2 cross over, to flag_c and flag_b. Bit 3 and bits from 9 up have no field and give
  // null. The pointer leads into the record passed in, so a write through it changes that record.
  switch (bit) {
    case 0: return &d.flag_a;
    case 1: return &d.flag_c;
    case 2: return &d.flag_b;
    case 4: return &d.flag_d;
    case 5: return &d.flag_e;
    case 6: return &d.flag_f;
    case 7: return &d.flag_g;
    case 8: return &d.flag_h;
    default: return nullptr;
  }
}

}  // namespace

double combat_style_field_by_index(const Game& game, FormId style, std::uint64_t index) {
  const CombatStyleField* row = combat_style_field(index);
  // A null row ends the call here, before the index is used on copy->fields below.
  if (row == nullptr || !combat_style_source(game, style).defined) return 0;
  if (const CombatStyleCopy* copy = style_copy(game, style)) {
    if (const double* edit = overlay_number(game, style, row->tag, row->name)) return *edit;
    return copy->fields[index];
  }
  return field_number(game, style, row->tag, row->name);
}

std::uint64_t combat_style_flags(const Game& game, FormId style) {
  if (!combat_style_source(game, style).defined) return 0;
  if (const CombatStyleCopy* copy = style_copy(game, style)) {
    if (const double* edit = overlay_number(game, style, "CSTD", "flags")) return flags_u64(*edit);
    return copy->flags;
  }
  return flags_u64(field_number(game, style, "CSTD", "flags"));
}

// A nonzero value sets the flag and 0 clears it. A bit without a field leaves the record as it
// was, but it is still stored and the answer is still true; false means the style has no record.
bool set_combat_style_flag(Game& game, FormId style, std::uint32_t bit, std::uint8_t value) {
  std::optional<snap::CombatStyleData> record = combat_style_record(game, style);
  if (!record) return false;
  if (bool* field = flag_field(*record, bit)) *field = value != 0;
  game.combat_style_edits.insert_or_assign(style, std::move(*record));
  return true;
}

bool set_combat_style_trait(Game& game, FormId style, const CombatStyleField& row, double value) {
  std::optional<snap::CombatStyleData> record = combat_style_record(game, style);
  if (!record) return false;
  // The change is made on the local record and reaches the game with the insert below, which
  // replaces an earlier entry for the style.
  row.set(*record, value);
  game.combat_style_edits.insert_or_assign(style, std::move(*record));
  return true;
}

}  // namespace ziz::game
