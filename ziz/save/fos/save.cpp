/*
 * Turns a save's bytes into a FosSave and lets a save gain change forms afterwards. Reading runs
 * front to back as far as the location table, whose offsets then place the form-id array, both
 * global tables and the change forms, each part on its own cursor. The form-id array must be
 * filled before the change forms, whose RefIds index it. Change forms hold offsets from
 * form_bytes, so that pointer, added_bodies and long_bodies have to change together.
 */
#include "ziz/save/fos/save.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace ziz::save {
namespace {

constexpr std::string_view MAGIC = "FO3SAVEGAME";
static_assert(MAGIC.size() == FOS_MAGIC_BYTES);

bool checked_mul(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}
bool checked_add(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  return !__builtin_add_overflow(a, b, &out);
}

// The header, on its own cursor: positions in its messages are header-relative.
Result<void> read_header(ByteSpan header, FosSave& save) {
  FosReader r(header);
  // Four bytes, a separator, 64 bytes and a separator are passed over unkept, which puts the width
  // at header offset 4 + 1 + 64 + 1 = 70 and the height at 75.
  ZIZ_TRY(r.skip(4));
  ZIZ_TRY(r.expect_separator());
  ZIZ_TRY(r.skip(64));
  ZIZ_TRY(r.expect_separator());
  for (std::uint32_t* field : {&save.screenshot_width, &save.screenshot_height, &save.header_number}) {
    *field = ZIZ_TRY(r.read_u32());
    ZIZ_TRY(r.expect_separator());
  }
  save.player_name = ZIZ_TRY(r.read_string(true));
  save.header_text = ZIZ_TRY(r.read_string(true));
  save.level = ZIZ_TRY(r.read_u32());
  ZIZ_TRY(r.expect_separator());
  save.location = ZIZ_TRY(r.read_string(true));
  save.play_time = ZIZ_TRY(r.read_string(false));
  return {};
}

Result<void> read_global_table(FosReader r, std::uint32_t count, std::vector<GlobalDataEntry>& out) {
  out.reserve(out.size() + r.reservable(count, 8, count));
  for (std::uint32_t i = 0; i < count; ++i) {
    GlobalDataEntry e;
    e.data_type = ZIZ_TRY(r.read_u32());
    const std::uint32_t length = ZIZ_TRY(r.read_u32());
    e.data = ZIZ_TRY(r.take_bytes(length));
    out.push_back(std::move(e));
  }
  return {};
}

Result<std::size_t> read_change_forms(FosReader r, std::uint32_t count, FosSave& save) {
  // An entry is at least RefId, flags, type, version and a one-byte length.
  save.change_forms.reserve(r.reservable(count, 10, count));
  for (std::uint32_t i = 0; i < count; ++i) {
    const PackedRefId ref = ZIZ_TRY(r.read_ref_id());
    const std::uint32_t flags = ZIZ_TRY(r.read_u32());
    const std::uint8_t type = ZIZ_TRY(r.read_u8());
    // The type byte's top two bits choose the length's width: 0xB2 gives width 2, a 32-bit length,
    // and type 0xB2 & 0x3F = 50.
    const int width = type >> 6;
    // The version byte is still unread here, so the + 1 names the place where the length would
    // start.
    if (width == 3) return fail("bad length width at {}", r.position() + 1);
    ZIZ_TRY(r.read_u8());  // version
    std::uint32_t length = 0;
    if (width == 0)
      length = ZIZ_TRY(r.read_u8());
    else if (width == 1)
      length = ZIZ_TRY(r.read_u16());
    else
      length = ZIZ_TRY(r.read_u32());
    // The body's start has to be noted before take_bytes moves the cursor past it; that call is
    // there for its bounds check, and its span is dropped.
    const std::size_t at = r.position();
    ZIZ_TRY(r.take_bytes(length));
    // A body past 4 GiB leaves the index ending past table 2's 32-bit
    // offset, and the save fails on that at the end: its offset is never
    // read.
    const auto body_at = static_cast<std::uint32_t>(at <= UINT32_MAX ? at : 0);
    std::uint32_t short_length = length;
    // A length equal to LONG_FORM_BODY goes apart too, since that value is the mark. Bodies come
    // in file order, so the offsets rise as long_body_length's search needs.
    if (length >= LONG_FORM_BODY) [[unlikely]] {
      save.long_bodies.push_back({body_at, length});
      short_length = LONG_FORM_BODY;
    }
    const ChangeForm cf{.body_at = body_at,
                        .form_id = form_id_or_none(save, ref).value_or(0),
                        .change_flags = flags,
                        .change_type = static_cast<std::uint32_t>(type & 0x3F),
                        .body_length = short_length};
    // Copied in as bytes: a copy of the bit-fields one by one reads the
    // vector's fresh slot back before each store, a miss for each form.
    save.change_forms.emplace_back();
    std::memcpy(&save.change_forms.back(), &cf, sizeof cf);
  }
  return r.position();
}

}  // namespace

