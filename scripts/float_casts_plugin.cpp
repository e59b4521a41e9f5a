// A clang plugin for scripts/float_casts.py: prints each conversion of a
// floating value to an integer in the tree's own files, written or implicit
// (the cast kind FloatingToIntegral), and each call of the C library's
// lround and lrint families, whose result past the range is unspecified.
// One line for each, on standard output:
//
//   float-cast<TAB>file<TAB>line<TAB>column<TAB>kind<TAB>function
//
// Arguments (-Xclang -plugin-arg-float-casts -Xclang NAME=VALUE): "root=" the
// checkout's folder, with a trailing "/"; only files below it count.
// Templates count in each of their instantiations (a conversion may exist
// only there); declarations of files outside the root are not walked.

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendPluginRegistry.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/raw_ostream.h"

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace clang;

const llvm::StringSet<> ROUNDING_CALLS = {
    "lround", "lroundf", "lroundl", "llround", "llroundf", "llroundl",
    "lrint",  "lrintf",  "lrintl",  "llrint",  "llrintf",  "llrintl",
};

class Visitor : public RecursiveASTVisitor<Visitor> {
 public:
  Visitor(ASTContext& context, std::string root) : sm_(context.getSourceManager()), root_(std::move(root)) {}

  bool shouldVisitTemplateInstantiations() const { return true; }
  bool shouldVisitImplicitCode() const { return true; }

  bool TraverseDecl(Decl* d) {
    if (d == nullptr) return true;
    if (!isa<TranslationUnitDecl>(d) && !isa<NamespaceDecl>(d) && !isa<LinkageSpecDecl>(d) && !ours(d->getLocation())) {
      return true;
    }
    Decl* saved = current_;
    // A conversion is named by its function, or by the variable or field it
    // initialises outside any function.
    if (isa<FunctionDecl>(d) || ((isa<VarDecl>(d) || isa<FieldDecl>(d)) && !isa_and_nonnull<FunctionDecl>(current_)))
      current_ = d;
    bool go_on = RecursiveASTVisitor::TraverseDecl(d);
    current_ = saved;
    return go_on;
  }

  bool VisitCastExpr(CastExpr* e) {
    if (e->getCastKind() == CK_FloatingToIntegral) report(e->getExprLoc(), isa<ImplicitCastExpr>(e) && !cast<ImplicitCastExpr>(e)->isPartOfExplicitCast() ? "implicit" : "explicit");
    return true;
  }

  bool VisitCallExpr(CallExpr* e) {
    const FunctionDecl* callee = e->getDirectCallee();
    if (callee != nullptr && callee->getIdentifier() != nullptr && ROUNDING_CALLS.contains(callee->getName())) {
      report(e->getExprLoc(), callee->getName().str());
    }
    return true;
  }

  void print() const {
    for (const auto& [file, line, column, kind, function] : found_) {
      llvm::outs() << "float-cast\t" << file << '\t' << line << '\t' << column << '\t' << kind << '\t' << function << '\n';
    }
  }

 private:
  // The file a location lies in, a macro's at the place of its use.
  std::string file_of(SourceLocation loc) const {
    if (loc.isInvalid()) return {};
    return sm_.getFilename(sm_.getExpansionLoc(loc)).str();
  }

  bool ours(SourceLocation loc) const {
    std::string file = file_of(loc);
    return file.size() > root_.size() && file.compare(0, root_.size(), root_) == 0;
  }

  void report(SourceLocation loc, std::string kind) {
    if (!ours(loc)) return;
    SourceLocation at = sm_.getExpansionLoc(loc);
    std::string function;
    if (const auto* named = dyn_cast_or_null<NamedDecl>(current_)) function = named->getQualifiedNameAsString();
    found_.insert({file_of(loc).substr(root_.size()), sm_.getExpansionLineNumber(at), sm_.getExpansionColumnNumber(at),
                   std::move(kind), std::move(function)});
  }

  const SourceManager& sm_;
  std::string root_;
  Decl* current_ = nullptr;
  std::set<std::tuple<std::string, unsigned, unsigned, std::string, std::string>> found_;
};

class Consumer : public ASTConsumer {
 public:
  explicit Consumer(std::string root) : root_(std::move(root)) {}
  void HandleTranslationUnit(ASTContext& context) override {
    Visitor visitor(context, root_);
    visitor.TraverseDecl(context.getTranslationUnitDecl());
    visitor.print();
  }

 private:
  std::string root_;
};

class Action : public PluginASTAction {
 protected:
  std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance&, llvm::StringRef) override {
    return std::make_unique<Consumer>(root_);
  }
  bool ParseArgs(const CompilerInstance& ci, const std::vector<std::string>& args) override {
    for (const std::string& arg : args) {
      if (arg.rfind("root=", 0) == 0) root_ = arg.substr(5);
    }
    if (root_.empty()) {
      DiagnosticsEngine& d = ci.getDiagnostics();
      d.Report(d.getCustomDiagID(DiagnosticsEngine::Error, "float-casts: no root= argument"));
      return false;
    }
    return true;
  }
  ActionType getActionType() override { return AddAfterMainAction; }

 private:
  std::string root_;
};

}  // namespace

static FrontendPluginRegistry::Add<Action> registration("float-casts", "lists conversions of floating values to integers");
