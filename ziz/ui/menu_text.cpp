// The menu XML reader's side of the shared rules: menu file text, include
// paths, path parts, built-in entities and trait element content. The menu
// XML reader brings its own definitions of these; when it lands, they replace
// this file and xml_strict.cpp.

#include <array>
#include <charconv>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/programs.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {
namespace {

struct MenuCode {
  std::string_view name;
  std::uint16_t code;
};
constexpr std::array<MenuCode, 40> MENU_CODES = {{
    {"MessageMenu", 1001},
    {"InventoryMenu", 1002},
    {"StatsMenu", 1003},
    {"HUDMainMenu", 1004},
    {"LoadingMenu", 1007},
    {"ContainerMenu", 1008},
    {"DialogMenu", 1009},
    {"SleepWaitMenu", 1012},
    {"StartMenu", 1013},
    {"LockPickMenu", 1014},
    {"QuantityMenu", 1016},
    {"AudioMenu", 1017},
    {"VideoMenu", 1018},
    {"GameplayMenu", 1020},
    {"MapMenu", 1023},
    {"BookMenu", 1026},
    {"LevelUpMenu", 1027},
    {"RepairMenu", 1035},
    {"RaceSexMenu", 1036},
    {"CreditsMenu", 1047},
    {"CharGenMenu", 1048},
    {"TextEditMenu", 1051},
    {"BarterMenu", 1053},
    {"SurgeryMenu", 1054},
    {"HackingMenu", 1055},
    {"VATSMenu", 1056},
    {"ComputersMenu", 1057},
    {"RepairServicesMenu", 1058},
    {"TutorialMenu", 1059},
    {"SPECIALBookMenu", 1060},
    {"ItemModMenu", 1061},
    {"LoveTesterMenu", 1074},
    {"CompanionWheelMenu", 1075},
    {"TraitSelectMenu", 1076},
    {"RecipeMenu", 1077},
    {"SlotMachineMenu", 1080},
    {"BlackJackMenu", 1081},
    {"RouletteMenu", 1082},
    {"CaravanMenu", 1083},
    {"TraitMenu", 1084},
}};

bool blank(const XmlNode& n) {
  const TextNode* t = n.text();
  return t && trim_white(t->text).empty();
}

}  // namespace

std::string decode_menu_text(std::span<const std::uint8_t> bytes) {
  std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  return is_valid_utf8(s) ? std::string(s) : decode_windows_1252(s);
}

std::string include_path(std::string_view src) {
  std::string full = "menus\\prefabs\\" + std::string(trim_white(src));
  std::replace(full.begin(), full.end(), '/', '\\');
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    std::string c = full.substr(start, end - start);
    if (c.empty() || c == ".") {
    } else if (c == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(c);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "\\") + p;
  return out;
}

std::vector<std::string_view> split_tile_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view p = trim_white(path.substr(start, end - start));
    if (!p.empty()) parts.push_back(p);
    start = end + 1;
  }
  return parts;
}

ChildIndex split_child_index(std::string_view part) {
  const std::size_t colon = part.rfind(':');
  if (colon == std::string_view::npos) return {part, std::nullopt};
  std::string_view num = trim_white(part.substr(colon + 1));
  if (!num.empty() && num.front() == '+') num.remove_prefix(1);
  if (num.empty() || num.find_first_not_of("0123456789") != std::string_view::npos) return {part, {}};
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  if (ec != std::errc{}) return {part, std::nullopt};
  return {part.substr(0, colon), v};
}

std::optional<double> is_builtin_entity(std::string_view name) {
  for (const MenuCode& m : MENU_CODES)
    if (iequals(m.name, name)) return m.code;
  if (name == "true" || name == "hudmain") return 1;
  if (name == "hudalt") return 2;
  if (name == "false" || name == "xbox" || name == "xenon" || name == "console") return 0;
  return std::nullopt;
}

std::optional<std::string> parse_entity_name(std::string_view text) {
  std::string_view t = trim_white(text);
  if (t.size() < 2 || t.front() != '&') return std::nullopt;
  t.remove_prefix(1);
  if (t.back() == ';') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
  return ascii_lowercase(t);
}

