// Types and data both from arbitrary bytes: the front of the input grows a
// small schema (including named types that may refer to each other or to
// themselves), the rest is the subrecord's data.
//
// fuzz limits: -max_len=8192 -- a small schema and one subrecord's data

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "testing/fuzz_cost.hpp"
#include "ziz/esm/decode.hpp"

namespace {

using namespace ziz::esm;

class Grower {
 public:
  explicit Grower(std::span<const std::uint8_t> in) : in_(in) {}

  std::uint8_t next() { return pos_ < in_.size() ? in_[pos_++] : 0; }
  std::size_t used() const { return pos_; }

  Prim prim() { return static_cast<Prim>(next() % 16); }

  TypeDef type(int depth) {
    const std::uint8_t tag = next();
    if (depth > 5) return prim();
    switch (tag % 7) {
      case 0: return prim();
      case 1: return Named{std::string(1, static_cast<char>('a' + next() % 3))};
      case 2: {
        Struct s;
        for (int n = next() % 4; n > 0; --n)
          s.fields.push_back(FieldDef{std::string(1, static_cast<char>('p' + n)), type(depth + 1), (next() & 1) != 0});
        return s;
      }
      case 3: {
        Array a{type(depth + 1), std::nullopt, std::nullopt};
        const std::uint8_t how = next();
        if (how & 1) a.fixed_count = (how & 0x80) ? ~std::uint64_t{0} >> (how & 7) : how >> 1;
        if (how & 2) a.count_prim = prim();
        return a;
      }
      case 4: {
        Enum e{prim(), {}};
        for (int n = next() % 3; n > 0; --n) e.values.push_back({static_cast<std::int8_t>(next()), "e"});
        return e;
      }
      case 5: {
        Flags f{prim(), {}};
        for (int n = next() % 4; n > 0; --n) f.bits.push_back({next(), "f"});
        return f;
      }
      default: {
        Union u;
        for (int n = next() % 3; n > 0; --n) {
          const std::uint8_t sz = next();
          u.cases.push_back(UnionCase{(sz & 0x80) ? std::nullopt : std::optional<std::uint64_t>(sz & 15),
                                      type(depth + 1)});
        }
        return u;
      }
    }
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t front = std::min<std::size_t>(data[0], size - 1);
  Grower g(std::span<const std::uint8_t>(data + 1, front));
  Schema schema;
  schema.typedefs.emplace("a", g.type(0));
  schema.typedefs.emplace("b", g.type(0));
  SubrecordDef def;
  def.name = "field";
  def.ty = g.type(0);
  schema.fallback_subrecords.emplace(make_signature("DATA"), std::move(def));
  Subrecord sub{make_signature("DATA"), {data + 1 + front, data + size}, false};
  const DecodedSubrecord d = decode_subrecord(make_signature("WEAP"), sub, schema);
  if (d.value) (void)d.value->dump();
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
