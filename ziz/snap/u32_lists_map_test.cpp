#include "ziz/snap/u32_lists_map.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/chunked_source.hpp"
#include "testing/platform.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/snap/flat_map.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;
using Lists = std::map<std::uint32_t, std::vector<std::uint32_t>>;

Lists lists_of(const U32ListsMap& m) {
  Lists out;
  std::uint32_t last = 0;
  for (const auto& [key, list] : m) {
    EXPECT_TRUE(out.empty() || last < key) << "keys out of order at " << key;
    last = key;
    out[key] = std::vector<std::uint32_t>(list.begin(), list.end());
  }
  return out;
}

// What a table of lists read as a map of vectors, entry by entry, gives:
// the lists, or the refusal and the byte it comes at.
struct Outcome {
  Lists lists;
  std::string error;
  std::uint64_t consumed = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "{" << o.lists.size() << " lists, error '" << o.error << "' at " << o.consumed << "}";
  return os;
}

template <class Read>
Outcome read_with(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& chunks, bool knows_remaining,
                  Read&& read) {
  testing::ChunkedSource src(bytes, chunks, knows_remaining);
  SnapReader r(src);
  Outcome o;
  auto got = read(r);
  if (got) {
    for (const auto& [key, list] : *got) o.lists[key] = std::vector<std::uint32_t>(list.begin(), list.end());
  } else {
    o.error = got.error().message;
  }
  o.consumed = r.consumed();
  return o;
}

Outcome read_as_vectors(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& chunks, bool knows) {
  return read_with(bytes, chunks, knows, [](SnapReader& r) {
    return read_flat_map<std::uint32_t, std::vector<std::uint32_t>>(r, by<read_u32>, by<read_u32_list>);
  });
}

Outcome read_in_one_block(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& chunks, bool knows) {
  return read_with(bytes, chunks, knows, read_u32_lists_map);
}

// The block reader against the list-by-list one: for each stream, whole,
// cut short at every byte, in small chunks or at once, with the source
// telling what remains or not, both give the same lists, or the same error
// at the same byte.
TEST(U32ListsMap, ReadsAsAMapOfVectors) {
  const auto long_list = [](SnapWriter& w, std::uint32_t key, std::uint32_t n) {
    w.u32(key).count(n);
    for (std::uint32_t i = 0; i < n; ++i) w.u32((1u << (i % 32)) | i);  // varints of every length
  };
  struct Case {
    const char* what;
    Bytes stream;
  };
  const Case cases[] = {
      {"in key order",
       SnapWriter().count(3).u32(1).count(2).u32(10).u32(11).u32(2).count(0).u32(3).count(1).u32(7).take()},
      {"none", SnapWriter().count(0).take()},
      {"out of order, a key repeated",
       SnapWriter()
           .count(4)
           .u32(9).count(2).u32(3).u32(3)
           .u32(4).count(0)
           .u32(9).count(1).u32(1)
           .u32(0).count(1).u32(5)
           .take()},
      {"lists longer than a run", [&] {
         SnapWriter w;
         w.count(3);
         long_list(w, 5, 300);
         long_list(w, 2, 257);
         long_list(w, 8, 256);
         return w.take();
       }()},
      {"an id in six bytes",
       SnapWriter().count(1).u32(4).count(3).u32(1).bytes(Bytes{0x83, 0x80, 0x80, 0x80, 0x80, 0x00}).u32(2).take()},
      {"an id past u32", SnapWriter().count(2).u32(4).count(2).u32(1).varint(1ull << 32).u32(6).count(0).take()},
      {"a key past u32", SnapWriter().count(2).u32(4).count(0).varint(1ull << 33).count(0).take()},
      {"more entries than the stream holds", SnapWriter().count(1'000'000).u32(1).count(1).u32(2).take()},
      {"a list longer than the stream holds",
       SnapWriter().count(2).u32(1).count(1).u32(2).u32(3).count(1ull << 40).u32(5).take()},
  };
  const std::vector<std::vector<std::size_t>> chunkings = {{}, {1}, {7, 64}, {300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& chunks : chunkings) {
      for (bool knows : {true, false}) {
        SCOPED_TRACE((chunks.empty() ? std::string("at once") : "chunks of " + std::to_string(chunks[0])) +
                     (knows ? ", size known" : ", size unknown"));
        const std::span<const std::uint8_t> all(c.stream);
        // The long streams are cut at every 13th byte, which still falls at
        // every place inside an id's varint.
        const std::size_t step = all.size() > 256 ? 13 : 1;
        for (std::size_t cut = 0; cut <= all.size();
             cut = cut == all.size() ? cut + 1 : std::min(cut + step, all.size())) {
          const auto bytes = all.first(cut);
          ASSERT_EQ(read_in_one_block(bytes, chunks, knows), read_as_vectors(bytes, chunks, knows))
              << "cut at " << cut;
        }
      }
    }
  }
  // The whole streams that read: what each holds.
  EXPECT_EQ(read_in_one_block(cases[2].stream, {}, true).lists, (Lists{{0, {5}}, {4, {}}, {9, {1}}}));
  const Outcome runs = read_in_one_block(cases[3].stream, {}, true);
  EXPECT_EQ(runs.lists.at(5).size(), 300u);
  EXPECT_EQ(runs.lists.at(5)[299], (1u << (299 % 32)) | 299u);
  EXPECT_EQ(runs.lists.at(8).size(), 256u);
}