bool is_tile_type(std::string_view name) {
  for (std::string_view k : {"nif", "rect", "menu", "text", "image", "radial", "window", "hotrect"})
    if (iequals(k, name)) return true;
  return false;
}

TraitValue content_value(std::span<const XmlNode> nodes, UiHost& host) {
  std::vector<const XmlNode*> significant;
  for (const XmlNode& n : nodes)
    if (!blank(n)) significant.push_back(&n);
  if (significant.size() == 1 && significant[0]->entity() &&
      !significant[0]->entity()->name.starts_with("-")) {
    const std::string& name = significant[0]->entity()->name;
    if (auto v = host_value_unless_builtin(host, name)) {
      const std::string t(trim_white(*v));
      if (auto n = parse_number(t)) return *n;
      return t;
    }
    return Entity{ascii_lowercase(name)};
  }
  std::string all;
  for (const XmlNode& n : nodes) {
    if (const TextNode* t = n.text()) all += t->text;
    if (const EntityNode* e = n.entity()) {
      if (e->name.starts_with("-")) {
        all += host_value(host, e->name.substr(1)).value_or("");
      } else if (auto v = host_value_unless_builtin(host, e->name)) {
        all += *v;
      } else {
        all += "&" + e->name + ";";
      }
    }
  }
  const std::string t(trim_white(all));
  if (auto n = parse_number(t)) return *n;
  return t;
}

std::vector<TraitStep> compile_trait_program(std::span<const XmlNode> nodes, UiHost& host,
                                             std::vector<std::string>& diagnostics) {
  std::vector<TraitStep> steps;
  std::size_t first = 0;
  while (first < nodes.size() && !nodes[first].element()) ++first;
  auto lead = nodes.first(first);
  if (std::any_of(lead.begin(), lead.end(), [](const XmlNode& n) { return !blank(n); }))
    steps.push_back({content_value(lead, host), TraitOp::Copy});
  for (const XmlNode& n : nodes.subspan(first)) {
    const XmlElement* e = n.element();
    if (!e) continue;
    const std::uint8_t code = operator_code(e->name);
    if (code == NOT_AN_OPERATOR) {
      diagnostics.push_back("line " + std::to_string(e->line) + ": <" + e->name + "> is no operator; ignored");
      continue;
    }
    TraitStep step;
    step.op = static_cast<TraitOp>(code);
    auto src = std::find_if(e->attributes.begin(), e->attributes.end(),
                            [](const XmlAttribute& a) { return iequals(a.name, "src"); });
    if (src != e->attributes.end()) {
      SourceOperand so{parse_source(src->value), {}};
      for (const XmlAttribute& a : e->attributes)
        if (iequals(a.name, "trait")) {
          so.trait = a.value;
          break;
        }
      step.operand = so;
    } else if (std::any_of(e->children.begin(), e->children.end(),
                           [](const XmlNode& c) { return c.element() != nullptr; })) {
      step.operand = NestedOperand{compile_trait_program(e->children, host, diagnostics)};
    } else if (std::any_of(e->children.begin(), e->children.end(),
                           [](const XmlNode& c) { return !blank(c); })) {
      step.operand = content_value(e->children, host);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

bool nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b, bool ignore_blank) {
  std::size_t i = 0, j = 0;
  for (;;) {
    if (ignore_blank) {
      while (i < a.size() && blank(a[i])) ++i;
      while (j < b.size() && blank(b[j])) ++j;
    }
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    const XmlNode& x = a[i++];
    const XmlNode& y = b[j++];
    if (x.node.index() != y.node.index()) return false;
    if (const XmlElement* ex = x.element()) {
      const XmlElement* ey = y.element();
      if (ex->name != ey->name || ex->attributes != ey->attributes) return false;
      if (!nodes_equal(ex->children, ey->children, ignore_blank && is_tile_type(ex->name))) return false;
    } else if (x.text()) {
      if (x.text()->text != y.text()->text) return false;
    } else if (x.entity()->name != y.entity()->name) {
      return false;
    }
  }
}

}  // namespace ziz::ui
