#include "ziz/base/json_tree.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "ziz/base/json_reader.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/os_memory.hpp"

namespace ziz {

// ---- arena -------------------------------------------------------------------

struct JsonArena::Block {
  Block* next;
  std::size_t size;  // bytes after the header
};

namespace {

// Blocks from this size on are worth asking huge pages for.
constexpr std::size_t HUGE_BLOCK = std::size_t{4} << 20;
// The largest block kept for the next tree once its own tree is gone.
constexpr std::size_t MAX_SPARE_BLOCK = std::size_t{64} << 20;

// The large blocks of the last large tree, kept for the next large text:
// a program reads its large texts one after another, and a block whose
// pages are in memory already is filled without a page fault, where a
// fresh one costs the system a zeroed page for every 2 MiB (4 KiB without
// huge pages) the tree fills. A tree that grows as the last one did takes
// the same blocks again. Only the last large tree's blocks are kept, three
// of at most 64 MiB, so what is held between reads is at most what that one
// tree held.
constexpr std::size_t SPARE_BLOCKS = 3;
struct SpareBlocks {
  std::mutex lock;
  void* blocks[SPARE_BLOCKS] = {};
  std::size_t sizes[SPARE_BLOCKS] = {};
};
// Never destroyed: a tree in an object of static duration may go after it.
SpareBlocks& spare_blocks() {
  static SpareBlocks* const spares = new SpareBlocks;
  return *spares;
}

bool worth_keeping(std::size_t size) { return size >= HUGE_BLOCK && size <= MAX_SPARE_BLOCK; }

}  // namespace

JsonArena::JsonArena(JsonArena&& o) noexcept
    : blocks_(std::exchange(o.blocks_, nullptr)),
      at_(std::exchange(o.at_, nullptr)),
      end_(std::exchange(o.end_, nullptr)),
      next_block_(o.next_block_) {}

JsonArena& JsonArena::operator=(JsonArena&& o) noexcept {
  if (this != &o) {
    release();
    blocks_ = std::exchange(o.blocks_, nullptr);
    at_ = std::exchange(o.at_, nullptr);
    end_ = std::exchange(o.end_, nullptr);
    next_block_ = o.next_block_;
  }
  return *this;
}

JsonArena::~JsonArena() { release(); }

void JsonArena::release() noexcept {
  // This tree's largest blocks take the place of those kept before.
  void* keep[SPARE_BLOCKS] = {};
  std::size_t keep_size[SPARE_BLOCKS] = {};
  for (Block* b = blocks_; b != nullptr;) {
    Block* next = b->next;
    void* spill = b;
    std::size_t size = b->size;
    if (worth_keeping(size))
      for (std::size_t i = 0; i < SPARE_BLOCKS && spill != nullptr; ++i)
        if (keep[i] == nullptr || keep_size[i] < size) {
          std::swap(keep[i], spill);
          std::swap(keep_size[i], size);
        }
    std::free(spill);
    b = next;
  }
  if (keep[0] != nullptr) {
    SpareBlocks& spares = spare_blocks();
    {
      const std::lock_guard guard(spares.lock);
      for (std::size_t i = 0; i < SPARE_BLOCKS; ++i) {
        std::swap(spares.blocks[i], keep[i]);
        std::swap(spares.sizes[i], keep_size[i]);
      }
    }
    for (void* old : keep) std::free(old);
  }
  blocks_ = nullptr;
  at_ = end_ = nullptr;
}

// The smallest kept block of at least `size` bytes, taken out of the spares.
void* JsonArena::take_spare(std::size_t size) noexcept {
  SpareBlocks& spares = spare_blocks();
  const std::lock_guard guard(spares.lock);
  std::size_t best = SPARE_BLOCKS;
  for (std::size_t i = 0; i < SPARE_BLOCKS; ++i)
    if (spares.blocks[i] != nullptr && spares.sizes[i] >= size && (best == SPARE_BLOCKS || spares.sizes[i] < spares.sizes[best]))
      best = i;
  if (best == SPARE_BLOCKS) return nullptr;
  spares.sizes[best] = 0;
  return std::exchange(spares.blocks[best], nullptr);
}

void* JsonArena::allocate_slow(std::size_t n) {
  // A request larger than the next block gets a block of its own size, so a
  // huge array wastes nothing; the blocks grow so that their count stays
  // logarithmic in the tree's size.
  std::size_t size = std::max(n, next_block_);
  constexpr std::size_t HEADER = (sizeof(Block) + 7) & ~std::size_t{7};
  Block* b = nullptr;
  if (worth_keeping(size)) b = static_cast<Block*>(take_spare(size));
  if (b != nullptr) {
    size = b->size;
  } else {
    b = static_cast<Block*>(std::malloc(HEADER + size));
    if (b == nullptr) throw std::bad_alloc();
    b->size = size;
    // A fresh block for a large text's tree: in huge pages it costs a few
    // page faults instead of one per 4 KiB.
    if (size >= HUGE_BLOCK) advise_huge_pages(b, HEADER + size);
  }
  b->next = blocks_;
  blocks_ = b;
  char* const start = reinterpret_cast<char*>(b) + HEADER;
  at_ = start + n;
  end_ = start + size;
  if (next_block_ < (std::size_t{1} << 26)) next_block_ *= 2;
  return start;
}

// ---- comparing and copying -----------------------------------------------------

bool operator==(const JsonNode& a, const JsonNode& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonKind::null: return true;
    case JsonKind::boolean: return a.boolean() == b.boolean();
    case JsonKind::uint: return a.uint() == b.uint();
    case JsonKind::sint: return a.sint() == b.sint();
    case JsonKind::real: return a.real() == b.real();
    case JsonKind::string: return a.string() == b.string();
    case JsonKind::array: return std::ranges::equal(a.elements(), b.elements());
    case JsonKind::object:
      return std::ranges::equal(a.members(), b.members(), [](const JsonNodeMember& x, const JsonNodeMember& y) {
        return x.key == y.key && x.value == y.value;
      });
  }
  return false;
}

