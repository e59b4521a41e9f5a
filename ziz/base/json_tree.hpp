#pragma once
// A read-only JSON tree held in one arena: what a reader of a large text
// walks once and drops. Every value is a 16-byte node; the elements of an
// array, the members of an object and the bytes of every string lie in
// blocks of the arena, so a text is read with a handful of allocations
// instead of one or more per value. It holds what `JsonValue` holds (numbers
// as written, members in text order, repeated keys as often as they stand)
// and is read by the same reader, with the same refusals.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"

namespace ziz {

struct JsonNodeMember;

class JsonNode {
 public:
  JsonNode() noexcept : JsonNode(JsonKind::null, 0) {}

  JsonKind kind() const noexcept { return static_cast<JsonKind>(meta_ & 0xFF); }
  bool is_null() const noexcept { return kind() == JsonKind::null; }
  bool is_bool() const noexcept { return kind() == JsonKind::boolean; }
  bool is_uint() const noexcept { return kind() == JsonKind::uint; }
  bool is_sint() const noexcept { return kind() == JsonKind::sint; }
  bool is_real() const noexcept { return kind() == JsonKind::real; }
  bool is_string() const noexcept { return kind() == JsonKind::string; }
  bool is_array() const noexcept { return kind() == JsonKind::array; }
  bool is_object() const noexcept { return kind() == JsonKind::object; }

  // Each of these is valid for its own kind only.
  bool boolean() const noexcept { return p_.u != 0; }
  std::uint64_t uint() const noexcept { return p_.u; }
  std::int64_t sint() const noexcept { return p_.i; }
  double real() const noexcept { return p_.d; }
  std::string_view string() const noexcept { return {p_.s, size()}; }
  std::span<const JsonNode> elements() const noexcept { return {p_.a, size()}; }
  std::span<const JsonNodeMember> members() const noexcept;
  // Bytes of a string, elements of an array, members of an object.
  std::size_t size() const noexcept { return static_cast<std::size_t>(meta_ >> 8); }

  // An owning copy of this value and everything below it.
  JsonValue to_value() const;

  static JsonNode null_value() noexcept { return JsonNode(); }
  static JsonNode of_bool(bool b) noexcept { return with(JsonKind::boolean, 0, b ? 1 : 0); }
  static JsonNode of_uint(std::uint64_t u) noexcept { return with(JsonKind::uint, 0, u); }
  static JsonNode of_sint(std::int64_t i) noexcept { return with(JsonKind::sint, 0, static_cast<std::uint64_t>(i)); }
  static JsonNode of_real(double d) noexcept {
    JsonNode n(JsonKind::real, 0);
    n.p_.d = d;
    return n;
  }
  static JsonNode of_string(const char* s, std::size_t n) noexcept {
    JsonNode v(JsonKind::string, n);
    v.p_.s = s;
    return v;
  }
  static JsonNode of_array(const JsonNode* a, std::size_t n) noexcept {
    JsonNode v(JsonKind::array, n);
    v.p_.a = a;
    return v;
  }
  static JsonNode of_object(const JsonNodeMember* m, std::size_t n) noexcept {
    JsonNode v(JsonKind::object, n);
    v.p_.m = m;
    return v;
  }

 private:
  JsonNode(JsonKind k, std::size_t n) noexcept : meta_(static_cast<std::uint64_t>(n) << 8 | static_cast<std::uint8_t>(k)) {
    p_.u = 0;
  }
  static JsonNode with(JsonKind k, std::size_t n, std::uint64_t u) noexcept {
    JsonNode v(k, n);
    v.p_.u = u;
    return v;
  }

  union {
    std::uint64_t u;
    std::int64_t i;
    double d;
    const char* s;
    const JsonNode* a;
    const JsonNodeMember* m;
  } p_;
  std::uint64_t meta_;  // the size above the low byte, the kind in it
};
static_assert(sizeof(JsonNode) == 16);

struct JsonNodeMember {
  std::string_view key;
  JsonNode value;
};

inline std::span<const JsonNodeMember> JsonNode::members() const noexcept { return {p_.m, size()}; }

// Equal trees hold equal values in the same order; an integer is never equal
// to a float, as in `JsonValue`.
bool operator==(const JsonNode& a, const JsonNode& b);

// Blocks that grow as they fill; nothing is freed before the whole arena.
class JsonArena {
 public:
  explicit JsonArena(std::size_t first_block = 0) noexcept : next_block_(first_block < 256 ? 256 : first_block) {}
  JsonArena(JsonArena&& o) noexcept;
  JsonArena& operator=(JsonArena&& o) noexcept;
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;
  ~JsonArena();

  // Room for `n` bytes at an 8-byte boundary.
  void* allocate(std::size_t n) {
    n = (n + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(end_ - at_) < n) [[unlikely]]
      return allocate_slow(n);
    void* p = at_;
    at_ += n;
    return p;
  }
  // Room for `n` bytes at an 8-byte boundary whose first `room` bytes (a
  // multiple of 8, at least `n`) may all be written, the rest of them being
  // room the next allocation takes; nullptr when the current block has not
  // that much room left.
  char* allocate_with_room(std::size_t n, std::size_t room) noexcept {
    if (static_cast<std::size_t>(end_ - at_) < room) [[unlikely]]
      return nullptr;
    char* p = at_;
    at_ += (n + 7) & ~std::size_t{7};
    return p;
  }
  template <class T>
  T* allocate_array(std::size_t n) {
    return static_cast<T*>(allocate(n * sizeof(T)));
  }

 private:
  struct Block;
  void* allocate_slow(std::size_t n);
  static void* take_spare(std::size_t size) noexcept;
  void release() noexcept;

  Block* blocks_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_block_;
};

// A parsed text: its root, and the arena that holds everything below it.
// Nodes are valid while the tree lives; moving the tree keeps them valid.
class JsonTree {
 public:
  JsonTree() = default;
  JsonTree(JsonArena arena, JsonNode root) noexcept : arena_(std::move(arena)), root_(root) {}

  const JsonNode& root() const noexcept { return root_; }

 private:
  JsonArena arena_;
  JsonNode root_;
};

// Reads one JSON value (RFC 8259) into an arena tree: whitespace may stand
// around it, nothing else may follow it. Errors name the place as " at line
// {} column {}", the column counted in bytes. Nothing of the tree points
// into `text`.
Result<JsonTree> parse_json_tree(std::string_view text, JsonReadOptions options = {});

}  // namespace ziz
