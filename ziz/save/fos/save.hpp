#pragma once
// The PC save (.fos) as read whole: header, screenshot, plugin list,
// form-id array, global data and the change-form index. Global data entries
// are views into the save's bytes, and change forms offsets into them; the
// parsed save holds those bytes (shared by its copies) for as long as it
// lives, or the caller lends them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/save/fos/reader.hpp"

namespace ziz::save {

struct GlobalDataEntry {
  std::uint32_t data_type = 0;
  ByteSpan data;
};

// One entry of the change-form index, in 16 bytes, as a save holds a
// hundred thousand and more: its body is an offset and a length into the
// bytes the save's bodies lie in (`FosSave::body` gives it), and the type
// shares the length's word. A body of LONG_FORM_BODY bytes or more, which
// no real save holds, keeps its length in `FosSave::long_bodies`.
struct ChangeForm {
  std::uint32_t body_at = 0;  // the body's offset in `FosSave::form_bytes`
  std::uint32_t form_id = 0;  // the resolved RefId; 0 when it does not resolve
  std::uint32_t change_flags = 0;
  std::uint32_t change_type : 6 = 0;  // low 6 bits of the type byte
  std::uint32_t body_length : 26 = 0;
};
static_assert(sizeof(ChangeForm) == 16);
// The length word's largest value, which stands for a length kept apart.
inline constexpr std::uint32_t LONG_FORM_BODY = (std::uint32_t{1} << 26) - 1;

// Where a long body starts, and its length.
struct LongFormBody {
  std::uint32_t at = 0;
  std::uint32_t length = 0;
};

struct FosSave {
  std::string player_name;
  std::string header_text;
  std::string location;
  std::string play_time;
  std::uint32_t header_number = 0;
  std::uint32_t level = 0;
  std::uint32_t screenshot_width = 0;
  std::uint32_t screenshot_height = 0;
  std::vector<std::uint8_t> screenshot;  // three bytes a pixel, in file order
  std::vector<std::string> plugins;
  std::vector<std::uint32_t> form_ids;  // kind-0 RefIds index it from 1
  std::vector<std::uint32_t> trailing_ids;
  std::vector<GlobalDataEntry> global_data;  // table 1, then table 2
  std::vector<ChangeForm> change_forms;
  // What the views above point into when the save holds its bytes; null for
  // a save read in place or put together in memory.
  std::shared_ptr<const std::vector<std::uint8_t>> file;
  // Where the change forms' body offsets count from: the save's bytes, as
  // read (held in `file` or lent), or the bodies `add_change_form` copied.
  const std::uint8_t* form_bytes = nullptr;
  std::shared_ptr<std::vector<std::uint8_t>> added_bodies;
  // The bodies of LONG_FORM_BODY bytes or more, by their offsets, rising.
  std::vector<LongFormBody> long_bodies;

  ByteSpan body(const ChangeForm& cf) const noexcept {
    if (cf.body_length == LONG_FORM_BODY) [[unlikely]]
      return {form_bytes + cf.body_at, long_body_length(cf.body_at)};
    return {form_bytes + cf.body_at, cf.body_length};
  }
  [[gnu::cold]] std::size_t long_body_length(std::uint32_t at) const noexcept;
};

// Puts a change form together in memory: `head`'s id, flags and type with a
// copy of `body`, which the save then holds (shared by its copies, and
// copied anew before a copy adds to it). Fails when the bodies held pass the
// 4 GiB their offsets count.
Result<void> add_change_form(FosSave& save, const ChangeForm& head, ByteSpan body);

inline constexpr std::uint32_t CREATED_FORM_BASE = 0xFF000000;
inline constexpr std::uint32_t PLAYER_REF = 0x14;
// The player's base form, whose change form the player reader takes.
inline constexpr std::uint32_t PLAYER_BASE = 0x7;

// The bytes a save starts with; enough of a file's first bytes tell a save
// from anything else before the rest is read.
inline constexpr std::size_t FOS_MAGIC_BYTES = 11;
Result<void> check_fos_magic(ByteSpan head);

// Reads `file` where it lies: the views point into it, and the caller keeps
// it unchanged for as long as the save and its copies live (`file` stays
// null). For a save read once and dropped, spared a copy of its bytes.
Result<FosSave> read_fos_in_place(ByteSpan file);

namespace detail {
// The failure of a RefId that does not resolve, out of line.
Error bad_ref_id(PackedRefId ref);
}  // namespace detail

// Whether a RefId resolves: not when of an unknown kind or an index past
// the form-id array.
inline bool ref_id_resolves(const FosSave& save, PackedRefId ref) {
  const std::uint8_t kind = ref_id_kind(ref);
  return kind == 1 || kind == 2 || (kind == 0 && ref_id_value(ref) <= save.form_ids.size());
}
// Every failure taken as no reference; no error is made for it. Always in
// line: called, its value comes back through the stack as two stores and one
// wider load, which waits for both (a change form's body holds several).
[[gnu::always_inline]] inline std::optional<std::uint32_t> form_id_or_none(const FosSave& save, PackedRefId ref) {
  const std::uint32_t value = ref_id_value(ref);
  switch (ref_id_kind(ref)) {
    case 0:
      if (value == 0 || value > save.form_ids.size()) return std::nullopt;
      return save.form_ids[value - 1];
    case 1: return value;
    case 2: return CREATED_FORM_BASE | value;
    default: return std::nullopt;
  }
}
// No reference (nullopt), a form id, or the error of an unknown kind or an
// index past the form-id array. In line, as every change form's body holds
// several RefIds; only a failure is a call.
inline Result<std::optional<std::uint32_t>> resolve_ref_id(const FosSave& save, PackedRefId ref) {
  if (!ref_id_resolves(save, ref)) return std::unexpected(detail::bad_ref_id(ref));
  return form_id_or_none(save, ref);
}

// The first global data entry of that type, or null.
const GlobalDataEntry* find_global_data(const FosSave& save, std::uint32_t data_type);

}  // namespace ziz::save
