#pragma once
// The small rules that the tile tree and the UI commands share: menu file
// bytes as text, prefab include paths, tile path parts, built-in entities,
// click targets and tiles found by their "id".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The trait-content readers come along: the tile builder takes both from here.
#include "ziz/ui/node_ops.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::ui {

struct MenuCode {
  std::string_view name;
  std::uint16_t code;
};

inline constexpr std::array<MenuCode, 40> MENU_CODES = {{
    {"MessageMenu", 1001},        {"InventoryMenu", 1002},      {"StatsMenu", 1003},
    {"HUDMainMenu", 1004},        {"LoadingMenu", 1007},        {"ContainerMenu", 1008},
    {"DialogMenu", 1009},         {"SleepWaitMenu", 1012},      {"StartMenu", 1013},
    {"LockPickMenu", 1014},       {"QuantityMenu", 1016},       {"AudioMenu", 1017},
    {"VideoMenu", 1018},          {"GameplayMenu", 1020},       {"MapMenu", 1023},
    {"BookMenu", 1026},           {"LevelUpMenu", 1027},        {"RepairMenu", 1035},
    {"RaceSexMenu", 1036},        {"CreditsMenu", 1047},        {"CharGenMenu", 1048},
    {"TextEditMenu", 1051},       {"BarterMenu", 1053},         {"SurgeryMenu", 1054},
    {"HackingMenu", 1055},        {"VATSMenu", 1056},           {"ComputersMenu", 1057},
    {"RepairServicesMenu", 1058}, {"TutorialMenu", 1059},       {"SPECIALBookMenu", 1060},
    {"ItemModMenu", 1061},        {"LoveTesterMenu", 1074},     {"CompanionWheelMenu", 1075},
    {"TraitSelectMenu", 1076},    {"RecipeMenu", 1077},         {"SlotMachineMenu", 1080},
    {"BlackJackMenu", 1081},      {"RouletteMenu", 1082},       {"CaravanMenu", 1083},
    {"TraitMenu", 1084},
}};

// A leading UTF-8 byte-order mark is dropped; valid UTF-8 is kept as it is,
// anything else is read as windows-1252. Never fails.
std::string decode_menu_text(std::span<const std::uint8_t> bytes);
std::string decode_menu_text(std::string_view bytes);

// The file a prefab include's src names, below "menus\prefabs".
std::string include_path(std::string_view src);

// The parts of a tile path, views into the path, contiguous. Up to 16 parts
// need no allocation: paths are cut on every trait access.
class TilePathParts {
 public:
  static constexpr std::size_t INLINE = 16;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::string_view* data() const { return more_.empty() ? inline_.data() : more_.data(); }
  const std::string_view* begin() const { return data(); }
  const std::string_view* end() const { return data() + size_; }
  std::string_view operator[](std::size_t i) const { return data()[i]; }
  std::string_view front() const { return data()[0]; }
  std::string_view back() const { return data()[size_ - 1]; }
  void push_back(std::string_view part);

 private:
  std::array<std::string_view, INLINE> inline_{};
  std::vector<std::string_view> more_;  // all parts, once there are more than INLINE
  std::size_t size_ = 0;
};

TilePathParts split_tile_path(std::string_view path);

// A path part written as name:N picks the N-th child of that name.
struct ChildIndex {
  std::string_view name;
  std::optional<std::uint64_t> index;
};
ChildIndex split_child_index(std::string_view part);

// The number a built-in entity stands for: menu names (ASCII case ignored)
// give their menu codes; true, false, xbox, xenon, hudalt, hudmain and
// console are matched exactly, as callers pass lower-cased names.
std::optional<double> is_builtin_entity(std::string_view name);

// An entity reference written as text ("&name;" or "&name"), its name
// lower-cased.
std::optional<std::string> parse_entity_name(std::string_view text);

// The tile that receives a click on `tile`: the tile itself when its
// "target" trait is true, else the nearest hotrect ancestor whose is.
std::optional<TileId> nearest_target(const Ui& ui, TileId tile);

// The first tile below `start`, depth first in document order, whose "id"
// trait reads as `id`; `start` itself is never a match.
std::optional<TileId> find_tile_by_id(const Ui& ui, TileId start, double id);

// "MenuName#id", or a tile path.
std::optional<TileId> find_tile_by_reference(const Ui& ui, std::string_view text);

const Trait* trait_by_name(const Tile& tile, std::string_view name);

}  // namespace ziz::ui
