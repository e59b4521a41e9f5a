#pragma once
// The targets scripts set for one quest objective, in their order, beside a
// count of each target: a script that builds a long list one target at a
// time finds whether a target is there without a scan.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

class ObjectiveTargetList {
 public:
  ObjectiveTargetList() = default;
  explicit ObjectiveTargetList(std::vector<FormId> targets) : targets_(std::move(targets)) {
    for (const FormId t : targets_) ++counts_[t];
  }
  ObjectiveTargetList(std::initializer_list<FormId> targets) : ObjectiveTargetList(std::vector<FormId>(targets)) {}

  const std::vector<FormId>& targets() const { return targets_; }
  bool holds(FormId target) const { return counts_.contains(target); }
  // Appends the target unless the list holds it.
  void add(FormId target) {
    if (counts_.try_emplace(target, 1).second) targets_.push_back(target);
  }
  // Takes every occurrence of the target out.
  void remove(FormId target) {
    if (counts_.erase(target) != 0) std::erase(targets_, target);
  }
  // Replaces the target at a position below the length.
  void replace(std::size_t position, FormId target) {
    FormId& at = targets_[position];
    if (auto it = counts_.find(at); it != counts_.end() && --it->second == 0) counts_.erase(it);
    at = target;
    ++counts_[target];
  }

  friend bool operator==(const ObjectiveTargetList& a, const ObjectiveTargetList& b) {
    return a.targets_ == b.targets_;
  }

 private:
  std::vector<FormId> targets_;
  HashMap<FormId, std::uint32_t> counts_;
};

}  // namespace ziz::game