JsonValue JsonNode::to_value() const {
  switch (kind()) {
    case JsonKind::null: return JsonValue(nullptr);
    case JsonKind::boolean: return JsonValue(boolean());
    case JsonKind::uint: return JsonValue(uint());
    case JsonKind::sint: return JsonValue(sint());
    case JsonKind::real: return JsonValue(real());
    case JsonKind::string: return JsonValue(string());
    case JsonKind::array: {
      JsonArray a;
      a.reserve(size());
      for (const JsonNode& e : elements()) a.push_back(e.to_value());
      return JsonValue(std::move(a));
    }
    case JsonKind::object: {
      JsonObject o;
      o.reserve(size());
      for (const JsonNodeMember& m : members()) o.push_back(JsonMember{JsonString(m.key), m.value.to_value()});
      return JsonValue(std::move(o));
    }
  }
  return JsonValue();
}

// ---- reading -----------------------------------------------------------------

namespace {

// Values wait on one stack and keys on another until their container
// closes; the container then takes its entries from the tops in one copy
// into the arena. Strings are copied into the arena as they are read.
// Most keys and texts are a few bytes long: two copies of a word that
// overlap take any length up to twice the word, where a call to `memcpy`
// would cost more than the copy.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  const auto overlapping = [&]<class Word>(Word) {
    Word head, tail;
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
    std::memcpy(to, &head, sizeof(Word));
    std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
  };
  if (n >= 8) {
    if (n <= 16) return overlapping(std::uint64_t{});
    std::memcpy(to, from, n);
  } else if (n >= 4) {
    overlapping(std::uint32_t{});
  } else {
    // 1 to 3 bytes: the first, the middle and the last cover them.
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Entries waiting for their container: a stack of trivially copied values
// that hands out its top `n` in place.
template <class T>
class Pending {
  // Its storage moves with realloc and its entries leave with memcpy.
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit Pending(std::size_t capacity) { grow(capacity); }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() { std::free(first_); }

  void push(const T& v) {
    if (top_ == limit_) [[unlikely]]
      grow(2 * static_cast<std::size_t>(limit_ - first_));
    *top_++ = v;
  }
  T* top(std::size_t n) { return top_ - n; }
  void drop(std::size_t n) { top_ -= n; }
  const T& back() const { return top_[-1]; }

 private:
  [[gnu::noinline]] void grow(std::size_t capacity) {
    const auto size = static_cast<std::size_t>(top_ - first_);
    T* bigger = static_cast<T*>(std::realloc(static_cast<void*>(first_), capacity * sizeof(T)));
    if (bigger == nullptr) throw std::bad_alloc();
    first_ = bigger;
    top_ = bigger + size;
    limit_ = bigger + capacity;
  }

  T* first_ = nullptr;
  T* top_ = nullptr;
  T* limit_ = nullptr;
};

class NodeBuilder {
 public:
  NodeBuilder(JsonArena& arena, bool unique_keys, std::string_view text)
      : arena_(arena),
        text_(text.size() >= WIDE ? reinterpret_cast<std::uintptr_t>(text.data()) : UINTPTR_MAX),
        wide_span_(text.size() >= WIDE ? text.size() - WIDE : 0),
        unique_keys_(unique_keys) {}

  void null() { values_.push(JsonNode::null_value()); }
  void boolean(bool b) { values_.push(JsonNode::of_bool(b)); }
  void string(std::string_view s) { values_.push(JsonNode::of_string(copy(s), s.size())); }
  const char* number(const JsonNumber& n) {
    const JsonTreeNumber v = json_tree_number(n);
    switch (v.kind) {
      case JsonTreeNumber::Kind::uint: values_.push(JsonNode::of_uint(v.u)); return nullptr;
      case JsonTreeNumber::Kind::sint: values_.push(JsonNode::of_sint(v.i)); return nullptr;
      case JsonTreeNumber::Kind::real: values_.push(JsonNode::of_real(v.d)); return nullptr;
      case JsonTreeNumber::Kind::out_of_range: break;
    }
    return "number out of range";
  }
  void begin_array() {}
  void begin_object() {}
  void key(std::string_view k) { keys_.push(std::string_view(copy(k), k.size())); }
  void end_array(std::size_t n) {
    JsonNode* a = arena_.allocate_array<JsonNode>(n);
    if (n > 0) std::memcpy(static_cast<void*>(a), values_.top(n), n * sizeof(JsonNode));
    values_.drop(n);
    values_.push(JsonNode::of_array(a, n));
  }
  void end_object(std::size_t n) {
    JsonNode* value = values_.top(n);
    std::string_view* key = keys_.top(n);
    const std::size_t kept = unique_keys_ ? fold(key, value, n) : n;
    auto* m = arena_.allocate_array<JsonNodeMember>(kept);
    for (std::size_t i = 0; i < kept; ++i) new (m + i) JsonNodeMember{key[i], value[i]};
    values_.drop(n);
    keys_.drop(n);
    values_.push(JsonNode::of_object(m, kept));
  }

  JsonNode root() const { return values_.back(); }

 private:
  [[gnu::noinline]] static std::size_t fold(std::string_view* key, JsonNode* value, std::size_t n) {
    return json_detail::fold_repeated_keys(key, value, n, [](std::string_view k) { return k; });
  }

  // An empty text points at a byte of its own, never at null, so that the
  // views it gives can be handed to anything that copies bytes.
  //
  // A short text that stands in the read text with a word's room after its
  // start is copied as one 16-byte word, without a branch on its length:
  // the bytes past its end land in room of the block that the next
  // allocation takes.
  const char* copy(std::string_view s) {
    if (s.empty()) return "";
    if (s.size() <= WIDE && reinterpret_cast<std::uintptr_t>(s.data()) - text_ <= wide_span_)
      if (char* p = arena_.allocate_with_room(s.size(), WIDE)) {
        std::memcpy(p, s.data(), WIDE);
        return p;
      }
    char* p = static_cast<char*>(arena_.allocate(s.size()));
    copy_bytes(p, s.data(), s.size());
    return p;
  }

  static constexpr std::size_t WIDE = 16;
  JsonArena& arena_;
  // Where the read text starts, and the last offset in it with a word's
  // room after. A text shorter than a word starts, as far as this test
  // goes, at the last address, so that no string passes it.
  std::uintptr_t text_;
  std::size_t wide_span_;
  Pending<JsonNode> values_{64};
  Pending<std::string_view> keys_{32};
  bool unique_keys_;
};

}  // namespace

namespace {

Result<JsonTree> read_node_tree(std::string_view text, JsonReadOptions options, bool unique_keys) {
  ZIZ_TRY(json_refuse_bom(text));
  std::string storage;
  const std::string_view too_deep = json_too_deep_text(options.max_depth, storage);
  // A text's tree is about as large as the text; one block of that size
  // usually holds it all.
  JsonArena arena(text.size() + text.size() / 2);
  NodeBuilder builder(arena, unique_keys, text);
  ZIZ_TRY(read_json_text(text, JsonSyntax{options.max_depth, too_deep}, builder));
  return JsonTree(std::move(arena), builder.root());
}

}  // namespace

Result<JsonTree> parse_json_tree(std::string_view text, JsonReadOptions options) {
  return read_node_tree(text, options, false);
}

Result<JsonTree> parse_json_tree_unique_keys(std::string_view text, JsonReadOptions options) {
  return read_node_tree(text, options, true);
}

}  // namespace ziz
