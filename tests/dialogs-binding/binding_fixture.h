/*
 * Gives each test one fake dialog and one fake environment. Dialog builds the dialog and replaces
 * any earlier one. Bind and Unbind run the real binding against that pair. Text, Set and Var read
 * component properties and read or write store variables. Dialog must run before Bind, Unbind,
 * Text or operator[], because each of them dereferences dialog_.
 */
#pragma once
// A dialog and its environment for one test; bind, unbind and read back in a line each.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/testing/fake_dialog.h"

namespace vantrel::dialogs {

using testing::ComponentSpec;
using testing::FakeComponent;
using testing::FakeDialog;
using testing::FakeEnvironment;

using Properties = std::vector<std::pair<std::string, std::string>>;

class BindingTest : public ::testing::Test {
 protected:
  FakeDialog& Dialog(std::vector<ComponentSpec> components, const Properties& formProperties = {}) {
    dialog_ = std::make_unique<FakeDialog>("page.dfm", components, formProperties);
    return *dialog_;
  }
  void Bind() { BindDialog(*dialog_, fake_.environment); }
  void Unbind() { UnbindDialog(*dialog_, fake_.environment); }
  FakeComponent& operator[](std::string_view name) { return (*dialog_)[name]; }
  std::string Text(std::string_view component, std::string_view property) {
    return (*dialog_)[component].Property(property).value_or("<none>");
  }
  void Set(std::string_view name, std::string_view value) { fake_.store.Set(name, value); }
  std::string Var(std::string_view name) { return fake_.store.TryGet(name).value_or("<undefined>"); }

  FakeEnvironment fake_;
  std::unique_ptr<FakeDialog> dialog_;
};

}  // namespace vantrel::dialogs
