#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "nested_apply.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::native {

namespace {

using script::IEquals;

constexpr std::string_view kWriteRegistry = "Write Registry";
constexpr std::uint64_t kWriteRegistryWeight = 512;

enum class ValueKind { kString, kExpandString, kInteger, kBinary, kAppend, kPrepend };

std::optional<ValueKind> KindFromType(std::string_view type) {
  if (IEquals(type, "STRING")) return ValueKind::kString;
  if (IEquals(type, "EXPANDSTRING")) return ValueKind::kExpandString;
  if (IEquals(type, "INTEGER")) return ValueKind::kInteger;
  if (IEquals(type, "BINARY")) return ValueKind::kBinary;
  if (IEquals(type, "APPEND")) return ValueKind::kAppend;
  if (IEquals(type, "PREPEND")) return ValueKind::kPrepend;
  return std::nullopt;
}

// Root codes of the value list; "4" (per machine or per user) was resolved at recording, and
// reads here as HKEY_CURRENT_CONFIG only for the nested writes that name that root.
RegistryRoot RootFromCode(std::string_view code) {
  if (code == "0") return RegistryRoot::kClassesRoot;
  if (code == "1") return RegistryRoot::kCurrentUser;
  if (code == "2") return RegistryRoot::kLocalMachine;
  if (code == "3") return RegistryRoot::kUsers;
  if (code == "4") return RegistryRoot::kCurrentConfig;
  throw std::invalid_argument("Write Registry: root code \"" + std::string(code) + "\" is not 0 to 4");
}

std::string RootCode(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return "0";
    case RegistryRoot::kCurrentUser: return "1";
    case RegistryRoot::kLocalMachine: return "2";
    case RegistryRoot::kUsers: return "3";
    case RegistryRoot::kCurrentConfig: return "4";
  }
  return "2";
}

bool EndsWithBackslash(std::string_view text) { return !text.empty() && text.back() == '\\'; }

// Progress text: each part followed by a backslash unless it is empty or already ends in one.
std::string ProgressText(RegistryRoot root, std::string_view key, std::string_view name, std::string_view data) {
  std::string text = RootName(root) + "\\";
  for (std::string_view part : {key, name}) {
    text += part;
    if (!part.empty() && !EndsWithBackslash(part)) text += '\\';
  }
  text += data;
  return text;
}

// Log text: root and key with a trailing backslash, the value name without one, then the data.
std::string LogText(RegistryRoot root, std::string_view key, std::string_view name, std::string_view data) {
  std::string text = RootName(root) + "\\" + std::string(key);
  if (!EndsWithBackslash(key)) text += '\\';
  while (EndsWithBackslash(name)) name.remove_suffix(1);
  text += name;
  text += data;
  return text;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last || first == last) return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal digit pairs; the conversion stops at the first pair that is not one.
std::string HexToBytes(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The items of a stored multi-string without its terminators: "a" NUL NUL reads as "a", and so
// does a value someone stored with a single terminator.
std::string MultiStringItems(std::string bytes) {
  for (int i = 0; i < 2 && !bytes.empty() && bytes.back() == '\0'; ++i) bytes.pop_back();
  return bytes;
}

RegistryData BuildData(Machine& machine, ValueKind kind, RegistryRoot root, std::string_view key,
                       std::string_view name, std::string_view data) {
  switch (kind) {
    case ValueKind::kString: return {regtype::kString, std::string(data) + '\0'};
    case ValueKind::kExpandString: return {regtype::kExpandString, std::string(data) + '\0'};
    case ValueKind::kBinary: return {regtype::kBinary, HexToBytes(data)};
    case ValueKind::kInteger: break;  // the caller checked the number
    case ValueKind::kAppend:
    case ValueKind::kPrepend: {
      std::string joined(data);
      const auto old = machine.ReadValue(root, key, name);
      if (old && old->type == regtype::kMultiString) {
        // An empty list joins as no list at all: it must not gain an empty first or last item.
        const std::string items = MultiStringItems(old->bytes);
        if (!items.empty()) {
          joined = kind == ValueKind::kAppend ? items + '\0' + std::string(data) : std::string(data) + '\0' + items;
        }
      }
      return {regtype::kMultiString, joined + '\0' + '\0'};
    }
  }
  const std::int32_t number = *ParseInteger(data);
  const auto bits = static_cast<std::uint32_t>(number);
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return {regtype::kDword, bytes};
}

bool NestedWrite(ApplyContext& context, RegistryRoot root, std::string_view key, std::string_view name,
                 std::string data, std::string_view type, bool noUndo) {
  NestedApplyScope scope(context, std::string(kWriteRegistry),
                         {noUndo ? "TRUE" : "FALSE", RootCode(root), std::string(key), std::string(name),
                          std::move(data), std::string(type)});
  return ApplyRecord(context, true);
}

}  // namespace

bool ApplyWriteRegistry(ApplyContext& context) {
  const bool noUndo = script::IsTrue(RecordValue(context, 0));
  const RegistryRoot root = RootFromCode(RecordValue(context, 1));
  const std::string key = RecordValue(context, 2);
  const std::string name = RecordValue(context, 3);
  const std::string data = RecordValue(context, 4);
  const std::string progressText = ProgressText(root, key, name, data);
  if (!context.ReportProgress(progressText, kWriteRegistryWeight)) return false;

  // A type the engine does not know writes nothing; it also leaves no undo record, which would
  // otherwise delete on uninstall a value this record never touched.
  const auto kind = KindFromType(RecordValue(context, 5));
  if (!kind) return true;

  if (!noUndo) context.AddUndoRecord(kWriteRegistry, {RootHandleText(root), key, name});
  const StepResult step = context.WithRetry(
      [&]() -> ErrorCode {
        if (*kind == ValueKind::kInteger && !ParseInteger(data)) return kErrorInvalidNumber;
        return context.machine.WriteValue(root, key, name, BuildData(context.machine, *kind, root, key, name, data));
      },
      progressText);
  if (step.aborted) return false;
  if (!step.ok) {
    if (!noUndo) context.DropLastUndoRecord();
    return true;
  }
  context.Log("        < " + LogText(root, key, name, data) + " >");
  return true;
}

bool WriteRegistryString(ApplyContext& context, RegistryRoot root, std::string_view key, std::string_view name,
                         std::string_view data, bool noUndo) {
  return NestedWrite(context, root, key, name, std::string(data), "STRING", noUndo);
}

bool WriteRegistryInteger(ApplyContext& context, RegistryRoot root, std::string_view key, std::string_view name,
                          std::int64_t data, bool noUndo) {
  return NestedWrite(context, root, key, name, std::to_string(data), "INTEGER", noUndo);
}

}  // namespace vantrel::native
