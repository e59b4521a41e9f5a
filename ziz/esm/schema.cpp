/*
 * Schema lookups that copy no definitions: the pointers they return lead into the schema, or to
 * the type passed in, and hold only while that object lives unchanged.
 */
#include "ziz/esm/schema.hpp"

namespace ziz::esm {

Result<Prim> prim_from_code(std::uint64_t code) {
  if (code > static_cast<std::uint64_t>(Prim::Bytes)) return fail("Prim: no variant {}", code);
  return static_cast<Prim>(code);
}

const SubrecordDef* lookup_field_def(const Schema& schema, const Signature& record, const Signature& subrecord) {
  if (auto r = schema.records.find(record); r != schema.records.end()) {
    if (auto s = r->second.subrecords.find(subrecord); s != r->second.subrecords.end()) return &s->second;
  }
  if (auto f = schema.fallback_subrecords.find(subrecord); f != schema.fallback_subrecords.end()) return &f->second;
  return nullptr;
}

Result<const TypeDef*> resolve_type(const Schema& schema, const TypeDef& type) {
  const TypeDef* t = &type;
  // The bound ends cycles: a type that names itself is followed 33 times and then returned, still
  // named, as a success, so callers must check for that.
  for (int links = 0; links < MAX_NAMED_LINKS; ++links) {
    const Named* named = t->as<Named>();
    if (!named) break;
    auto it = schema.typedefs.find(std::string_view(named->name));
    if (it == schema.typedefs.end()) return fail("unknown type name \"{}\"", named->name);
    t = &it->second;
  }
  return t;
}

}  // namespace ziz::esm