Result<void> check_fos_magic(ByteSpan head) {
  if (head.size() < MAGIC.size() ||
      std::string_view(reinterpret_cast<const char*>(head.data()), MAGIC.size()) != MAGIC)
    return fail("not a FO3SAVEGAME file");
  return {};
}

Result<FosSave> read_fos_in_place(ByteSpan file) {
  ZIZ_TRY(check_fos_magic(file));

  FosSave save;
  save.form_bytes = file.data();
  FosReader r(file, MAGIC.size());
  const std::uint32_t header_size = ZIZ_TRY(r.read_u32());
  const ByteSpan header = ZIZ_TRY(r.take_bytes(header_size));
  ZIZ_TRY(read_header(header, save));

  std::uint64_t pixels = 0;
  std::uint64_t shot_end = 0;
  // Two 32-bit sizes cannot overflow the first product, but 0xFFFFFFFF squared times 3 passes 64
  // bits. After the second product `pixels` counts bytes.
  if (!checked_mul(save.screenshot_width, save.screenshot_height, pixels) ||
      !checked_mul(pixels, 3, pixels) || !checked_add(pixels, r.position(), shot_end))
    return fail("a screenshot size past any file");
  if (shot_end > file.size()) return fail("a header or screenshot size past any file");
  const ByteSpan shot = ZIZ_TRY(r.take_bytes(pixels));
  save.screenshot.assign(shot.begin(), shot.end());

  ZIZ_TRY(r.skip(1));
  const std::uint32_t plugin_block = ZIZ_TRY(r.read_u32());
  std::uint64_t block_end = 0;
  // The size counts from behind its own four bytes. An end past the file is not caught here but by
  // the first read after the seek.
  if (!checked_add(r.position(), plugin_block, block_end)) return fail("a plugin block size past any file");
  const std::uint8_t plugin_count = ZIZ_TRY(r.read_u8());
  ZIZ_TRY(r.expect_separator());
  save.plugins.reserve(plugin_count);
  for (int i = 0; i < plugin_count; ++i) save.plugins.push_back(ZIZ_TRY(r.read_string(true)));
  // The location table follows the block, wherever the names ended.
  r.seek(static_cast<std::size_t>(block_end));

  // Slots 0, 2, 3 and 4 are offsets from the file's start: form ids, table 1, change forms, table
  // 2. Slots 5, 6 and 7 count the entries of table 1, table 2 and the change forms.
  std::array<std::uint32_t, 8> table{};
  for (auto& v : table) v = ZIZ_TRY(r.read_u32());

  FosReader ids(file, table[0]);
  const std::uint32_t id_count = ZIZ_TRY(ids.read_u32());
  save.form_ids = ZIZ_TRY(ids.read_u32_array(id_count));
  const std::uint32_t trailing_count = ZIZ_TRY(ids.read_u32());
  save.trailing_ids = ZIZ_TRY(ids.read_u32_array(trailing_count));

  ZIZ_TRY(read_global_table(FosReader(file, table[2]), table[5], save.global_data));
  ZIZ_TRY(read_global_table(FosReader(file, table[4]), table[6], save.global_data));

  const std::size_t forms_end = ZIZ_TRY(read_change_forms(FosReader(file, table[3]), table[7], save));
  if (forms_end != table[4]) return fail("the changed forms end at {}, not at table 2 ({})", forms_end, table[4]);
  return save;
}

