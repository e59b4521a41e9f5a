#pragma once
// Builds binary KeyValues: type 0 opens a section, 1 is a text, 2 a signed
// 32-bit integer, 8 ends the current section.

#include <cstdint>
#include <functional>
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

// One achievement of the stats schema: its entry, its name, and (unless left
// out) a display section with names, a token and a description.
inline void achievement_bit(KvWriter& w, const std::string& entry, const std::string& name, bool with_display = true) {
  w.section(entry).text("name", name);
  if (with_display) {
    w.section("display")
        .section("name")
        .text("english", "Name " + name)
        .text("token", "#NEW_ACHIEVEMENT")
        .text("german", "Titel " + name)
        .end()
        .section("desc")
        .text("english", "Desc " + name)
        .end()
        .integer("hidden", 0)
        .end();
  }
  w.end();
}

// A schema with the achievements A01..A75 (or those `skip` leaves out), a stat
// of another type, and `more` written into the achievements' bits.
inline std::string achievement_schema(const std::function<void(KvWriter&)>& more = {}, int skip = 0) {
  KvWriter w;
  w.section("22380").text("gamename", "FalloutNV").section("stats");
  w.section("0").integer("type", 1).section("bits").end().end();
  w.section("1").text("type", "ACHIEVEMENTS").section("bits");
  for (int n = 1; n <= 75; ++n)
    if (n != skip) achievement_bit(w, std::to_string(n - 1), std::string(n < 10 ? "A0" : "A") + std::to_string(n));
  if (more) more(w);
  w.end().end();
  w.section("2").text("type", "achievements").section("bits");  // wrong case: not the achievements
  achievement_bit(w, "0", "A01");
  w.end().end();
  w.end().end().end();
  return w.bytes();
}

}  // namespace kzr::cooker::testing
