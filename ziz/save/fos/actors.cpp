/*
 * Picks the actors out of a save's change forms and reads each body as far as it can be followed.
 * One reader per form moves through the position block, the head, the extra-data list and the
 * inventory, so the order of the calls is the order of the bytes. A form drops out when its
 * position block, head byte, form flags or scale cannot be read; a failure after those keeps the
 * values already stored. The tail is read on a copy of the reader, and the last two value lists
 * are sought from a marker in the bytes that remain.
 */
#include "ziz/save/fos/actors.hpp"

#include "ziz/base/actor_values.hpp"
#include "ziz/base/log.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

// Any one of these bits means the extra-data list is present; the inventory bits below work the
// same way.
constexpr std::uint32_t ACTOR_EXTRA_FLAGS = 0xA0060800;
constexpr std::uint32_t ACTOR_INVENTORY_FLAGS = 0x08000020;
constexpr std::uint32_t AV_BASE_OVERRIDES_FLAG = 0x400000;
constexpr std::uint32_t AV_PERMANENT_FLAG = 0x800000;
constexpr std::uint32_t PACKAGE_ACTIVE_FLAG = 0x100000;
constexpr std::uint32_t PACKAGE_DAMAGE_FLAG = 0x200000;

constexpr std::uint32_t MAX_PACKAGE_COUNT = 256;
constexpr std::uint32_t MAX_AV_COUNT = ACTOR_VALUE_COUNT;
constexpr std::uint8_t MAX_AV_INDEX = ACTOR_VALUE_COUNT - 1;

// Field widths, each followed by '|'.
constexpr std::uint8_t TAIL_FIXED[] = {1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1, 1, 3, 3, 4, 4, 4};
constexpr std::uint8_t PACKAGE_COMMON[] = {4, 4, 4, 3, 1};
constexpr std::uint8_t PACKAGE_14[] = {4, 4, 4, 3};
constexpr std::uint8_t PACKAGE_13[] = {4, 4, 4, 1, 1, 4, 3};
constexpr std::uint8_t PACKAGE_13_ENTRY[] = {3};
constexpr std::uint8_t PACKAGE_12[] = {4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 4, 1, 4, 4, 4, 4, 4, 6, 3, 3, 3};
constexpr std::uint8_t PACKAGE_12_ENTRY[] = {4, 4, 4, 3};
constexpr std::uint8_t PACKAGE_STATE_ALWAYS[] = {4, 3, 4, 4, 4, 1, 2, 4, 4, 3, 3, 3, 3, 3, 1};

// A package part with a counted list between its fixed fields and the
// common tail.
Result<void> package_with_list(FosReader& r, std::span<const std::uint8_t> head,
                               std::span<const std::uint8_t> entry, const char* count_error) {
  ZIZ_TRY(skip_fields(r, head));
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // The limit is inclusive: 256 entries pass, 257 fail before the first entry is read.
  if (n > MAX_PACKAGE_COUNT) return fail_text(count_error);
  for (std::uint32_t i = 0; i < n; ++i) ZIZ_TRY(skip_fields(r, entry));
  return skip_fields(r, PACKAGE_COMMON);
}

// vsval n, '|', n × (u8 index, '|', f32, '|').
Result<std::vector<AvEntry>> av_list(FosReader& r, const char* name) {
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // Checked before the reserve, so a damaged count cannot ask for a huge allocation.
  if (n > MAX_AV_COUNT) return fail("actor {} count out of range", name);
  std::vector<AvEntry> out;
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t index = ZIZ_TRY(u8_field(r));
    // One bad index fails the whole list; the entries read before it are lost with it. Repeated
    // indexes are kept, in stream order.
    if (index > MAX_AV_INDEX) return fail("actor {} code out of range", name);
    out.push_back({index, ZIZ_TRY(f32_field(r))});
  }
  return out;
}

