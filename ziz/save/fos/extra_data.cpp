#include "ziz/save/fos/extra_data.hpp"

#include <bit>

#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

static_assert(std::size(EXTRA_DATA_LAYOUTS) == 44);
static_assert([] {
  std::size_t known = 0;
  for (auto i : extra_layout_detail::LAYOUT_INDEX) known += i >= 0;
  return known == std::size(EXTRA_DATA_LAYOUTS);
}(), "each extra-data code has one layout");

// vsval n, '|', then n times `element`.
template <class Element>
Result<void> read_counted(FosReader& r, Element&& element) {
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  for (std::uint32_t i = 0; i < n; ++i) ZIZ_TRY(element());
  return {};
}

Result<void> ref_list(FosReader& r, std::vector<PackedRefId>& out) {
  return read_counted(r, [&]() -> Result<void> {
    out.push_back(ZIZ_TRY(ref_field(r)));
    return {};
  });
}

Result<void> ref_u8(FosReader& r, ExtraValues& v) {
  const PackedRefId ref = ZIZ_TRY(ref_field(r));
  v.ranked.emplace_back(ref, ZIZ_TRY(u8_field(r)));
  return {};
}

// A limb entry's references are not kept.
Result<void> limb(FosReader& r, ExtraValues& v) {
  const std::uint8_t first = ZIZ_TRY(u8_field(r));
  const std::uint8_t second = ZIZ_TRY(u8_field(r));
  for (int i = 0; i < 2; ++i) ZIZ_TRY(u8_field(r));
  ZIZ_TRY(read_counted(r, [&] { return ref_field(r); }));
  v.limbs.emplace_back(first, second != 0);
  return {};
}

}  // namespace

float ExtraValues::f32(std::size_t i) const { return std::bit_cast<float>(words[i]); }

Result<void> read_extra_body(const FosSave& save, FosReader& r, const ExtraDataLayout& layout, ExtraReader reader,
                             ExtraValues& v) {
  // An entry before may have left values, or moved its lists and script out.
  v.words = {};
  v.count = 0;
  v.script.reset();
  v.refs.clear();
  v.ranked.clear();
  v.limbs.clear();
  auto keep = [&](std::uint32_t word) { v.words[v.count++] = word; };
  for (ExtraField field : layout.fields) {
    switch (field) {
      case ExtraField::none:
        return {};
      // Each value with its '|'.
      case ExtraField::u8:
        keep(ZIZ_TRY(u8_field(r)));
        continue;
      case ExtraField::u16:
        keep(ZIZ_TRY(u16_field(r)));
        continue;
      case ExtraField::u32:
      case ExtraField::f32:  // kept as its bits
        keep(ZIZ_TRY(u32_field(r)));
        continue;
      case ExtraField::ref:
        keep(ZIZ_TRY(ref_field(r)));
        continue;
      case ExtraField::bytes12:
        ZIZ_TRY(r.skip(12));
        break;
      case ExtraField::ref_list:
        ZIZ_TRY(ref_list(r, v.refs));
        continue;
      case ExtraField::ref_u8_list:
        ZIZ_TRY(read_counted(r, [&] { return ref_u8(r, v); }));
        continue;
      case ExtraField::limb_list: {
        const std::uint32_t n = ZIZ_TRY(count_field(r));
        // An entry is at least four bytes and a count, each with its '|'.
        v.limbs.reserve(r.reservable(n, 10, 32));
        for (std::uint32_t i = 0; i < n; ++i) ZIZ_TRY(limb(r, v));
        continue;
      }
      case ExtraField::flagged_ref_lists:
        // Only the actor list carries the two lists, and only under flag 0x10.
        if (reader == EXTRA_ACTOR && v.count > 0 && (v.words[v.count - 1] & 0x10)) {
          ZIZ_TRY(ref_list(r, v.refs));
          ZIZ_TRY(ref_list(r, v.refs));
        }
        continue;
      case ExtraField::script:
        v.script = ZIZ_TRY(read_script_extra(save, r));
        continue;
    }
    ZIZ_TRY(r.expect_separator());
  }
  return {};
}

