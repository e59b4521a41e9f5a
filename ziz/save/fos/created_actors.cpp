/*
 * Two readers over a save's change forms, both run through decode_picked: one for actors created
 * in play, one for changed actor base forms. A created actor keeps its header even when the rest
 * of its body cannot be read, while an actor base succeeds only if its body is read to the last
 * byte. Blocks must be taken in file order, since each starts where the one before it ended.
 */
#include "ziz/save/fos/created_actors.hpp"

#include "ziz/save/fos/change_walk.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

// Flags of an actor base body this reader knows every block of.
constexpr std::uint32_t ACTOR_BASE_FLAGS = 0x0100023E;
constexpr std::uint32_t SEX_OVERRIDE_FLAG = 0x01000000;
// Limits the room asked for up front, not the list: the loop still reads all n entries.
constexpr std::size_t SPELL_RESERVE_CAP = 256;
constexpr std::uint8_t SPELL_SECOND_LIST[] = {3};

}  // namespace

// The caller has read n but not the '|' behind it. No '|' is expected after the skipped bytes.
Result<void> skip_counted_bytes(FosReader& r, std::uint64_t n) {
  ZIZ_TRY(r.expect_separator());
  return r.skip(n);
}

Result<std::vector<std::optional<std::uint32_t>>> detail::read_base_spells(const FosSave& save, FosReader& r) {
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  std::vector<std::optional<std::uint32_t>> spells;
  spells.reserve(r.reservable(n, 4, SPELL_RESERVE_CAP));
  // A reference that gives no form id still takes its slot, so positions match the file.
  for (std::uint32_t i = 0; i < n; ++i) spells.push_back(form_id_or_none(save, ZIZ_TRY(ref_field(r))));
  const std::uint32_t m = ZIZ_TRY(count_field(r));
  for (std::uint32_t i = 0; i < m; ++i) ZIZ_TRY(skip_fields(r, SPELL_SECOND_LIST));
  return spells;
}

std::vector<Result<CreatedActor>> read_created_actors(const FosSave& save) {
  return decode_picked<CreatedActor>(
      save,
      [](const ChangeForm& cf) {
        return (cf.change_type == 1 || cf.change_type == 2) && cf.form_id >= CREATED_FORM_BASE;
      },
      [&](const ChangeForm& cf, FosReader& r) -> Result<CreatedActor> {
        CreatedActor a;
        a.form_id = cf.form_id;
        a.change_flags = cf.change_flags;
        a.change_type = cf.change_type;
        // No '|' stands inside the header until after the cell: RefId 3 bytes, six floats 24, one
        // byte, RefId 3 and '|' make 32.
        a.base = form_id_or_none(save, ZIZ_TRY(r.read_ref_id()));
        for (float& v : a.position) v = ZIZ_TRY(r.read_f32());
        for (float& v : a.rotation) v = ZIZ_TRY(r.read_f32());
        a.header_byte = ZIZ_TRY(r.read_u8());
        a.cell = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
        if (!all_finite(a.position) || !all_finite(a.rotation))
          return fail("non-finite position or rotation in created actor");
        if (cf.change_flags & 0x04) {
          // ZIZ_TRY would turn a bad count or skip into a failure item and lose the header already
          // read.
          auto n = r.read_vsval();
          if (!n || !skip_counted_bytes(r, *n)) return a;
        }
        if (auto body = read_actor_body(save, cf, r)) a.body = std::move(*body);
        return a;
      },
      kind_prefix("created actor"));
}

std::vector<Result<ActorBaseChange>> read_actor_bases(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<ActorBaseChange>(
      save, forms,
      [](const ChangeForm& cf) {
        const bool type = (cf.change_type == 10 && cf.form_id != PLAYER_BASE) || cf.change_type == 11;
        // A flag outside the mask means a block of unknown size, so the entry is passed over
        // without a failure item: 0x42 has bit 0x40 and is not picked.
        return type && cf.form_id < CREATED_FORM_BASE && cf.change_flags != 0 &&
               (cf.change_flags & ~ACTOR_BASE_FLAGS) == 0;
      },
      [&](const ChangeForm& cf, FosReader& r) -> Result<ActorBaseChange> {
        const std::uint32_t f = cf.change_flags;
        ActorBaseChange a{cf.form_id, f, static_cast<std::uint8_t>(cf.change_type), {}, {}, {}, {}};
        // Blocks follow file order, not bit order: 0x10 is read before 0x04, and 0x20 after 0x200.
        if (f & 0x02) {
          const ByteSpan flags = ZIZ_TRY(r.take_bytes(24));
          ZIZ_TRY(r.expect_separator());
          a.sex = (flags[0] & 1) != 0;
          a.essential = (flags[0] & 2) != 0;
        }
        if (f & 0x10) a.spells = ZIZ_TRY(read_base_spells(save, r));
        static constexpr std::uint8_t SEVEN[] = {7}, TWENTY[] = {20}, TWENTY_EIGHT[] = {28};
        if (f & 0x04) ZIZ_TRY(skip_fields(r, SEVEN));
        if (f & 0x08) ZIZ_TRY(skip_fields(r, TWENTY));
        if (f & 0x200) ZIZ_TRY(skip_fields(r, TWENTY_EIGHT));
        if (f & 0x20) a.name = ZIZ_TRY(r.read_string(true));
        // Must come after the 0x02 block, whose sex bit this byte replaces.
        if (f & SEX_OVERRIDE_FLAG) a.sex = ZIZ_TRY(u8_field(r)) != 0;
        ZIZ_TRY(expect_consumed(r, "bytes left after actor base record"));
        return a;
      },
      kind_prefix("actor base"));
}

}  // namespace ziz::save