Error detail::bad_ref_id(PackedRefId ref) {
  if (ref_id_kind(ref) == 0) return fail("reference {} past the form ID array", ref_id_value(ref)).error();
  return fail("reference of unknown kind {}", 3).error();
}

// Zero when no long body starts at `at`, which makes the body an empty span. An empty form may
// share its offset with a long one, but its own length of 0 keeps it from this lookup.
std::size_t FosSave::long_body_length(std::uint32_t at) const noexcept {
  const auto found = std::lower_bound(long_bodies.begin(), long_bodies.end(), at,
                                      [](const LongFormBody& b, std::uint32_t key) { return b.at < key; });
  return found != long_bodies.end() && found->at == at ? found->length : 0;
}

Result<void> add_change_form(FosSave& save, const ChangeForm& head, ByteSpan body) {
  std::shared_ptr<std::vector<std::uint8_t>>& held = save.added_bodies;
  // The forms count from the save's own bytes, or from bodies a copy of the
  // save shares: gather every body so far into bytes of this save's own.
  const bool gather = !held || held.use_count() > 1 || save.form_bytes != held->data();
  // The new body's offset: the end of the held bytes, or the sum of the bodies to be gathered. It
  // is worked out before anything changes, so a failure at the limit leaves the save as it was.
  std::size_t at = gather ? 0 : held->size();
  if (gather)
    for (const ChangeForm& cf : save.change_forms) at += save.body(cf).size();
  if (at > UINT32_MAX || body.size() > UINT32_MAX) return fail("change forms' bodies past the 4 GiB a save can place");
  const std::vector<std::uint8_t> copy(body.begin(), body.end());  // `body` may lie in the held bytes
  if (gather) {
    auto gathered = std::make_shared<std::vector<std::uint8_t>>();
    gathered->reserve(at + body.size());
    std::vector<LongFormBody> long_bodies;
    for (ChangeForm& cf : save.change_forms) {
      // The old span must be taken before body_at is overwritten, and the save's form_bytes and
      // long_bodies must stay the old ones until the loop ends, as body() reads all three.
      const ByteSpan old = save.body(cf);
      cf.body_at = static_cast<std::uint32_t>(gathered->size());
      if (cf.body_length == LONG_FORM_BODY)
        long_bodies.push_back({cf.body_at, static_cast<std::uint32_t>(old.size())});
      gathered->insert(gathered->end(), old.begin(), old.end());
    }
    held = std::move(gathered);
    save.long_bodies = std::move(long_bodies);
    save.form_bytes = held->data();
  }
  held->insert(held->end(), copy.begin(), copy.end());
  save.form_bytes = held->data();
  ChangeForm cf = head;
  cf.body_at = static_cast<std::uint32_t>(at);
  cf.body_length = static_cast<std::uint32_t>(std::min<std::size_t>(body.size(), LONG_FORM_BODY));
  // The new body starts behind the others, so appending keeps long_bodies rising.
  if (body.size() >= LONG_FORM_BODY) save.long_bodies.push_back({cf.body_at, static_cast<std::uint32_t>(body.size())});
  save.change_forms.push_back(cf);
  return {};
}

// The pointer goes into global_data, so it lasts until that vector changes or the save goes.
const GlobalDataEntry* find_global_data(const FosSave& save, std::uint32_t data_type) {
  for (const auto& e : save.global_data)
    if (e.data_type == data_type) return &e;
  return nullptr;
}

}  // namespace ziz::save
