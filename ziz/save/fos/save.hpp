#pragma once
// The PC save (.fos) as read whole: header, screenshot, plugin list,
// form-id array, global data and the change-form index. Change-form bodies
// and global data entries are views into the save's bytes, which the parsed
// save holds (shared by its copies) for as long as it lives.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A change form's body, a view into the save's bytes that a `ByteSpan` takes
// as any contiguous range, in 12 bytes rather than 16: a body's length is
// read as 32 bits at most, and the form around it, of which a save holds a
// hundred thousand and more, then takes 24 bytes rather than 32.
class FormBody {
 public:
  FormBody() = default;
  template <class Bytes>
    requires std::convertible_to<const Bytes&, ByteSpan>
  FormBody(const Bytes& bytes) noexcept  // NOLINT: stands for a ByteSpan wherever one is given
      : length_(static_cast<std::uint32_t>(ByteSpan(bytes).size())) {
    const std::uint8_t* at = ByteSpan(bytes).data();
    std::memcpy(at_, &at, sizeof at);
  }
  const std::uint8_t* data() const noexcept {
    const std::uint8_t* at = nullptr;
    std::memcpy(&at, at_, sizeof at);
    return at;
  }
  std::size_t size() const noexcept { return length_; }
  bool empty() const noexcept { return length_ == 0; }
  const std::uint8_t* begin() const noexcept { return data(); }
  const std::uint8_t* end() const noexcept { return data() + length_; }

 private:
  // The pointer's bytes in two words, so that the form needs no 8-byte
  // alignment.
  std::uint32_t at_[2] = {};
  std::uint32_t length_ = 0;
};

struct ChangeForm {
  FormBody data;
  std::uint32_t form_id = 0;  // the resolved RefId; 0 when it does not resolve
  std::uint32_t change_flags = 0;
  std::uint8_t change_type = 0;  // low 6 bits of the type byte
};
static_assert(sizeof(ChangeForm) == 24);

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
};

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
// Every failure taken as no reference; no error is made for it.
inline std::optional<std::uint32_t> form_id_or_none(const FosSave& save, PackedRefId ref) {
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
