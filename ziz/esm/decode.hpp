#pragma once
// Subrecords decoded by the record schema into order-keeping JSON-like values.
// A subrecord without a definition, or one that fails, is reported in its
// result; decoding never fails as a whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "ziz/base/result.hpp"
#include "ziz/esm/raw.hpp"
#include "ziz/esm/schema.hpp"

namespace ziz::esm {

// Null, unsigned, signed or double numbers, texts, arrays, objects in insertion order.
using Value = nlohmann::ordered_json;

enum class DecodeStatus : std::uint8_t {
  decoded = 0,
  no_definition = 1,
  trailing_bytes = 2,  // decoded, with bytes left over
  failed = 3,
};

struct DecodedSubrecord {
  std::optional<std::string> name;   // absent without a definition
  std::optional<Value> value;        // for decoded and trailing_bytes
  std::optional<std::string> error;  // for trailing_bytes and failed
  bool is_bytes = false;             // the type resolves to the Bytes primitive
  DecodeStatus status = DecodeStatus::no_definition;
};

// The bytes of one subrecord and the position every type consumes from.
struct Cursor {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;

  std::size_t left() const { return data.size() - pos; }
};

// How deeply types may nest while decoding (unions, structures and arrays
// inside each other); a schema whose types refer back to themselves would
// otherwise recurse without end.
inline constexpr int MAX_TYPE_DEPTH = 64;

DecodedSubrecord decode_subrecord(const Signature& record, const Subrecord& subrecord, const Schema& schema);

Result<Value> decode_value(const TypeDef& type, Cursor& cursor, const Schema& schema);

}  // namespace ziz::esm
