#pragma once
// One lambda per alternative of a variant, for `std::visit`:
//   std::visit(Overloaded{[](const Stmt::Set& s) { ... }, [](const Stmt::Raw& r) { ... }}, stmt.v);
// With no catch-all lambda among them, an alternative added to the variant
// fails to compile at every visit until each says what it does with it.

namespace ziz {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace ziz
