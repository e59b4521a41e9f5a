#pragma once
// Builds binary KeyValues: type 0 opens a section, 1 is a text, 2 a signed
// 32-bit integer, 8 ends the current section.

#include <cstdint>
#include <string>
#include <string_view>

namespace kzr::cooker::testing {

class KvWriter {
 public:
  KvWriter& section(std::string_view name) { return entry(0, name); }
  KvWriter& end() {
    bytes_ += '\x08';
    return *this;
  }
  KvWriter& text(std::string_view name, std::string_view value) {
    entry(1, name);
    bytes_ += value;
    bytes_ += '\0';
    return *this;
  }
  KvWriter& integer(std::string_view name, int32_t value) {
    entry(2, name);
    auto v = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k) bytes_ += static_cast<char>((v >> (8 * k)) & 0xFF);
    return *this;
  }
  KvWriter& raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  KvWriter& entry(char type, std::string_view name) {
    bytes_ += type;
    bytes_ += name;
    bytes_ += '\0';
    return *this;
  }
  std::string bytes_;
};

}  // namespace kzr::cooker::testing
