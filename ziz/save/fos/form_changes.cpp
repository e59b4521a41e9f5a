/*
 * Turns raw change forms into small typed values. Four of the readers give decode_picked a test
 * that picks forms by type and flags, a lambda that decodes one body, and a prefix for error
 * texts. Each picked form gets a Result of its own, so a bad body does not hide the ones after it.
 * Their decoders end by requiring that the whole body was used. Said infos and notes have no body
 * to decode, so a plain scan gathers their ids and needs no save.
 */
#include "ziz/save/fos/form_changes.hpp"

#include "ziz/save/fos/change_walk.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

constexpr std::uint8_t TYPE_INFO = 8;
constexpr std::uint8_t TYPE_MISC = 22;
constexpr std::uint8_t TYPE_NOTE = 31;
constexpr std::uint8_t TYPE_FORM_LIST = 37;
constexpr std::uint8_t TYPE_REPUTATION = 43;
constexpr std::uint8_t TYPE_CHALLENGE = 50;

// Infos and notes say what they are by an empty body under flag 31.
std::vector<std::uint32_t> empty_marked_forms(std::span<const ChangeForm> forms, std::uint8_t type) {
  std::vector<std::uint32_t> out;
  // The body length comes from the change form itself, so nothing is read from the save. Ids come
  // out in the order of forms, and repeated ones are kept.
  for (const ChangeForm& cf : forms)
    if (cf.change_type == type && (cf.change_flags & 0x80000000u) && cf.body_length == 0 && cf.form_id != 0)
      out.push_back(cf.form_id);
  return out;
}

}  // namespace

std::vector<Result<ChallengeChange>> read_challenge_changes(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<ChallengeChange>(
      save, forms, type_with_flag(TYPE_CHALLENGE, 0x2),
      [](const ChangeForm& cf, FosReader& r) -> Result<ChallengeChange> {
        ChallengeChange c{cf.form_id, 0, 0};
        // A field is its value and a '|', so a whole body here is 10 bytes.
        c.progress = ZIZ_TRY(u32_field(r));
        c.second_value = ZIZ_TRY(u32_field(r));
        ZIZ_TRY(expect_consumed(r, "bytes left after challenge"));
        return c;
      },
      kind_prefix("challenge"));
}

std::vector<Result<ReputationChange>> read_reputation_changes(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<ReputationChange>(
      save, forms, type_with_flag(TYPE_REPUTATION, 0x2),
      [](const ChangeForm& cf, FosReader& r) -> Result<ReputationChange> {
        ReputationChange c{cf.form_id, 0, 0};
        c.first_value = ZIZ_TRY(f32_field(r));
        c.second_value = ZIZ_TRY(f32_field(r));
        ZIZ_TRY(expect_consumed(r, "bytes left after reputation"));
        return c;
      },
      kind_prefix("reputation"));
}

std::vector<Result<MiscItemChange>> read_misc_item_changes(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<MiscItemChange>(
      save, forms,
      [](const ChangeForm& cf) {
        // Flags 1 to 3 mean that no bit is set beyond the two decoded below. Flags 0, 4 or 5 leave
        // the form out without an error, and so does an id from CREATED_FORM_BASE up.
        return cf.change_type == TYPE_MISC && cf.change_flags >= 1 && cf.change_flags <= 3 &&
               cf.form_id < CREATED_FORM_BASE;
      },
      [](const ChangeForm& cf, FosReader& r) -> Result<MiscItemChange> {
        MiscItemChange c{cf.form_id, cf.change_flags, std::nullopt, std::nullopt};
        // The words stand in bit order. Flags 3 reads both, while flags 2 reads value_word alone
        // and leaves flags_word empty.
        if (cf.change_flags & 0x1) c.flags_word = ZIZ_TRY(u32_field(r));
        if (cf.change_flags & 0x2) c.value_word = ZIZ_TRY(u32_field(r));
        ZIZ_TRY(expect_consumed(r, "bytes left after misc record"));
        return c;
      },
      kind_prefix("misc"));
}

std::vector<std::uint32_t> said_info_form_ids(std::span<const ChangeForm> forms) {
  return empty_marked_forms(forms, TYPE_INFO);
}

std::vector<std::uint32_t> note_form_ids(std::span<const ChangeForm> forms) {
  return empty_marked_forms(forms, TYPE_NOTE);
}

std::vector<Result<FormListChange>> read_form_list_changes(const FosSave& save, std::span<const ChangeForm> forms) {
  return decode_picked<FormListChange>(
      save, forms, type_with_flag(TYPE_FORM_LIST, 0x80000000u),
      [&](const ChangeForm& cf, FosReader& r) -> Result<FormListChange> {
        FormListChange c{cf.form_id, {}};
        const std::uint32_t n = ZIZ_TRY(u32_field(r));
        // An entry takes 4 bytes, a three-byte reference and its separator. The count is unchecked
        // file data, so it must not size the reserve directly. The loop still asks for n entries
        // and fails at the first one missing.
        c.entries.reserve(r.reservable(n, 4, 4096));
        for (std::uint32_t i = 0; i < n; ++i) {
          // An entry that gives no form is stored as nullopt, so that indexes into entries match
          // places in the file.
          c.entries.push_back(form_id_or_none(save, ZIZ_TRY(ref_field(r))));
        }
        ZIZ_TRY(expect_consumed(r, "bytes left after form list entries"));
        return c;
      },
      kind_prefix("form list"));
}

}  // namespace ziz::save