// The extra-data list and the inventory; a failure stops the body there.
Result<void> read_actor_lists(const FosSave& save, std::uint32_t flags, FosReader& r, ActorBody& b) {
  if (flags & ACTOR_EXTRA_FLAGS) {
    // The list is walked on a copy, and `r` moves past it only once it has been read whole. What
    // the callback has already put in `b` stays there even when a later entry fails.
    FosReader list = r;
    const auto unknown =
        ZIZ_TRY(read_extra_list(save, list, EXTRA_ACTOR, [&](std::uint8_t code, ExtraValues& v) -> Result<void> {
          switch (code) {
            case 0x0D:
              b.script = std::move(v.script);
              break;
            case 0x5E:
              // Appends, so several lists add up, whereas script, limbs and ash pile are replaced
              // by a later entry. A faction that does not resolve keeps its rank, with no form id.
              for (const auto& [ref, rank] : v.ranked) b.factions.push_back({form_id_or_none(save, ref), rank});
              break;
            case 0x5F:
              b.limbs_gone = std::move(v.limbs);
              break;
            case 0x89:
              b.ash_pile = form_id_or_none(save, v.ref(0));
              break;
            case 0x2E:
              // Without 0x10 the lists that would follow are of no known size.
              if ((v.word(2) & 0x10) == 0 && v.word(2) != 0) return fail("actor extra 0x2e flags");
              break;
            default:
              break;  // read by its layout and dropped
          }
          return {};
        }));
    // Without the size of this entry the start of the next one is unknown, and so is the start of
    // the inventory.
    if (unknown) return fail("actor extra data type {:#04x} of unknown size", *unknown);
    r = list;
  }
  if (flags & ACTOR_INVENTORY_FLAGS) b.inventory = ZIZ_TRY(read_inventory(save, r));
  return {};
}

}  // namespace

// The tag decides how many bytes come before the part every state has, so a tag not listed here
// must fail: the two lists could not be found after it. Damage comes before the active modifiers,
// and the caller must know which of them are present.
Result<PackageState> read_package_state(FosReader& r, std::optional<std::uint32_t> package, bool read_damage,
                                        bool read_active) {
  const std::uint8_t tag = ZIZ_TRY(u8_field(r));
  // With no package the tag byte is still consumed, but its value is ignored and no package part
  // follows it.
  if (package) {
    switch (tag) {
      case 0:
      case 16:
      case 0xFF:
        ZIZ_TRY(skip_fields(r, PACKAGE_COMMON));
        break;
      case 14:
        ZIZ_TRY(skip_fields(r, PACKAGE_14));
        ZIZ_TRY(skip_fields(r, PACKAGE_COMMON));
        break;
      case 13:
        ZIZ_TRY(package_with_list(r, PACKAGE_13, PACKAGE_13_ENTRY, "actor package 0x0D ref count out of range"));
        break;
      case 12:
        ZIZ_TRY(package_with_list(r, PACKAGE_12, PACKAGE_12_ENTRY, "actor package 0x0C entry count out of range"));
        break;
      default:
        return fail("unknown actor package state tag");
    }
  }
  ZIZ_TRY(skip_fields(r, PACKAGE_STATE_ALWAYS));
  PackageState state;
  if (read_damage) state.av_damage = ZIZ_TRY(av_list(r, "av_damage"));
  if (read_active) {
    // A number that stands before the active list only; it is read to step over it.
    ZIZ_TRY(u32_field(r));
    state.av_active_modifiers = ZIZ_TRY(av_list(r, "av_active_modifiers"));
  }
  return state;
}

