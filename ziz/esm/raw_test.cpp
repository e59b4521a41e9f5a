/*
 * Builds headers, payloads and whole records as bytes, runs them through the header reader, the
 * splitter and the two record functions, and compares the results with hand-computed values. Most
 * tests are tables of cases, and SCOPED_TRACE puts the case's name into a failure. Error texts are
 * compared in full, so the wording and the offsets inside them are part of the tested behaviour
 * and change together with the code. Split tests work on bare payloads, while record tests add the
 * flag, form id and plugin offset that the errors and log events carry.
 */
#include "ziz/esm/raw.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/bytes.hpp"
#include "testing/log_capture.hpp"
#include "testing/plugin_writer.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/base/log.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::esm {
namespace ZIZ_FILE_LOCAL {

using testing::ByteWriter;
using testing::Bytes;
using testing::PayloadWriter;
using testing::Trailer;

// The bytes run 7, 38, 69 and so on, wrapping at 256: index 8 gives 255 and index 9 gives 30. As
// 31 is odd, the pattern repeats only after 256 bytes, so data that is shifted by a few bytes does
// not compare equal.
Bytes seq(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return b;
}

// The bytes sit on both edges of the printable range: space (0x20) and '~' (0x7E) stay as they
// are, while their neighbours 0x1F and 0x7F turn into hex with lower-case digits.
TEST(SignatureText, ShowsUnprintableBytesAsHex) {
  EXPECT_EQ(signature_text(make_signature("NPC_")), "NPC_");
  EXPECT_EQ(signature_text(Signature{'A', 0x00, 0x7F, '~'}), "A\\x00\\x7f~");
  EXPECT_EQ(signature_text(Signature{' ', 0x1F, 0xE9, 'z'}), " \\x1f\\xe9z");
}

// An expected subrecord with its signature as text, so the tables below can be written as literals
// and a mismatch prints readably.
struct Sub {
  std::string sig;
  Bytes data;
  bool after_xxxx = false;
};

// Keeps the order and the count, because the split test compares the two lists index by index.
std::vector<Sub> simple(const std::vector<Subrecord>& subs) {
  std::vector<Sub> out;
  for (const Subrecord& s : subs) out.push_back({signature_text(s.signature), s.data, s.after_xxxx});
  return out;
}

TEST(ReadRecordHeader, ReadsTheSnapshotForm) {
  // The form id and the second version word hold the largest values of their widths, so the range
  // tests must let the limit itself through.
  const Bytes good = testing::SnapWriter()
                         .signature("NPC_")
                         .u32(70000)
                         .u32(RECORD_COMPRESSED)
                         .u32(0xFFFFFFFF)
                         .u32(7)
                         .u16(15)
                         .u16(65535)
                         .take();
  {
    snap::MemorySource src(good);
    snap::SnapReader r(src);
    auto h = read_record_header(r);
    ASSERT_TRUE(h.has_value()) << h.error().message;
    EXPECT_EQ(signature_text(h->signature), "NPC_");
    EXPECT_EQ(h->data_size, 70000u);
    EXPECT_TRUE(h->compressed());
    EXPECT_EQ(h->form_id, 0xFFFFFFFFu);
    EXPECT_EQ(h->revision, 7u);
    EXPECT_EQ(h->version, 15);
    EXPECT_EQ(h->version2, 65535);
    // The reader must stop exactly after the second version word; a field read twice or left out
    // would show here.
    EXPECT_EQ(r.consumed(), good.size());
  }

  // Each field in its place: a value one past its width fails there.
  const std::uint64_t over32 = std::uint64_t{1} << 32;
  // Writes the fields as plain varints, which can carry values too wide for their field, such as
  // 4294967296 for a u32.
  auto header = [](std::uint64_t data_size, std::uint64_t flags, std::uint64_t form_id, std::uint64_t revision,
                   std::uint64_t version, std::uint64_t version2) {
    return testing::SnapWriter()
        .signature("WEAP")
        .varint(data_size)
        .varint(flags)
        .varint(form_id)
        .varint(revision)
        .varint(version)
        .varint(version2)
        .take();
  };
  struct Case {
    const char* what;
    Bytes in;
    std::string error;
  };
  // The version rows use 65536, which a u32 read would accept, so they also prove that both words
  // are read as u16. The last row holds four signature bytes and two one-byte varints, so the form
  // id read fails at offset 6.
  const Case cases[] = {
      {"data size", header(over32, 0, 0, 0, 0, 0), "out of range for u32"},
      {"flags", header(0, over32, 0, 0, 0, 0), "out of range for u32"},
      {"form id", header(0, 0, over32, 0, 0, 0), "out of range for u32"},
      {"revision", header(0, 0, 0, over32, 0, 0), "out of range for u32"},
      {"version", header(0, 0, 0, 0, 65536, 0), "out of range for u16"},
      {"version2", header(0, 0, 0, 0, 0, 65536), "out of range for u16"},
      {"signature cut short", Bytes{'N', 'P'}, "1 bytes past the end at 2"},
      {"ends after the flags", testing::SnapWriter().signature("NPC_").u32(1).u32(2).take(),
       "1 bytes past the end at 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    snap::MemorySource src(c.in);
    snap::SnapReader r(src);
    auto h = read_record_header(r);
    ASSERT_FALSE(h.has_value());
    EXPECT_EQ(h.error().message, c.error);
  }
}

TEST(SplitPayload, SplitsSubrecordsAndHonoursXxxx) {
  // A subrecord's own size field is a u16 and ends at 65535, so 70000 bytes can only be described
  // through a preceding "XXXX".
  const Bytes big = seq(70000);
  struct Case {
    const char* what;
    Bytes payload;
    std::vector<Sub> subs;
  };
  // An "XXXX" never appears in the result; it only lends its value to the next subrecord, whose
  // own size field is 0. In the last row the size 100 is dropped for 1, so DATA takes the single
  // byte 7; had 100 stayed in force, the read would have run past the end.
  const Case cases[] = {
      {"empty payload", {}, {}},
      {"one subrecord", PayloadWriter().sub("DATA", Bytes{1, 2, 3, 4}).data(), {{"DATA", {1, 2, 3, 4}}}},
      {"empty data then more",
       PayloadWriter().sub("EDID", Bytes{}).zstring("FULL", "Ab").data(),
       {{"EDID", {}}, {"FULL", {'A', 'b', 0}}}},
      {"XXXX gives the next length", PayloadWriter().xxxx("NAVM", big).data(), {{"NAVM", big, true}}},
      {"the mark lasts for one subrecord",
       PayloadWriter().xxxx("NVMI", Bytes{9}).sub("NAME", Bytes{5, 6}).data(),
       {{"NVMI", {9}, true}, {"NAME", {5, 6}}}},
      {"a later XXXX replaces the pending size",
       ByteWriter().sig("XXXX").u16(4).u32(100).sig("XXXX").u16(4).u32(1).sig("DATA").u16(0).u8(7).data(),
       {{"DATA", {7}, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = split_payload(c.payload);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    const auto got = simple(*r);
    // Must be an ASSERT: the loop below indexes both lists by the same counter.
    ASSERT_EQ(got.size(), c.subs.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].sig, c.subs[i].sig);
      EXPECT_EQ(got[i].data, c.subs[i].data);
      EXPECT_EQ(got[i].after_xxxx, c.subs[i].after_xxxx);
    }
  }
}

// Two positions are checked. `at` is the start of the subrecord that failed, while the offset in
// the message is where the failing read began. For DATA with size 5 and four bytes left, `at` is 0
// and the read starts at 6, after the signature and the size.
TEST(SplitPayload, ReportsWhereAndWhyItStopped) {
  struct Case {
    const char* what;
    Bytes payload;
    std::size_t at;
    std::string message;
  };
  // An "XXXX" entry takes 4 + 2 + 4 = 10 bytes, hence the failures at 10 and data reads at 16. In
  // the row near 4 GiB, 16 + 4294967295 would wrap to 15 in 32 bits and seem to fit, so the bounds
  // test has to hold for such sizes. The unprintable signature is written as two literals because
  // a hex escape would swallow the A and B as further digits.
  const Case cases[] = {
      {"data longer than the payload", ByteWriter().sig("DATA").u16(5).u32(0x04030201).data(), 0,
       "DATA data: read of 5 bytes at offset 6 exceeds length 10"},
      {"three bytes", Bytes{'D', 'A', 'T'}, 0, "read of 4 bytes at offset 0 exceeds length 3"},
      {"signature without size", ByteWriter().sig("DATA").u8(1).data(), 0,
       "read of 2 bytes at offset 4 exceeds length 5"},
      {"trailing bytes after a subrecord", PayloadWriter().sub("DATA", Bytes{1}).raw(Bytes{'E', 'D'}).data(), 7,
       "read of 4 bytes at offset 7 exceeds length 9"},
      {"XXXX of size 2", ByteWriter().sig("XXXX").u16(2).u16(0).data(), 0, "XXXX with size 2, expected 4"},
      {"XXXX value cut short", ByteWriter().sig("XXXX").u16(4).u16(0).data(), 0,
       "read of 4 bytes at offset 6 exceeds length 8"},
      {"XXXX ends the record", ByteWriter().sig("DATA").u16(0).sig("XXXX").u16(4).u32(3).data(), 16,
       "XXXX at end of record"},
      {"size field after XXXX", ByteWriter().sig("XXXX").u16(4).u32(1).sig("DATA").u16(1).u8(0).data(), 10,
       "subrecord after XXXX has non-zero size field 1"},
      {"XXXX size past the end", ByteWriter().sig("XXXX").u16(4).u32(70000).sig("NAVM").u16(0).fill(10).data(), 10,
       "NAVM data: read of 70000 bytes at offset 16 exceeds length 26"},
      {"XXXX size near 4 GiB", ByteWriter().sig("XXXX").u16(4).u32(0xFFFFFFFF).sig("NAVM").u16(0).data(), 10,
       "NAVM data: read of 4294967295 bytes at offset 16 exceeds length 16"},
      {"unprintable signature", ByteWriter().sig(std::string_view("\x01\xff" "AB", 4)).u16(1).data(), 0,
       "\\x01\\xffAB data: read of 1 bytes at offset 6 exceeds length 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = split_payload(c.payload);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().at, c.at);
    EXPECT_EQ(r.error().message, c.message);
  }
}

// Compares pointers, not contents: an equal copy would fail.
TEST(RecordPayload, StoredPayloadIsSharedNotCopied) {
  RawRecord r = testing::raw_record("WEAP", {.form_id = 0x1234}, PayloadWriter().sub("DATA", Bytes{1}).data());
  auto p = record_payload(r);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->get(), r.payload.get());

  // A default record has a null payload, yet the result must be a non-null pointer to an empty
  // vector, so callers can dereference it without a test.
  RawRecord none;
  auto empty = record_payload(none);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE((*empty)->empty());
}

TEST(RecordPayload, RefusesBadCompressedPayloads) {
  // A valid stream of three bytes, reused below with declared sizes that are too large and too
  // small.
  const Bytes tiny = testing::zlib_stream(Bytes{1, 2, 3});
  struct Case {
    const char* what;
    Bytes payload;
    std::string message;
  };
  // The checks are met in the order in which they apply: the four size bytes, the limit, then the
  // stream. The limit is inclusive, so 67108864 fails only because the stream yields 3 bytes. The
  // bad header is 0x78 0x9D: zlib wants the two bytes, read as one big-endian number, to be a
  // multiple of 31, and 0x789D leaves a remainder of 1.
  const Case cases[] = {
      {"no size", Bytes{0x10, 0, 0}, "compressed payload shorter than 4 bytes"},
      // The stream is garbage: the size is refused before it is looked at.
      {"size over 64 MiB", testing::compressed_payload_of_stream(0x4000001, Bytes{0xFF, 0xFF, 0xFF}),
       "declared decompressed size 67108865 is over the 67108864-byte limit"},
      {"size of 4 GiB", testing::compressed_payload_of_stream(0xFFFFFFFF, Bytes{}),
       "declared decompressed size 4294967295 is over the 67108864-byte limit"},
      // 64 MiB itself is allowed through to the inflater.
      {"size of 64 MiB", testing::compressed_payload_of_stream(0x4000000, tiny),
       "decompressed size 3 != expected 67108864"},
      {"header only", testing::compressed_payload_of_stream(3, Bytes{}), "compressed stream is truncated"},
      {"bad zlib header", testing::compressed_payload_of_stream(3, Bytes{0x78, 0x9D, 0}), "invalid zlib header"},
      {"declared too small", testing::compressed_payload_of_stream(2, tiny), "decompressed output exceeds limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The offset and form id are non-zero so that an error with default fields cannot pass.
    RawRecord r = testing::raw_record("NPC_", {.flags = RECORD_COMPRESSED, .form_id = 0xABCDEF}, c.payload, 4242);
    auto p = record_payload(r);
    ASSERT_FALSE(p.has_value());
    EXPECT_EQ(p.error().message, c.message);
    EXPECT_EQ(p.error().offset, 4242u);
    EXPECT_EQ(p.error().form_id, 0xABCDEFu);
    // The whole-record reader gives the same payload error.
    auto subs = record_subrecords(r);
    ASSERT_FALSE(subs.has_value());
    // A payload error comes through without the "record ..." prefix that split failures get.
    EXPECT_EQ(subs.error().message, c.message);
  }
}

TEST(RecordSubrecords, InflatesCompressedRecords) {
  // The long subrecord stands in the middle, so DATA is found only if the splitter moves on by the
  // "XXXX" length and not by the zero size field.
  const Bytes plain = PayloadWriter().zstring("EDID", "VaultSuit").xxxx("NAVM", seq(70000)).u32("DATA", 7).data();
  const RawRecord r = testing::raw_compressed("ARMO", {.form_id = 0x000ABC12}, plain, 96);
  auto subs = record_subrecords(r);
  ASSERT_TRUE(subs.has_value()) << subs.error().message;
  // Three, since the "XXXX" entry is not counted as a subrecord.
  ASSERT_EQ(subs->size(), 3u);
  EXPECT_EQ(signature_text((*subs)[0].signature), "EDID");
  EXPECT_EQ(signature_text((*subs)[1].signature), "NAVM");
  EXPECT_EQ((*subs)[1].data, seq(70000));
  EXPECT_TRUE((*subs)[1].after_xxxx);
  EXPECT_EQ((*subs)[2].data, (Bytes{7, 0, 0, 0}));
}

TEST(RecordSubrecords, SplitFailureNamesTheRecord) {
  // Declares five bytes of data but holds four, ten bytes in total.
  const Bytes bad = ByteWriter().sig("DATA").u16(5).u32(0x04030201).data();
  struct Case {
    const char* what;
    RawRecord record;
  };
  // Both records must give the same text: positions count from the start of the inflated payload,
  // not of the compressed bytes.
  const Case cases[] = {
      {"stored", testing::raw_record("WEAP", {.form_id = 0x0001F2A3}, bad, 800)},
      {"compressed", testing::raw_compressed("WEAP", {.form_id = 0x0001F2A3}, bad, 800)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto subs = record_subrecords(c.record);
    ASSERT_FALSE(subs.has_value());
    // The form id is printed as eight upper-case hex digits with leading zeros, and the splitter's
    // `at` becomes the number after "payload+".
    EXPECT_EQ(subs.error().message,
              "record WEAP 0001F2A3: subrecord at payload+0: DATA data: read of 5 bytes at offset 6 exceeds length 10");
    EXPECT_EQ(subs.error().offset, 800u);
  }
}

TEST(RecordSubrecords, AcceptsAndLogsTrailerAnomalies) {
  const Bytes plain = PayloadWriter().zstring("EDID", "Gun").data();
  const Bytes stream = testing::zlib_stream(plain);
  // One byte appended after a complete stream and its trailer.
  Bytes extra = stream;
  extra.push_back(0xAA);
  struct Case {
    const char* what;
    Bytes stream;
    const char* trailer;  // null: no event
  };
  const Case cases[] = {
      {"intact", stream, nullptr},
      {"missing", testing::with_trailer(stream, Trailer::missing), "Missing"},
      {"wrong", testing::with_trailer(stream, Trailer::wrong), "Mismatch"},
      {"extra", extra, "Extra { bytes: 1 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Created anew for each case and before the call, so an event is counted for its own case
    // only.
    ziz::testing::CapturingSink sink;
    RawRecord r = testing::raw_record("MISC", {.flags = RECORD_COMPRESSED, .form_id = 0x00ABCDEF},
                                      testing::compressed_payload_of_stream(plain.size(), c.stream), 1234);
    auto subs = record_subrecords(r);
    // Whatever the trailer looks like, the payload is accepted and splits as usual; the anomaly
    // shows only in the log.
    ASSERT_TRUE(subs.has_value()) << subs.error().message;
    ASSERT_EQ(subs->size(), 1u);
    const auto events = sink.events("ziz_esm::raw", log::Level::debug);
    if (!c.trailer) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    // Counts without a filter, so a further event under another target or level would fail the
    // case.
    EXPECT_EQ(sink.events().size(), 1u);
    const log::Event& e = events[0];
    EXPECT_EQ(e.message, "accepted zlib trailer anomaly");
    EXPECT_EQ(ziz::testing::field_text(e, "record"), "MISC");
    EXPECT_EQ(ziz::testing::field_text(e, "form_id"), "00ABCDEF");
    EXPECT_EQ(ziz::testing::field_text(e, "offset"), "1234");
    // Only the start is fixed, so the text may go on with details after the kind of anomaly.
    EXPECT_THAT(ziz::testing::field_text(e, "trailer"), ::testing::StartsWith(c.trailer));
  }
}

}  // namespace
}  // namespace ziz::esm
