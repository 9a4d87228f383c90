#pragma once
// The engine message table: the 126 texts the engine shows by itself (launcher errors, retry and
// overwrite prompts, installer message captions), with built-in English defaults, and the message
// file format that replaces them with a translation ("lang.loc" appended to oru.lib, and
// "shared.translations.<language>" in the support folder).
//
// Message file: 8-bit text, CR LF lines. One record, then any number of blocks of a language-name
// line followed by one record. A record is exactly 126 lines, line k holding slot k.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::launcher {

inline constexpr std::size_t kMessageSlotCount = 126;

// Slots the launcher and the engine refer to by name; the rest are reached by number.
enum MessageSlot : std::size_t {
  kMsgSetupResourceNotFound = 1,
  kMsgSetupResourceDecompressionFailure = 2,
  kMsgGeneralSetupFailure = 18,
  kMsgRuntimeErrorInSetupScript = 19,
  kMsgWizardCaption = 22,
  kMsgPreparingWizard = 23,
  kMsgConfirmCancel = 39,
  kMsgSetupCancelled = 115,
};

// Slots 90 to 110 exist only in the file format: their lines are read and dropped.
constexpr bool IsStoredMessageSlot(std::size_t slot) noexcept { return slot < kMessageSlotCount && (slot < 90 || slot > 110); }

// The built-in English text of a slot ("" for slot 53, the unstored slots and numbers past the table).
std::string_view DefaultMessage(std::size_t slot) noexcept;

class MessageTable {
 public:
  MessageTable();  // the built-in defaults

  // Current text of a slot; "" for a slot that is not stored.
  const std::string& Text(std::size_t slot) const noexcept;

  // Replaces the texts from a message file. The first record is read; then the blocks, until one
  // whose language name equals userLanguageName (ignoring case) has been read. When no block
  // matches, the first record stays: a user whose language the file lacks gets the file's main
  // language rather than whichever happened to come last. A record cut short by the end of the
  // file leaves its remaining slots empty.
  void Load(std::string_view fileContents, std::string_view userLanguageName);

 private:
  std::array<std::string, kMessageSlotCount> slots_;
};

// The process-wide table. Worker threads read it while the main thread may reload it, so reads
// return copies under a lock.
std::string Message(std::size_t slot);
void LoadProcessMessages(std::string_view fileContents, std::string_view userLanguageName);
// Back to the built-in defaults (tests, and a run that starts over in the same process).
void ResetProcessMessages();

}  // namespace vantrel::launcher
