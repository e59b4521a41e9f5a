/*
 * Turns the raw bodies of world change forms into typed records. Each reader hands decode_picked a
 * test that selects its forms, a decoder that walks the body, and a prefix for error messages. In
 * the decoders driven by change flags, a flag says whether a field is present, and the fields must
 * be read in the order the body stores them, which is not the numeric order of the flags. ZIZ_TRY
 * leaves a decoder at the first failed read. Where the layout is followed to its end, a last check
 * rejects leftover bytes, so a misread body tends to surface as an error and not as wrong values.
 */
#include "ziz/save/fos/world_records.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/save/fos/change_walk.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

// Values of change_type that the readers below select on. The reference type is used twice, for
// created references and for containers.
constexpr std::uint8_t TYPE_REFERENCE = 0;
constexpr std::uint8_t TYPE_CELL = 7;
constexpr std::uint8_t TYPE_QUEST = 9;
constexpr std::uint8_t TYPE_TALKING_ACTIVATOR = 13;
constexpr std::uint8_t TYPE_ENCOUNTER_ZONE = 32;
constexpr std::uint8_t TYPE_FACTION = 34;
constexpr std::uint8_t TYPE_LEVELED_LIST = 40;

// Counts come from the file, so they must not decide an allocation alone. This bounds only what is
// reserved up front; push_back still grows a longer list.
constexpr std::size_t LIST_RESERVE_CAP = 4096;

}  // namespace

// Selects references whose form ID lies at or above CREATED_FORM_BASE. No flags are consulted,
// because the leading block of the body is read the same way for each of them. Decoding stops
// after the base form, and the rest of the body stays unread.
std::vector<Result<CreatedRef>> read_created_refs(const FosSave& save) {
  return decode_picked<CreatedRef>(
      save, [](const ChangeForm& cf) { return cf.change_type == TYPE_REFERENCE && cf.form_id >= CREATED_FORM_BASE; },
      [&](const ChangeForm& cf, FosReader& r) -> Result<CreatedRef> {
        CreatedRef c;
        c.form_id = cf.form_id;
        const PackedRefId cell = ZIZ_TRY(r.read_ref_id());
        CreatedRefLocation loc;
        // The cell and the six floats are stored back to back, hence the raw reads here instead of
        // the field helpers; a single byte follows the whole group.
        for (float& v : loc.position) v = ZIZ_TRY(r.read_f32());
        for (float& v : loc.rotation) v = ZIZ_TRY(r.read_f32());
        ZIZ_TRY(r.skip(1));
        const PackedRefId base = ZIZ_TRY(ref_field(r));
        // A cell reference that resolves to no form leaves location empty, although the
        // coordinates were read.
        if (auto id = form_id_or_none(save, cell)) {
          loc.cell = *id;
          c.location = loc;
        }
        c.base = form_id_or_none(save, base);
        // Checked on the local copy, so a NaN or infinity rejects the record even when its
        // location was dropped above.
        if (!all_finite(loc.position) || !all_finite(loc.rotation))
          return fail("non-finite position or rotation in created ref");
        return c;
      },
      kind_prefix("created ref"));
}

std::vector<Result<LeveledListChange>> read_leveled_lists(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<LeveledListChange>(
      save, forms, type_with_flag(TYPE_LEVELED_LIST, 0x80000000u),
      [&](const ChangeForm& cf, FosReader& r) -> Result<LeveledListChange> {
        LeveledListChange c{cf.form_id, {}};
        const std::uint32_t n = ZIZ_TRY(count_field(r));
        c.entries.reserve(r.reservable(n, 16, LIST_RESERVE_CAP));
        for (std::uint32_t i = 0; i < n; ++i) {
          LeveledEntry e;
          // An entry whose reference resolves to no form is kept with an empty form, so the list
          // keeps its length and order.
          e.form = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
          e.value_a = ZIZ_TRY(u16_field(r));
          e.value_b = ZIZ_TRY(u16_field(r));
          e.condition = ZIZ_TRY(f32_field(r));
          c.entries.push_back(e);
        }
        ZIZ_TRY(expect_consumed(r, "bytes left after leveled list entries"));
        return c;
      },
      kind_prefix("leveled list"));
}

std::vector<Result<EncounterZoneChange>> read_encounter_zones(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<EncounterZoneChange>(
      save, forms, type_with_flag(TYPE_ENCOUNTER_ZONE, 0x2 | 0x80000000u),
      [](const ChangeForm& cf, FosReader& r) -> Result<EncounterZoneChange> {
        EncounterZoneChange c{cf.form_id, 0, std::nullopt};
        // Only the lowest bit counts: a stored 3 gives true, a stored 2 gives false.
        if (cf.change_flags & 0x2) c.zone_flag = (ZIZ_TRY(u8_field(r)) & 1) != 0;
        if (cf.change_flags & 0x80000000u) {
          // Four words stand together with one separator after the last. Each read overwrites the
          // one before, so words 1, 2, 3, 4 leave zone_level at 4.
          for (int i = 0; i < 4; ++i) c.zone_level = ZIZ_TRY(r.read_u32());
          ZIZ_TRY(r.expect_separator());
        }
        ZIZ_TRY(expect_consumed(r, "bytes left after encounter zone"));
        return c;
      },
      kind_prefix("encounter zone"));
}