std::optional<ActorTail> read_actor_tail(const FosSave& save, FosReader& r, std::uint8_t head_byte,
                                         std::uint32_t change_flags) {
  if (!skip_fields(r, TAIL_FIXED)) return std::nullopt;
  const auto package_ref = ref_field(r);
  if (!package_ref) return std::nullopt;
  ActorTail tail;
  tail.package = form_id_or_none(save, *package_ref);

  const std::uint32_t f = change_flags;
  bool damage = false, active = false;
  // Head byte 0 with a package reads the flags its own way: neither flag gives both lists,
  // 0x200000 alone gives damage only, 0x100000 alone gives active only, and both flags give both.
  if (head_byte == 0 && tail.package) {
    if (f & PACKAGE_ACTIVE_FLAG) {
      damage = (f & PACKAGE_DAMAGE_FLAG) != 0;
      active = true;
    } else {
      damage = true;
      active = (f & PACKAGE_DAMAGE_FLAG) == 0;
    }
  } else if (head_byte >= 4 || (f & (PACKAGE_ACTIVE_FLAG | PACKAGE_DAMAGE_FLAG)) == 0) {
    // No state is read here, but the package already found is still returned.
    return tail;
  } else {
    damage = (f & PACKAGE_DAMAGE_FLAG) != 0;
    active = (f & PACKAGE_ACTIVE_FLAG) != 0;
  }
  // A state that fails leaves both lists empty and the package in place, even if its damage list
  // had been read.
  if (auto state = read_package_state(r, tail.package, damage, active)) {
    tail.av_damage = std::move(state->av_damage);
    tail.av_active_modifiers = std::move(state->av_active_modifiers);
  }
  return tail;
}

Result<ActorBody> read_actor_body(const FosSave& save, const ChangeForm& cf, FosReader& r) {
  const std::uint32_t f = cf.change_flags;
  ActorBody b;
  b.head_byte = ZIZ_TRY(u8_field(r));
  if (f & 0x01) b.form_flags = ZIZ_TRY(u32_field(r));
  if (f & 0x10) b.scale = ZIZ_TRY(f32_field(r));
  if (!read_actor_lists(save, f, r, b)) return b;

  if (!r.at_end()) {
    // `r` must stay at the start of the tail, because the marker search below covers everything
    // from there, whether or not the tail could be read.
    FosReader copy = r;
    if (auto tail = read_actor_tail(save, copy, b.head_byte, f)) {
      b.package = tail->package;
      b.av_damage = std::move(tail->av_damage);
      b.av_active_modifiers = std::move(tail->av_active_modifiers);
    }
  }
  if ((f & (AV_BASE_OVERRIDES_FLAG | AV_PERMANENT_FLAG)) && !r.at_end()) {
    const ByteSpan rest = r.bytes().subspan(r.position());
    if (const auto marker = find_av_marker(rest)) {
      // The lists lie as permanent, base overrides, marker. They are taken from the back: once the
      // base list is found, `end` moves to where its count starts, which is where the permanent
      // list ends.
      std::size_t end = *marker;
      if (f & AV_BASE_OVERRIDES_FLAG) {
        if (auto list = find_av_entry_list(rest, *marker)) {
          b.av_base_overrides = std::move(list->entries);
          end = list->count_start;
        }
      }
      if (f & AV_PERMANENT_FLAG) {
        if (auto list = find_av_entry_list(rest, end)) b.av_permanent = std::move(list->entries);
      }
    }
  }
  return b;
}

std::vector<ActorChange> read_actor_changes(const FosSave& save) {
  std::vector<ActorChange> out;
  for (const ChangeForm& cf : save.change_forms) {
    if ((cf.change_type != 1 && cf.change_type != 2) || cf.form_id == PLAYER_REF || cf.form_id >= CREATED_FORM_BASE)
      continue;
    FosReader r(save.body(cf));
    // The lambda gives ZIZ_TRY something to return from, so that a failure ends this form and not
    // the whole loop.
    auto change = [&]() -> Result<ActorChange> {
      const MoveBlock move = ZIZ_TRY(read_move_block(save, cf.change_flags, r));
      ActorBody body = ZIZ_TRY(read_actor_body(save, cf, r));
      return ActorChange{cf.form_id, cf.change_flags, static_cast<std::uint8_t>(cf.change_type),
                         move.place, move.cell_changed, std::move(body)};
    }();
    if (!change) {
      log::debug("ziz_save::fos", "actor change form left out",
                 {{"form_id", cf.form_id}, {"reason", change.error().message}});
      continue;
    }
    out.push_back(std::move(*change));
  }
  return out;
}

}  // namespace ziz::save
