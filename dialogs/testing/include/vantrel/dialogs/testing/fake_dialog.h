#pragma once
// Test doubles of the dialog layer: components and dialogs held in memory, and an environment
// whose file system, boxes and free space are tables the test fills.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/model_component.h"
#include "vantrel/dialogs/template_store.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::dialogs::testing {

// Declares the published properties a real control of the class has, with their defaults
// (an edit has Text and MaxLength, a memo ReadOnly and WordWrap, ...). Defined ones stay.
void DefineClassDefaults(ModelComponent& component);

// A control as a toolkit behaves: a program change of Text, Checked or Position notifies the
// attached handler just as a user change would, so the engine's own changes must be suppressed.
class FakeComponent : public ModelComponent {
 public:
  FakeComponent(std::string className, std::string name);
  explicit FakeComponent(const FormObject& object);

  bool SetProperty(std::string_view name, std::string_view text) override;
  // What the user does: the property changes and the event fires once.
  void UserSets(std::string_view name, std::string_view text, ComponentEvent event);

  bool LoadPictureFile(const std::string& path) override;
  bool LoadRichTextFile(const std::string& path) override;
  void FocusNextInTabOrder() override { ++focusMoves; }
  bool HasVerticalScrollBar() const override { return verticalScrollBar; }
  void SetDoubleBuffered(bool on) override { doubleBuffered = on; }

  std::string picture;        // last picture file loaded
  std::string richTextFile;   // last rich-text file loaded
  bool richTextLoads = true;  // whether LoadRichTextFile succeeds
  int focusMoves = 0;
  bool verticalScrollBar = false;
  std::optional<bool> doubleBuffered;
};

struct ComponentSpec {
  std::string className;
  std::string name;
  std::vector<std::pair<std::string, std::string>> properties;  // defined or overriding
};

class FakeDialog : public DialogForm {
 public:
  // Components in the order given; the form gets formProperties (Caption, ...).
  FakeDialog(std::string dialogKey, const std::vector<ComponentSpec>& components,
             const std::vector<std::pair<std::string, std::string>>& formProperties = {});
  // The definition's tree: the root is the form, every descendant a component (depth first).
  FakeDialog(std::string dialogKey, const FormObject& root);

  Component& Form() override { return *form_; }
  std::vector<Component*> Components() override;
  Component* AddComponent(std::string_view className, std::string_view name) override;
  // Appends a component made by the test (a control with behaviour of its own).
  template <class T>
  T& Add(std::unique_ptr<T> component) {
    T& added = *component;
    components_.push_back(std::move(component));
    return added;
  }

  FakeComponent& form() { return *form_; }
  // The component of that name (ignoring case); throws std::out_of_range when there is none.
  FakeComponent& operator[](std::string_view name);

 private:
  void AddTree(const FormObject& object);

  std::unique_ptr<FakeComponent> form_;
  std::vector<std::unique_ptr<FakeComponent>> components_;
};

// A DialogEnvironment over tables: folders and files that exist, file contents, free space, and
// the answers of the cancel question and the folder browser (each call counted).
class FakeEnvironment {
 public:
  FakeEnvironment();
  FakeEnvironment(const FakeEnvironment&) = delete;
  FakeEnvironment& operator=(const FakeEnvironment&) = delete;

  script::TVariableManager store;
  TemplateStore templates;
  DialogEnvironment environment;

  std::set<std::string> folders;                       // compared ignoring case and a trailing backslash
  std::map<std::string, std::string> files;            // path -> content, compared ignoring case
  std::optional<std::int64_t> freeBytes = 0;
  std::vector<std::string> freeSpaceAsked;
  bool cancelAnswer = false;
  int cancelQuestions = 0;
  std::string browseAnswer;
  int browses = 0;

  bool HasFolder(std::string_view path) const;
  bool HasFile(std::string_view path) const;
};

}  // namespace vantrel::dialogs::testing