U32ListsMap read_lists(const Bytes& bytes) {
  MemorySource src(bytes);
  SnapReader r(src);
  auto got = read_u32_lists_map(r);
  EXPECT_TRUE(got) << got.error().message;
  return got ? std::move(*got) : U32ListsMap{};
}

// Appends and assignments in any key order, lists taking turns to grow (so
// that each outgrows its room while others sit after it, and the block
// fills and is repacked), against a map of vectors doing the same.
TEST(U32ListsMap, BuiltByHandAsAMapOfVectors) {
  U32ListsMap m;
  Lists model;
  U32ListsMap snapshot;
  Lists snapshot_model;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t key = next() % 37 * 0x01000001u;  // keys below and above those held
    const std::uint32_t op = next() % 100;
    if (op < 90) {
      const std::uint32_t id = next();
      m.append(key, id);
      model[key].push_back(id);
    } else if (op < 94) {
      m.assign(key, {});
      model[key].clear();
    } else if (op < 97) {
      std::vector<std::uint32_t> ids(next() % 50);
      for (auto& id : ids) id = next();
      m.assign(key, ids);
      model[key] = ids;
    } else if (const auto other = m.find(next() % 37 * 0x01000001u); other != m.end()) {
      // The table's own list, copied under another key (or onto itself).
      const std::vector<std::uint32_t> ids(other->second.begin(), other->second.end());
      m.assign(key, other->second);
      model[key] = ids;
    }
    if (step == 7000) {
      snapshot = m;
      snapshot_model = model;
    }
    if (step % 1000 == 0) {
      ASSERT_EQ(lists_of(m), model) << "after step " << step;
    }
  }
  EXPECT_EQ(lists_of(m), model);
  EXPECT_EQ(lists_of(snapshot), snapshot_model);  // a copy keeps its own ids
  const U32ListsMap copy(m);
  EXPECT_EQ(copy, m);
  EXPECT_EQ(lists_of(copy), model);
  const auto& [key, list] = *m.begin();
  EXPECT_EQ(m.at(key), list);
  EXPECT_THROW((void)m.at(5), std::out_of_range);
}

TEST(U32ListsMap, ReadListsCanBeAppendedTo) {
  U32ListsMap got = read_lists(SnapWriter().count(2).u32(1).count(2).u32(10).u32(11).u32(2).count(1).u32(20).take());
  got.append(1, 12);
  got.append(0, 1);
  got.assign(2, {21, 22, 23});
  EXPECT_EQ(lists_of(got), (Lists{{0, {1}}, {1, {10, 11, 12}}, {2, {21, 22, 23}}}));

  // A copy of a read table has no more room than its ids: its lists, taking
  // turns to grow, move out of each other's way, and the table copied stays
  // as it was read.
  const U32ListsMap read = read_lists(SnapWriter().count(2).u32(1).count(2).u32(10).u32(11).u32(2).count(1).u32(20).take());
  U32ListsMap copy = read;
  Lists model = lists_of(read);
  for (std::uint32_t i = 0; i < 40; ++i) {
    for (std::uint32_t key : {1u, 2u, 3u}) {
      copy.append(key, key * 100 + i);
      model[key].push_back(key * 100 + i);
    }
  }
  EXPECT_EQ(lists_of(copy), model);
  EXPECT_EQ(lists_of(read), (Lists{{1, {10, 11}}, {2, {20}}}));
}

// Tables compare by keys and ids, not by where the ids are held; an empty
// list is an entry, unlike a key with no list.
TEST(U32ListsMap, EqualByKeysAndIds) {
  U32ListsMap built;
  for (std::uint32_t id : {1u, 2u, 3u}) {
    built.append(9, id);
    built.append(4, id + 10);
  }
  built.assign(6, {});
  const U32ListsMap listed = {{6, {}}, {9, {1, 2, 3}}, {4, {11, 12, 13}}};
  const U32ListsMap read = read_lists(SnapWriter()
                                          .count(3)
                                          .u32(4).count(3).u32(11).u32(12).u32(13)
                                          .u32(6).count(0)
                                          .u32(9).count(3).u32(1).u32(2).u32(3)
                                          .take());
  EXPECT_EQ(built, listed);
  EXPECT_EQ(read, listed);
  EXPECT_EQ(built.size(), 3u);
  EXPECT_TRUE(built.contains(6));
  EXPECT_TRUE(built.at(6).empty());
  EXPECT_FALSE(built.contains(5));
  EXPECT_EQ(built.find(5), built.end());

  struct Case {
    const char* what;
    U32ListsMap other;
  };
  const Case differ[] = {
      {"no empty list", {{9, {1, 2, 3}}, {4, {11, 12, 13}}}},
      {"an id more in the empty list", {{6, {0}}, {9, {1, 2, 3}}, {4, {11, 12, 13}}}},
      {"ids in another order", {{6, {}}, {9, {1, 3, 2}}, {4, {11, 12, 13}}}},
      {"a list cut short", {{6, {}}, {9, {1, 2}}, {4, {11, 12, 13}}}},
      {"a list under another key", {{6, {}}, {8, {1, 2, 3}}, {4, {11, 12, 13}}}},
  };
  for (const Case& c : differ) EXPECT_NE(c.other, listed) << c.what;

  U32ListsMap assigned;
  assigned = built;
  built.append(6, 7);
  EXPECT_EQ(assigned, listed);  // the copy does not follow the original
  EXPECT_NE(built, listed);
  U32ListsMap moved = std::move(built);
  EXPECT_EQ(lists_of(moved), (Lists{{4, {11, 12, 13}}, {6, {7}}, {9, {1, 2, 3}}}));
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::snap