std::vector<Result<FactionChange>> read_factions(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<FactionChange>(
      save, forms, type_with_only(TYPE_FACTION, 0x2 | 0x4 | 0x80000000u),
      [&](const ChangeForm& cf, FosReader& r) -> Result<FactionChange> {
        FactionChange c{cf.form_id, {}, std::nullopt};
        // Relations come before the flags word in the body. With change flags 0x6 the list is read
        // first and faction_flags second; swapping the two blocks would misread both.
        if (cf.change_flags & 0x4) {
          const std::uint32_t n = ZIZ_TRY(count_field(r));
          // 14 is the size of one relation: a 4-byte reference field and two 5-byte word fields,
          // separators included.
          c.relations.reserve(r.reservable(n, 14, LIST_RESERVE_CAP));
          for (std::uint32_t i = 0; i < n; ++i) {
            FactionRelation rel;
            rel.faction = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
            rel.modifier = ZIZ_TRY(u32_field(r));
            rel.reaction = ZIZ_TRY(u32_field(r));
            c.relations.push_back(rel);
          }
        }
        if (cf.change_flags & 0x2) c.faction_flags = ZIZ_TRY(u32_field(r));
        if (cf.change_flags & 0x80000000u) {
          // Both words are read only to move past them; without that the final check would find
          // bytes left.
          ZIZ_TRY(u32_field(r));
          ZIZ_TRY(u32_field(r));
        }
        ZIZ_TRY(expect_consumed(r, "bytes left after the faction record"));
        return c;
      },
      kind_prefix("faction"));
}

std::vector<Result<TalkingActivatorChange>> read_talking_activators(const FosSave& save,
                                                                    std::span<const ChangeForm> forms) {
  const auto pick = type_with_only(TYPE_TALKING_ACTIVATOR, 0x1 | 0x4 | 0x800000);
  // Talking activators created during play are left out by the form ID test, before the flags are
  // looked at.
  return decode_picked<TalkingActivatorChange>(
      save, forms, [&](const ChangeForm& cf) { return cf.form_id < CREATED_FORM_BASE && pick(cf); },
      [&](const ChangeForm& cf, FosReader& r) -> Result<TalkingActivatorChange> {
        TalkingActivatorChange c{cf.form_id, std::nullopt, {}};
        // The word is dropped, but it has to be consumed for the name to start at the right byte.
        if (cf.change_flags & 0x1) ZIZ_TRY(u32_field(r));
        if (cf.change_flags & 0x4) c.name = ZIZ_TRY(r.read_string(true));
        if (cf.change_flags & 0x800000) c.actor = ExtraRef::of(form_id_or_none(save, ZIZ_TRY(ref_field(r))));
        ZIZ_TRY(expect_consumed(r, "bytes left after talking activator"));
        return c;
      },
      kind_prefix("talking activator"));
}

std::vector<Result<ContainerChange>> read_containers(const FosSave& save) {
  constexpr std::uint32_t ALLOWED = 0x20 | 0x8000000 | 0x10000000;
  return decode_picked<ContainerChange>(
      save,
      [](const ChangeForm& cf) {
        // At least one of the two inventory flags must be set, and nothing outside ALLOWED. So
        // 0x10000020 is picked, while 0x10000000 alone and 0x22 are not.
        return cf.change_type == TYPE_REFERENCE && cf.form_id < CREATED_FORM_BASE &&
               (cf.change_flags & (0x20 | 0x8000000)) && (cf.change_flags & ~ALLOWED) == 0;
      },
      [&](const ChangeForm& cf, FosReader& r) -> Result<ContainerChange> {
        ContainerChange c{cf.form_id, ZIZ_TRY(read_inventory(save, r))};
        // With 0x10000000 set, further data follows the inventory and is not decoded, so leftover
        // bytes are expected then.
        if (!(cf.change_flags & 0x10000000)) ZIZ_TRY(expect_consumed_counted(r, "container inventory"));
        return c;
      },
      kind_prefix("container"));
}

