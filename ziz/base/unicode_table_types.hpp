#pragma once
// The record types of the generated tables in unicode_tables.inc, which
// defines its tables (and the Unicode version they come from) over them
// wherever it is included.

#include <cstdint>

namespace ziz::unicode_tables {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Code points first, first + stride, ... (count of them) map to cp + delta.
struct CaseRun {
  char32_t first;
  std::uint16_t count;
  std::uint8_t stride;
  std::int32_t delta;
};

struct SpecialCase {
  char32_t cp;
  std::uint8_t size;
  char32_t to[3];
};

}  // namespace ziz::unicode_tables
