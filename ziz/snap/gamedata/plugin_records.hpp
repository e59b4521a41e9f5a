#pragma once
// The plugin record store of the game data: the record schema, then every
// plugin record the game logic may open, kept as stored in its plugin, some
// with their subrecords already decoded by the cook tool.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/esm/decode.hpp"
#include "ziz/esm/raw.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Type definitions nest through array elements, structure members and union
// cases; deeper than this the schema is refused instead of read on.
inline constexpr int MAX_TYPEDEF_DEPTH = 64;

Result<esm::Prim> read_prim(SnapReader& r);
Result<std::optional<esm::Prim>> read_opt_prim(SnapReader& r);
Result<std::vector<esm::FlagName>> read_flag_names(SnapReader& r);
Result<std::vector<esm::EnumValue>> read_enum_names(SnapReader& r);
// "TypeDef: no variant {}" past index 6; "TypeDef nested deeper than 64".
Result<esm::TypeDef> read_typedef(SnapReader& r);
Result<esm::SubrecordDef> read_subrecord_def(SnapReader& r);
Result<esm::SignatureMap<esm::SubrecordDef>> read_subrecord_defs(SnapReader& r);
Result<esm::RecordDef> read_record_def(SnapReader& r);
Result<esm::Schema> read_schema(SnapReader& r);

// A record's subrecords as decoded values, in record order.
using DecodedSubrecords = std::vector<std::pair<esm::Signature, esm::Value>>;

// Set at most once: by the snapshot, or by the first user of a record the
// snapshot left undecoded. Moving is for building the store only.
class DecodedCell {
 public:
  DecodedCell() = default;
  explicit DecodedCell(DecodedSubrecords value)
      : owned_(std::make_unique<const DecodedSubrecords>(std::move(value))), value_(owned_.get()) {}
  // The lock is not moved: each cell keeps its own.
  DecodedCell(DecodedCell&& o) noexcept : owned_(std::move(o.owned_)), value_(o.value_.exchange(nullptr)) {}
  DecodedCell& operator=(DecodedCell&& o) noexcept {
    owned_ = std::move(o.owned_);
    value_.store(o.value_.exchange(nullptr));
    return *this;
  }

  const DecodedSubrecords* get() const { return value_.load(std::memory_order_acquire); }

  // The value held, else the one `make()` gives, which is then kept; of
  // users racing here exactly one calls `make`.
  template <class F>
  const DecodedSubrecords& get_or_set(F&& make) {
    if (const auto* v = get()) return *v;
    std::lock_guard<std::mutex> guard(lock_);
    if (const auto* v = get()) return *v;
    owned_ = std::make_unique<const DecodedSubrecords>(make());
    value_.store(owned_.get(), std::memory_order_release);
    return *owned_;
  }

 private:
  std::unique_ptr<const DecodedSubrecords> owned_;
  std::atomic<const DecodedSubrecords*> value_{nullptr};
  std::mutex lock_;
};

struct PluginRecord {
  esm::RawRecord raw;  // the header's form id is kept as stored, apart from the key
  DecodedCell decoded;
};

struct PluginRecords {
  esm::Schema schema;
  FormTable<PluginRecord> records;
};

Result<esm::RecordHeader> read_record_header(SnapReader& r);
// A text holding one JSON document (see parse_json_text).
Result<esm::Value> read_json_text(SnapReader& r);
// A length and that many bytes, in a buffer of their own that copies share.
Result<esm::SharedBytes> read_shared_bytes(SnapReader& r);
Result<PluginRecords> read_plugin_records(SnapReader& r);

}  // namespace ziz::snap
