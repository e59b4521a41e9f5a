#include "ziz/game/runs/navigation.hpp"

#include <utility>

namespace ziz::game {
namespace {

// A plain pointer, as for the thread hooks: no thread_local object with a
// destructor (mingw-w64 may run those on freed memory at thread exit).
thread_local NavigationProvider* installed_navigation = nullptr;

}  // namespace

NavigationProvider* navigation_provider() { return installed_navigation; }

ScopedNavigationProvider::ScopedNavigationProvider(NavigationProvider* provider)
    : outer_(std::exchange(installed_navigation, provider)) {}

ScopedNavigationProvider::~ScopedNavigationProvider() { installed_navigation = outer_; }

}  // namespace ziz::game
