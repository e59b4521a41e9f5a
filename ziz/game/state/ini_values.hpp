#pragma once
// The INI value cache of one file, as the game keeps it for the files
// scripts read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

// The INI value cache of one file: its settings by their text, "section:key"
// in lower case, each with its value without enclosing double quotes. A
// section's name is kept once, however many settings it has; the settings
// are still told apart by the whole text, so a key with ':' in one section
// and a section with ':' in its name may make the same setting.
class IniValues {
 public:
  IniValues();

  // The value of the setting whose text is the section, ':' and the key.
  const std::string* find(std::string_view section, std::string_view key) const;
  // Sets the setting whose text is the section, ':' and the key.
  void set(std::string_view section, std::string_view key, std::string value);
  std::size_t size() const { return settings_.size(); }
  bool empty() const { return settings_.empty(); }

  // A setting as its section's name, its key and its value.
  struct Entry {
    std::string_view section, key, value;
  };
  // Every setting, ordered by its text (bytes as unsigned).
  std::vector<Entry> sorted() const;

  // A section's name and the texts' hash state after it and ':'.
  struct Name {
    std::string text;
    std::uint64_t state = 0;
  };
  struct Key {
    std::shared_ptr<const Name> section;
    std::string key;
    std::uint64_t hash = 0;
  };
  // A setting's text as a section and a key, or whole in `section`.
  struct Query {
    std::string_view section, key;
    bool split = true;
    std::uint64_t hash = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Key& k) const noexcept;
    std::size_t operator()(const Query& q) const noexcept;
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(const Key& a, const Key& b) const noexcept;
    bool operator()(const Query& a, const Key& b) const noexcept;
    bool operator()(const Key& a, const Query& b) const noexcept { return (*this)(b, a); }
  };

 private:
  friend std::optional<IniValues> ini_values_within(std::string_view text, std::size_t entry_limit);
  std::shared_ptr<const Name> name_of(std::string_view section);
  void set(std::shared_ptr<const Name> section, std::string key, std::string value);
  std::uint64_t base_;  // of the texts' hashes, drawn with the table key
  HashMap<std::string_view, std::shared_ptr<const Name>> names_;
  std::unordered_map<Key, std::string, Hash, Equal> settings_;
};

}  // namespace ziz::game
