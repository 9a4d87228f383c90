// The component state file loader over any text. The first byte chooses merge (odd) or not; the
// rest is the file. Loading never throws, the loaded list serves the tree, the check list and the
// selected total, and without merge what was loaded composes to a file that loads back to the same
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vantrel/msi/component_state_file.h"
#include "vantrel/msi/testing/model_component_views.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/testing/fake_run_host.h"

using namespace vantrel;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Run {
  Run() : run(script, store, host, {}) {}
  script::CompiledScript script;
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::ScriptRun run;
  msi::ComponentList components;
};

// Loads the text into a fresh run (with two defined components when merging) and composes it again.
std::string LoadAndCompose(std::string_view text, bool merge) {
  Run r;
  if (merge) {
    r.components.Define("A", true, "");
    r.components.Define("A\\B", false, "");
  }
  std::string cacheLine;
  try {
    cacheLine = msi::LoadStateFile(text, merge, r.components, r.run);
  } catch (...) {
    std::abort();
  }
  // The controls work on a copy, so the file composed below is what was loaded.
  msi::ComponentList shown = r.components;
  msi::testing::ModelTree tree;
  shown.FillTree(tree);
  for (const msi::TreeNode node : tree.AllNodes()) shown.SetNodeSelection(tree, node, true, true);
  msi::testing::ModelCheckList list;
  shown.FillCheckList(list);
  shown.ApplyCheckList(list);
  (void)shown.SelectedTotal();
  return msi::ComposeStateFile(r.components, r.run, cacheLine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool merge = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string composed = LoadAndCompose(text, merge);
  if (!merge) {
    Check(LoadAndCompose(composed, false) == composed);
  }
  return 0;
}
