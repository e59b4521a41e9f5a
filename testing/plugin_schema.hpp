/*
 * Turns nested calls into schema values: the free functions each wrap their arguments in one
 * schema node, so a test can write a whole type as one expression. SchemaBuilder then files such
 * types under a name, under a subrecord signature for any record, or under a subrecord signature
 * within one record. Its setters return the builder for chaining, and take() ends the chain by
 * handing the schema over.
 */
#pragma once
// Short builders of record schemas for fixtures: a type or a schema in a line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/esm/schema.hpp"

namespace ziz::testing {

inline esm::TypeDef named(std::string name) { return esm::Named{std::move(name)}; }

inline esm::FieldDef field(std::string name, esm::TypeDef ty, bool optional = false) {
  return esm::FieldDef{std::move(name), std::move(ty), optional};
}

inline esm::TypeDef structure(std::vector<esm::FieldDef> fields) { return esm::Struct{std::move(fields)}; }

inline esm::TypeDef array_of(esm::TypeDef element, std::optional<std::uint64_t> fixed_count = {},
                             std::optional<esm::Prim> count_prim = {}) {
  return esm::Array{std::move(element), fixed_count, count_prim};
}

// Passes no fixed count, so the element count is described only by the primitive `count`; array_of
// with neither argument leaves both empty.
inline esm::TypeDef counted_array(esm::Prim count, esm::TypeDef element) {
  return array_of(std::move(element), std::nullopt, count);
}

inline esm::UnionCase variant(std::optional<std::uint64_t> size, esm::TypeDef ty) {
  return esm::UnionCase{size, std::move(ty)};
}

inline esm::TypeDef union_of(std::vector<esm::UnionCase> cases) { return esm::Union{std::move(cases)}; }

inline esm::TypeDef enumeration(esm::Prim base, std::vector<esm::EnumValue> values) {
  return esm::Enum{base, std::move(values)};
}

inline esm::TypeDef flag_set(esm::Prim base, std::vector<esm::FlagName> bits) {
  return esm::Flags{base, std::move(bits)};
}

class SchemaBuilder {
 public:
  SchemaBuilder& type(std::string name, esm::TypeDef ty) {
    // Giving the same name twice replaces the earlier type without an error, so the last call
    // wins.
    schema_.typedefs.insert_or_assign(std::move(name), std::move(ty));
    return *this;
  }
  // A definition of `sub` for every record that has none of its own.
  SchemaBuilder& fallback(std::string_view sub, std::string name, esm::TypeDef ty) {
    schema_.fallback_subrecords.insert_or_assign(esm::make_signature(sub), def(std::move(name), std::move(ty)));
    return *this;
  }
  // A definition of `sub` inside records of signature `rec`.
  SchemaBuilder& in_record(std::string_view rec, std::string_view sub, std::string name, esm::TypeDef ty) {
    // The first call for `rec` creates its entry and later calls add to it, so several subrecords
    // of one record can be defined in any order.
    schema_.records[esm::make_signature(rec)].subrecords.insert_or_assign(esm::make_signature(sub),
                                                                          def(std::move(name), std::move(ty)));
    return *this;
  }
  // Moves the schema out, so call it once, after the last definition.
  esm::Schema take() { return std::move(schema_); }

 private:
  static esm::SubrecordDef def(std::string name, esm::TypeDef ty) {
    esm::SubrecordDef d;
    d.name = std::move(name);
    d.ty = std::move(ty);
    return d;
  }
  esm::Schema schema_;
};

}  // namespace ziz::testing
