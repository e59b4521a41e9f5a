#pragma once
// Sorting a menu list box: its entries ordered by keys read from their
// traits, then laid out one after another through a position trait.

#include <string>
#include <string_view>
#include <vector>

#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct SortKey {
  std::string path;
  bool descending = false;
  bool numeric = false;
  bool normalized = false;
  friend bool operator==(const SortKey&, const SortKey&) = default;
};

struct SortSpec {
  std::vector<SortKey> keys;
  std::string position = "_y";
  std::string size = "height";
};

// "keys$position$size"; keys ',' separated, each after flags '-', '#', '@'.
SortSpec parse_sort_spec(std::string_view spec);
// Count and "+" suffixes cut: "Stimpak (3)" -> "Stimpak", "Ammo (12) +" -> "Ammo".
std::string normalize_item_text(std::string_view text);
bool sort_list_box(ui::Ui& ui, std::string_view list_path, std::string_view spec);

}  // namespace ziz::game
