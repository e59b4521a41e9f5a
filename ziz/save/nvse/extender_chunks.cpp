#include "ziz/save/nvse/extender_chunks.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/base/result.hpp"

namespace ziz::save {
namespace {

constexpr std::uint32_t SDOM_VERSION = 0;
constexpr std::uint32_t RVRA_VERSION = 2;
// Key types of an RVRA chunk.
constexpr std::uint8_t KEY_TYPE_NUMBER = 1;
constexpr std::uint8_t KEY_TYPE_STRING = 3;

std::optional<CosaveArrayKind> array_kind(std::uint8_t packed, std::uint8_t key_type) {
  if (packed == 1 && key_type == KEY_TYPE_NUMBER) return CosaveArrayKind::Array;
  if (packed == 0 && key_type == KEY_TYPE_NUMBER) return CosaveArrayKind::Map;
  if (packed == 0 && key_type == KEY_TYPE_STRING) return CosaveArrayKind::StringMap;
  return std::nullopt;
}

NvseResult<CosaveValue> read_array_value(CosaveReader& r) {
  const std::uint8_t type = ZIZ_TRY(r.next_u8());
  switch (static_cast<ArrayValueType>(type)) {
    case ArrayValueType::number: {
      const double v = ZIZ_TRY(r.next_f64());
      return CosaveValue{v};
    }
    case ArrayValueType::form: {
      const std::uint32_t v = ZIZ_TRY(r.next_u32());
      return CosaveValue{CosaveForm{v}};
    }
    case ArrayValueType::string: {
      std::string v = ZIZ_TRY(r.next_str16());
      return CosaveValue{std::move(v)};
    }
    case ArrayValueType::array: {
      const std::uint32_t v = ZIZ_TRY(r.next_u32());
      return CosaveValue{CosaveArrayRef{v}};
    }
  }
  return std::unexpected(NvseError{fmt::format("RVRA unknown value type {}", type)});
}

}  // namespace

NvseResult<std::optional<std::vector<std::string>>> read_cosave_mod_list(const NvseCosave& cosave) {
  const auto chunks = select_cosave_chunks(cosave, NVSE_OPCODE_BASE, "SDOM", SDOM_VERSION);
  if (chunks.empty()) return std::optional<std::vector<std::string>>{};
  CosaveReader r(chunks.front()->data);
  const std::uint8_t count = ZIZ_TRY(r.next_u8());
  std::vector<std::string> names;
  names.reserve(count);
  for (std::uint8_t i = 0; i < count; ++i) names.push_back(ZIZ_TRY(r.next_str16()));
  ZIZ_TRY(r.expect_end("SDOM"));
  return std::optional{std::move(names)};
}

NvseResult<CosaveArray> read_cosave_array(const CosaveChunk& chunk) {
  CosaveReader r(chunk.data);
  CosaveArray out;
  out.head_byte = ZIZ_TRY(r.next_u8());
  out.id = ZIZ_TRY(r.next_u32());
  const std::uint8_t key_type = ZIZ_TRY(r.next_u8());
  const std::uint8_t packed = ZIZ_TRY(r.next_u8());
  const std::uint32_t byte_count = ZIZ_TRY(r.next_u32());
  const auto bytes = ZIZ_TRY(r.next_bytes(byte_count));
  out.byte_list.assign(bytes.begin(), bytes.end());
  const std::uint32_t count = ZIZ_TRY(r.next_u32());
  // The kind is judged only once the header has been read whole.
  const auto kind = array_kind(packed, key_type);
  if (!kind)
    return std::unexpected(NvseError{
        fmt::format("RVRA unsupported array kind (packed={}, key_type={})", packed, key_type)});
  out.kind = *kind;

  // The count is the file's word: room is made for no more elements than
  // the bytes left could hold (an element is at least its key and an empty
  // string), and past a first block the list grows only with what is read,
  // so a count the chunk does not back costs no memory it never fills.
  const std::size_t smallest = out.kind == CosaveArrayKind::Map ? 11 : out.kind == CosaveArrayKind::StringMap ? 5 : 3;
  out.elements.reserve(r.reservable(count, smallest, 4096));
  for (std::uint32_t i = 0; i < count; ++i) {
    CosaveArrayKey key;
    switch (out.kind) {
      case CosaveArrayKind::Array: key = static_cast<double>(i); break;
      case CosaveArrayKind::Map: key = ZIZ_TRY(r.next_f64()); break;
      case CosaveArrayKind::StringMap: key = ZIZ_TRY(r.next_str16()); break;
    }
    CosaveValue value = ZIZ_TRY(read_array_value(r));
    out.elements.push_back({std::move(key), std::move(value)});
  }
  ZIZ_TRY(r.expect_end("RVRA"));
  return out;
}

std::vector<NvseResult<CosaveArray>> read_cosave_arrays(const NvseCosave& cosave) {
  std::vector<NvseResult<CosaveArray>> out;
  for (const CosaveChunk* chunk : select_cosave_chunks(cosave, NVSE_OPCODE_BASE, "RVRA", RVRA_VERSION))
    out.push_back(read_cosave_array(*chunk));
  return out;
}

}  // namespace ziz::save
