#pragma once
// What one bytecode decode collects while it reads: findings, counters, the
// borrowed function table and the statement being read.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ziz/script/library.hpp"

namespace ziz::script {

struct DecodeDiagnostic {
  std::string message;  // empty where the code says it all
  std::string code;     // fixed snake_case word, e.g. "skip_mismatch"
  std::uint64_t index = 0;  // statement index; the statement count at the end of input
  friend bool operator==(const DecodeDiagnostic&, const DecodeDiagnostic&) = default;
};

struct DecodeCounts {
  std::uint64_t statements = 0;      // statement records, a truncated one included
  std::uint64_t calls = 0;           // call statements and "X" tokens
  std::uint64_t raw_params = 0;      // parameter blocks no exact reading fits
  std::uint64_t raw_tokens = 0;      // expressions with an unreadable rest
  std::uint64_t raw_statements = 0;  // statements kept as Stmt::Raw
  friend bool operator==(const DecodeCounts&, const DecodeCounts&) = default;
};

struct DecodeContext {
  const ScriptLibrary* library = nullptr;
  std::vector<DecodeDiagnostic> diagnostics;
  DecodeCounts counts;
  std::uint64_t index = 0;

  explicit DecodeContext(const ScriptLibrary& lib) : library(&lib) {}

  void report(std::string code, std::string message = {}) {
    diagnostics.push_back({std::move(message), std::move(code), index});
  }
  void report_at(std::uint64_t at, std::string code, std::string message = {}) {
    diagnostics.push_back({std::move(message), std::move(code), at});
  }
};

// Lower-case hexadecimal, two digits a byte, no separators.
std::string hex_text(std::span<const std::uint8_t> bytes);

}  // namespace ziz::script