std::vector<Result<CellChange>> read_cells(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<CellChange>(
      save, forms,
      [](const ChangeForm& cf) {
        // The mask drops the top three bits, which are permitted in any combination, and below
        // them only 0x2 and 0x8 may be set. 0xA0000008 passes; 0x4 does not.
        return cf.change_type == TYPE_CELL && cf.change_flags != 0 && (cf.change_flags & 0x1FFFFFFF & ~0xAu) == 0;
      },
      [&](const ChangeForm& cf, FosReader& r) -> Result<CellChange> {
        const std::uint32_t f = cf.change_flags;
        CellChange c;
        c.form_id = cf.form_id;
        c.has_fog = (f & 0x80000000u) != 0;
        if (f & 0x20000000) ZIZ_TRY(r.skip(4));
        if (f & 0x40000000) c.detach_value = ZIZ_TRY(u32_field(r));
        if (f & 0x2) c.public_flags = ZIZ_TRY(u8_field(r));
        if (f & 0x8) {
          if (c.has_fog) {
            // The fog data before the owner has no length of its own: the
            // owner is the body's last four bytes.
            if (r.remaining() < 4) return fail("cell bit 3 owner truncated after fog");
            // In a 20-byte body with 9 bytes read, this jumps to offset 16. The check above keeps
            // the jump from going back into fields already read.
            r.seek(r.size() - 4);
          }
          c.owner = ExtraRef::of(form_id_or_none(save, ZIZ_TRY(ref_field(r))));
        }
        // Fog bytes are never decoded, so a cell that has them cannot be held to full consumption.
        if (!c.has_fog) ZIZ_TRY(expect_consumed_counted(r, "cell"));
        return c;
      },
      kind_prefix("cell"));
}

namespace {

Result<void> read_quest_stages(FosReader& r, std::vector<QuestStage>& out) {
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // 6 is the smallest stage: two 2-byte fields and a 2-byte count of zero log entries.
  out.reserve(r.reservable(n, 6, LIST_RESERVE_CAP));
  for (std::uint32_t i = 0; i < n; ++i) {
    QuestStage s;
    s.stage = ZIZ_TRY(u8_field(r));
    s.done = ZIZ_TRY(u8_field(r)) != 0;
    const std::uint32_t logs = ZIZ_TRY(count_field(r));
    // Log entries are walked but not kept. Their length varies, as a non-zero second byte brings
    // four more bytes and a separator, so they cannot be skipped in one step.
    for (std::uint32_t l = 0; l < logs; ++l) {
      ZIZ_TRY(u8_field(r));
      if (ZIZ_TRY(u8_field(r)) != 0) {
        ZIZ_TRY(r.skip(4));
        ZIZ_TRY(r.expect_separator());
      }
    }
    out.push_back(s);
  }
  return {};
}

Result<QuestChange> decode_quest(const FosSave& save, const ChangeForm& cf, FosReader& r) {
  const std::uint32_t f = cf.change_flags;
  QuestChange q;
  q.form_id = cf.form_id;
  if (f & 0x2) q.quest_flags = ZIZ_TRY(u8_field(r));
  if (f & 0x4) q.delay = ZIZ_TRY(f32_field(r));
  if (f & 0x80000000u) ZIZ_TRY(read_quest_stages(r, q.stages));
  if (f & 0x40000000) {
    const std::uint32_t n = ZIZ_TRY(count_field(r));
    q.variables.reserve(r.reservable(n, 9, LIST_RESERVE_CAP));
    for (std::uint32_t i = 0; i < n; ++i) q.variables.push_back(ZIZ_TRY(read_script_var(save, r)));
    // Two more counted lists follow the variables. Only empty ones are accepted, since there is no
    // decoding for their elements.
    for (int i = 0; i < 2; ++i) {
      if (ZIZ_TRY(r.read_vsval()) != 0) return fail("a non-empty list after the variables");
      ZIZ_TRY(r.expect_separator());
    }
  }
  if (f & 0x20000000) {
    const std::uint32_t n = ZIZ_TRY(count_field(r));
    q.word_pairs.reserve(r.reservable(n, 10, LIST_RESERVE_CAP));
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t a = ZIZ_TRY(u32_field(r));
      const std::uint32_t b = ZIZ_TRY(u32_field(r));
      q.word_pairs.emplace_back(a, b);
    }
  }
  // Quests are selected whatever their flags, so data belonging to a flag not handled above ends
  // up here as an error.
  if (!r.at_end()) return fail("{} bytes left over", r.remaining());
  return q;
}

}  // namespace

std::vector<Result<QuestChange>> read_quests(const FosSave& save) {
  return decode_picked<QuestChange>(
      save, [](const ChangeForm& cf) { return cf.change_type == TYPE_QUEST; },
      [&](const ChangeForm& cf, FosReader& r) { return decode_quest(save, cf, r); },
      [](const ChangeForm& cf, const std::string& message) {
        // Puts the form in front of the decoder's message, for example "quest 00000104: 3 bytes
        // left over".
        return fmt::format("quest {:08X}: {}", cf.form_id, message);
      });
}

}  // namespace ziz::save