Result<ScriptVar> read_script_var(const FosSave& save, FosReader& r) {
  const std::uint32_t word = ZIZ_TRY(u32_field(r));
  ScriptVar var{word & 0x7FFFFFFF, {}};
  if (word & 0x80000000) {
    const PackedRefId ref = ZIZ_TRY(r.read_ref_id());
    auto resolved = resolve_ref_id(save, ref);
    var.value = resolved ? ScriptVarValue::of_ref(*resolved) : ScriptVarValue::of_unresolved();
  } else {
    var.value = ScriptVarValue::of_number(ZIZ_TRY(r.read_f64()));
  }
  ZIZ_TRY(r.expect_separator());
  return var;
}

Result<ScriptExtra> read_script_extra(const FosSave& save, FosReader& r) {
  ScriptExtra extra;
  extra.script = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // A variable is at least word, '|', RefId, '|'.
  extra.variables.reserve(r.reservable(n, 9, 1024));
  for (std::uint32_t i = 0; i < n; ++i) extra.variables.push_back(ZIZ_TRY(read_script_var(save, r)));
  if (ZIZ_TRY(r.read_vsval()) != 0) return fail("non-empty trailing ref list in script extra");
  ZIZ_TRY(r.expect_separator());
  const std::uint8_t init = ZIZ_TRY(r.read_u8());
  if (init > 1) return fail("unexpected script extra init flag {:#04x}", init);
  ZIZ_TRY(r.expect_separator());
  return extra;
}

namespace {

Result<ExtraListSummary> read_inventory_list(const FosSave& save, FosReader& r, ExtraValues& values) {
  ExtraListSummary s;
  const auto unknown = ZIZ_TRY(read_extra_list(save, r, EXTRA_INVENTORY, values, [&](std::uint8_t code, const ExtraValues& v) {
    switch (code) {
      case 0x16:
        s.equipped = true;
        break;
      case 0x17:
        s.equipped = s.equipped_secondary = true;
        break;
      case 0x21:
        s.owner = ExtraRef::of(form_id_or_none(save, v.ref(0)));
        break;
      case 0x24:
        s.value_24 = static_cast<std::uint16_t>(v.word(0));
        break;
      case 0x25:
        s.condition = v.f32(0);
        break;
      case 0x4A:
        s.value_4a = static_cast<std::uint8_t>(v.word(0));
        break;
      case 0x6E:
        s.ammo.emplace(form_id_or_none(save, v.ref(0)), v.word(1));
        break;
      case 0x8D:
        s.value_8d = v.word(0) & 7;
        break;
      default:
        break;  // read by its layout and dropped
    }
  }));
  if (unknown) return fail("extra data type {:#04x} of unknown size", *unknown);
  return s;
}

}  // namespace

Result<std::vector<InventoryEntry>> read_inventory(const FosSave& save, FosReader& r) {
  std::vector<InventoryEntry> items;
  ZIZ_TRY(read_inventory_into(save, r, items));
  return items;
}

Result<void> read_inventory_into(const FosSave& save, FosReader& r, std::vector<InventoryEntry>& items) {
  ExtraValues values;
  return read_inventory_into(save, r, items, values);
}

Result<void> read_inventory_into(const FosSave& save, FosReader& r, std::vector<InventoryEntry>& items,
                                 ExtraValues& values) {
  items.clear();
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // An item is at least RefId, '|', count, '|', vsval, '|'. A pass's room
  // kept from the inventories before nearly always holds the next.
  if (n > items.capacity()) items.reserve(r.reservable(n, 11, 4096));
  for (std::uint32_t i = 0; i < n; ++i) {
    // Filled where it stays: an entry put together aside and then moved in
    // goes through the stack a byte at a time.
    InventoryEntry& item = items.emplace_back();
    item.item = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
    item.count = static_cast<std::int32_t>(ZIZ_TRY(u32_field(r)));
    const std::uint32_t lists = ZIZ_TRY(count_field(r));
    if (lists == 0) continue;  // as most items are: no room to ask for
    item.extra_lists.reserve(r.reservable(lists, 2, 64));
    for (std::uint32_t l = 0; l < lists; ++l) {
      ExtraListSummary s = ZIZ_TRY(read_inventory_list(save, r, values));
      // Later lists win; being equipped in any list marks the item.
      if (s.condition) item.condition = s.condition;
      if (!s.owner.is_absent()) item.owner = s.owner;
      if (s.ammo) item.ammo = s.ammo;
      if (s.value_4a) item.value_4a = s.value_4a;
      if (s.value_8d != 0) item.value_8d = s.value_8d;
      item.equipped = item.equipped || s.equipped;
      item.extra_lists.push_back(std::move(s));
    }
  }
  return {};
}

}  // namespace ziz::save
