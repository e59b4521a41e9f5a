#pragma once
// The record schema that the cooked snapshot carries: for each record and
// subrecord signature, the named field a subrecord holds and the layout of its
// bytes in a small type language. Built once while the snapshot is read, then
// only read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/result.hpp"

namespace ziz::esm {

// Four raw bytes, compared case-sensitively ("NPC_", "XXXX").
using Signature = std::array<std::uint8_t, 4>;

// The signature of a four-character literal; shorter text is padded with NULs.
constexpr Signature make_signature(std::string_view four) {
  Signature s{};
  for (std::size_t i = 0; i < s.size() && i < four.size(); ++i) s[i] = static_cast<std::uint8_t>(four[i]);
  return s;
}

template <class T>
using SignatureMap = HashMap<Signature, T>;

// The primitive codes 0 to 15; 0 to 7 are the integers.
enum class Prim : std::uint8_t {
  U8,
  U16,
  U32,
  U64,
  I8,
  I16,
  I32,
  I64,
  F32,
  F64,
  FormIdRef,
  ZString,
  ZStringList,
  Text,
  LString,
  Bytes,
};

constexpr bool is_integer(Prim p) { return static_cast<std::uint8_t>(p) <= static_cast<std::uint8_t>(Prim::I64); }

// The primitive of a stored code: "Prim: no variant {}" past 15.
Result<Prim> prim_from_code(std::uint64_t code);

// A primitive as the snapshot stores it: one varint holding its code. The
// stream's `read_varint` is found by argument lookup, so this library does not
// link the snapshot reader, which itself builds on these types; the stream's
// errors pass up unchanged.
template <class Stream>
Result<Prim> read_prim(Stream& in) {
  return prim_from_code(ZIZ_TRY(read_varint(in)));
}

// An owning pointer with value semantics, for the recursive parts of a type.
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  const T& operator*() const { return *p_; }
  T& operator*() { return *p_; }
  const T* operator->() const { return p_.get(); }
  T* operator->() { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

struct TypeDef;

// A type stored in the schema's `typedefs` under `name`.
struct Named {
  std::string name;
};

// A member of a structure; an optional member is decoded only while bytes remain.
struct FieldDef {
  std::string name;
  Box<TypeDef> ty;
  bool optional = false;
};

struct Struct {
  std::vector<FieldDef> fields;
};

// Elements for a fixed count, for a count stored ahead of them as `count_prim`,
// or (neither) until the data ends.
struct Array {
  Box<TypeDef> element;
  std::optional<std::uint64_t> fixed_count;
  std::optional<Prim> count_prim;
};

struct EnumValue {
  std::int64_t value = 0;
  std::string name;
};

struct Enum {
  Prim prim = Prim::U8;
  std::vector<EnumValue> values;
};

struct FlagName {
  std::uint32_t bit = 0;  // taken modulo 64
  std::string name;
};

struct Flags {
  Prim prim = Prim::U8;
  std::vector<FlagName> bits;
};

// A variant of a union, chosen when the bytes left equal `size`; a variant
// without a size takes whatever is left.
struct UnionCase {
  std::optional<std::uint64_t> size;
  Box<TypeDef> ty;
};

struct Union {
  std::vector<UnionCase> cases;
};

// The alternatives in the order of their stored tags (0 to 6).
struct TypeDef {
  std::variant<Prim, Named, Struct, Array, Enum, Flags, Union> kind;

  TypeDef() : kind(Prim::U8) {}
  TypeDef(Prim p) : kind(p) {}  // NOLINT: implicit by design
  TypeDef(Named n) : kind(std::move(n)) {}
  TypeDef(Struct s) : kind(std::move(s)) {}
  TypeDef(Array a) : kind(std::move(a)) {}
  TypeDef(Enum e) : kind(std::move(e)) {}
  TypeDef(Flags f) : kind(std::move(f)) {}
  TypeDef(Union u) : kind(std::move(u)) {}

  template <class T>
  const T* as() const {
    return std::get_if<T>(&kind);
  }
};

// The definition of one subrecord: the key it is reported under and its type.
struct SubrecordDef {
  std::string name;
  TypeDef ty;
  std::string text_2;                   // descriptive; no decoder reads it
  std::optional<std::string> opt_text;  // descriptive; no decoder reads it
};

struct RecordDef {
  std::string name;
  std::string text_2;
  SignatureMap<SubrecordDef> subrecords;
  std::vector<FlagName> flag_names;
  std::optional<std::string> opt_text;
};

struct Schema {
  HashMap<std::string, TypeDef> typedefs;
  // Used for every record whose own definition lacks the subrecord.
  SignatureMap<SubrecordDef> fallback_subrecords;
  SignatureMap<RecordDef> records;
  std::vector<std::string> text_list_4;
};

// The record's own definition of the subrecord, else the fallback one, else null.
const SubrecordDef* lookup_field_def(const Schema& schema, const Signature& record, const Signature& subrecord);

// How many named links `resolve_type` follows before it gives up.
inline constexpr int MAX_NAMED_LINKS = 33;

// Follows named types to the first other type; after `MAX_NAMED_LINKS` links
// it gives the named type it stopped at. A name missing from `typedefs` means
// a broken schema and fails with "unknown type name \"{}\"".
Result<const TypeDef*> resolve_type(const Schema& schema, const TypeDef& type);

}  // namespace ziz::esm
