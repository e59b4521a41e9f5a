// The final scan: every change form of the save that no pass took is
// reported once, by its kind.

#include <fmt/format.h>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/menus/change_forms.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::game {

namespace {

// These values are compared directly with a change form's change_type. A kind not listed here
// falls to the default case of handled and gets reported.
enum Kind : std::uint8_t {
  REFR = 0, ACHR = 1, ACRE = 2, PGRE = 4, CELL = 7, INFO = 8, QUST = 9, NPC_ = 10, CREA = 11, TACT = 13,
  MISC = 22, NOTE = 31, ECZN = 32, CLAS = 33, FACT = 34, FLST = 37, LVLI = 40, REPU = 43, CHAL = 50,
};

constexpr std::uint32_t PLAYER_CLASS = 0x57E6A;

// Decides from ids that passes recorded, or from the change flags and id alone. Created ids are
// settled first, so the flag rules below do not reach them: a created REFR with flags 0x2 counts
// only when created_refs holds it.
bool handled(const Conversion& c, const save::ChangeForm& cf) {
  const HandledForms& h = c.handled;
  const std::uint32_t id = cf.form_id;
  const std::uint32_t flags = cf.change_flags;
  if (id >= save::CREATED_FORM_BASE) {
    if (cf.change_type == REFR) return h.created_refs.contains(id);
    if (cf.change_type == ACHR || cf.change_type == ACRE) return h.created_actors.contains(id);
    return false;
  }
  switch (cf.change_type) {
    case QUST: return true;
    case ACHR:
    case ACRE: return id == save::PLAYER_REF || (flags & 0xF) != 0 || h.placed_actors.contains(id);
    case REFR:
      // Flags 0x20 are enough without a lookup; 0x60 adds a bit outside the accepted mask, so the
      // id must then be in ref_extras or map_markers.
      return reference_change_taken_by_flags(flags) || h.ref_extras.contains(id) || h.map_markers.contains(id);
    case PGRE: return h.pgre.contains(id);
    case CELL: return h.cells.contains(id);
    case INFO:
    // Both conditions must hold: with the top flag set but a body present, the form is still
    // reported.
    case NOTE: return (flags & 0x80000000) != 0 && cf.body_length == 0;
    case NPC_: return (id == 7 && (flags & 0x01000836) != 0) || h.actor_bases.contains(id);
    case CREA: return h.actor_bases.contains(id);
    case TACT: return h.talking_activators.contains(id);
    case MISC: return h.misc.contains(id);
    case ECZN: return (flags & 0x80000002) != 0;
    case CLAS: return id == PLAYER_CLASS && (flags & 0x2) != 0;
    case FACT: return h.factions.contains(id);
    case FLST:
    case LVLI: return (flags & 0x80000000) != 0;
    case REPU:
    case CHAL: return (flags & 0x2) != 0;
    default: return false;
  }
}

}  // namespace

// Must run after the passes, since a form whose id is not yet in c.handled would be reported as
// left out.
void scan_change_forms(Conversion& c) {
  static constexpr std::string_view CHANGED_FORM = "changed_form";
  for (const save::ChangeForm& cf : c.save.change_forms) {
    if (handled(c, cf)) continue;
    const std::string_view name = change_form_type_name(cf.change_type);
    if (cf.form_id >= save::CREATED_FORM_BASE)
      c.leave_out(CHANGED_FORM, fmt::format("created {} (0xFF) unsupported", name));
    else
      c.leave_out(CHANGED_FORM, fmt::format("{} (kind {}) unmapped", name, cf.change_type));
  }
}

}  // namespace ziz::game
