#include "ziz/script/ir/types.hpp"

#include <fmt/format.h>

namespace ziz::script {

namespace {

std::string form_label(std::string_view record_type, std::uint32_t form_id) {
  return fmt::format("{} 0x{:08X}", record_type, form_id);
}

constexpr std::array<std::string_view, 3> PACKAGE_EVENT_WORDS{"begin", "end", "change"};

struct OwnerLabel {
  std::string operator()(const UnitOwner::Script& o) const { return form_label("SCPT", o.form_id); }
  std::string operator()(const UnitOwner::QuestStage& o) const {
    return fmt::format("{} stage {} entry {}", form_label("QUST", o.quest), o.stage, o.entry);
  }
  std::string operator()(const UnitOwner::DialogueResult& o) const {
    return fmt::format("{} {}", form_label("INFO", o.form_id), o.end ? "end" : "begin");
  }
  std::string operator()(const UnitOwner::Package& o) const {
    return fmt::format("{} {}", form_label("PACK", o.form_id),
                       PACKAGE_EVENT_WORDS[static_cast<std::size_t>(o.event)]);
  }
  std::string operator()(const UnitOwner::TerminalItem& o) const {
    return fmt::format("{} item {}", form_label("TERM", o.form_id), o.item);
  }
  std::string operator()(const UnitOwner::PerkEntry& o) const {
    return fmt::format("{} entry {}", form_label("PERK", o.form_id), o.entry);
  }
  std::string operator()(const UnitOwner::Patrol& o) const {
    return form_label("REFR", o.form_id) + " patrol";
  }
  std::string operator()(const UnitOwner::Other& o) const {
    return fmt::format("{} unit {}", form_label(o.record_type, o.form_id), o.unit);
  }
};

}  // namespace

std::string unit_owner_label(const UnitOwner& owner) { return std::visit(OwnerLabel{}, owner.v); }

// The tree nodes' copies, moves, destructors and comparisons visit variants
// that hold the whole tree; compiled here once instead of in every file that
// keeps a node.
#define ZIZ_IR_NODE_MEMBERS(T)                                       \
  T::T(const T&) = default;                                          \
  T::T(T&&) noexcept = default;                                      \
  T& T::operator=(const T&) = default;                               \
  T& T::operator=(T&&) noexcept = default;                           \
  T::~T() = default;                                                 \
  bool operator==(const T& a, const T& b) { return a.v == b.v; }
ZIZ_IR_NODE_MEMBERS(Arg)
ZIZ_IR_NODE_MEMBERS(XExpr)
ZIZ_IR_NODE_MEMBERS(Token)
ZIZ_IR_NODE_MEMBERS(Stmt)
#undef ZIZ_IR_NODE_MEMBERS

}  // namespace ziz::script
