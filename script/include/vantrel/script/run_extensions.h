#pragma once
// Per-run state of a command family, kept by the run without the interpreter knowing its type
// (the open text file of the text-file commands, for example). One object of each type per run,
// created empty on first use and destroyed at the end of the run, in reverse order of creation,
// so its destructor is its clean-up.
//
//   struct OpenTextFile { ... };
//   auto& file = context.Extension<OpenTextFile>();

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace vantrel::script {

class RunExtensions {
 public:
  RunExtensions() = default;
  RunExtensions(const RunExtensions&) = delete;
  RunExtensions& operator=(const RunExtensions&) = delete;
  ~RunExtensions() { Clear(); }

  template <typename T>
  T& Get() {
    const std::type_index key(typeid(T));
    for (auto& slot : slots_) {
      if (slot.first == key) return static_cast<Holder<T>&>(*slot.second).value;
    }
    auto holder = std::make_unique<Holder<T>>();
    T& value = holder->value;
    slots_.emplace_back(key, std::move(holder));
    return value;
  }

  // Destroys every extension, newest first.
  void Clear() noexcept {
    while (!slots_.empty()) slots_.pop_back();
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <typename T>
  struct Holder final : Base {
    T value{};
  };
  std::vector<std::pair<std::type_index, std::unique_ptr<Base>>> slots_;
};

}  // namespace vantrel::script
