/*
 * Keeps the process-wide table of user-facing texts, one per numbered slot, starting from built-in
 * defaults. A message file is plain lines. It begins with a record of one line per slot, then any
 * number of named records, each a language-name line followed by another full record. Load keeps
 * the named record matching the user's language, or else the first record. Message and
 * LoadProcessMessages share one lock, and a new table is parsed before the lock is taken, so
 * readers wait only for the swap.
 */
#include "vantrel/launcher/message_table.h"

#include <mutex>

#include "vantrel/script/ascii.h"

namespace vantrel::launcher {

namespace {

// These defaults fill a fresh MessageTable and come back on ResetProcessMessages. The numbers in
// the comments are the slot indexes that Message takes.
constexpr std::array<std::string_view, kMessageSlotCount> kDefaults{{
    /*   0 */ "Please install the common controls update from Microsoft before attempting to install this product.",
    /*   1 */ "Setup resource not found",
    /*   2 */ "Setup resource decompression failure",
    /*   3 */ "Setup database not found",
    /*   4 */ "Runtime error in install: ",
    /*   5 */ "bytes",
    /*   6 */ "KB",
    /*   7 */ "MB",
    /*   8 */ "Attempting to get value of undefined variable ",
    /*   9 */ "Attempting to set value of undefined variable ",
    /*  10 */ "Copying: ",
    /*  11 */ "Unable to copy installation data to local folders",
    /*  12 */ "Downloading Web Media: ",
    /*  13 */ "Unable to download installation data from the web",
    /*  14 */ "Extracting Web Media: ",
    /*  15 */ "Unable to extract installation data downloaded from the web",
    /*  16 */ "Please locate your original setup sources to continue operation",
    /*  17 */ "Original setup sources required to complete operation, sources not found",
    /*  18 */ "General setup failure",
    /*  19 */ "Runtime error in setup script:",
    /*  20 */ "% complete",
    /*  21 */ "bytes received",
    /*  22 */ "Vantrel Wizard",
    /*  23 */ "Vantrel is preparing the Vantrel Wizard which will install this application. Please wait.",
    /*  24 */ "Retry Download?",
    /*  25 */ "Downloading of installation data from the web has failed. Would you like to try again?",
    /*  26 */ " Proxy Information (optional) ",
    /*  27 */ "Proxy &Server:",
    /*  28 */ "Proxy &Port:",
    /*  29 */ "If you choose No, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.",
    /*  30 */ "&Yes",
    /*  31 */ "&No",
    /*  32 */ "Retry Extraction?",
    /*  33 */ "Extraction of installation data downloaded from the web has failed. What would you like to do?",
    /*  34 */ "&Download a fresh copy of the installation data.",
    /*  35 */ "Try to &extract the existing download data again.",
    /*  36 */ "If you choose Cancel, setup will exit. Your existing download data will be preserved.",
    /*  37 */ "&OK",
    /*  38 */ "&Cancel",
    /*  39 */ "Are you sure you want to cancel?",
    /*  40 */ "Proxy &User:",
    /*  41 */ "Proxy Pass&word:",
    /*  42 */ "Fatal Error",
    /*  43 */ "Error",
    /*  44 */ "Warning",
    /*  45 */ "Message",
    /*  46 */ "Files in Use",
    /*  47 */ "Out of Disk Space",
    /*  48 */ "Downloading of installation data from the web has failed. Please make sure you are connected to the Internet.",
    /*  49 */ "Would you like to:",
    /*  50 */ "Try to &resume the broken download?",
    /*  51 */ "Download a &new copy of the data instead?",
    /*  52 */ "If you choose Cancel, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.",
    /*  53 */ "",
    /*  54 */ "Locating resource",
    /*  55 */ "Connecting to",
    /*  56 */ "Redirecting to",
    /*  57 */ "Beginning data transfer",
    /*  58 */ "Transferring data",
    /*  59 */ "Finishing data transfer",
    /*  60 */ "Beginning component download",
    /*  61 */ "Installing components",
    /*  62 */ "Finishing component download",
    /*  63 */ "Resuming broken download",
    /*  64 */ "Requesting data",
    /*  65 */ "CLASSID available",
    /*  66 */ "Download data recognized",
    /*  67 */ "Saving download information",
    /*  68 */ "Beginning synchronous operation",
    /*  69 */ "Finishing synchronous operation",
    /*  70 */ "Beginning data upload",
    /*  71 */ "Uploading data",
    /*  72 */ "Finishing data upload",
    /*  73 */ "Protocol CLASSID",
    /*  74 */ "Encoding",
    /*  75 */ "Download data recognized and verified",
    /*  76 */ "Class install location",
    /*  77 */ "Decoding",
    /*  78 */ "Loading data handler",
    /*  79 */ "Content disposition attach",
    /*  80 */ "Download data filtered",
    /*  81 */ "CLSID can instantiate",
    /*  82 */ "COM services unavailable",
    /*  83 */ "Direct bind",
    /*  84 */ "Unrecognized download data",
    /*  85 */ "Detecting proxy information",
    /*  86 */ "Accept ranges",
    /*  87 */ "A previously executed setup still has pending operations on the system. Please restart your computer before attempting to install this product.",
    /*  88 */ "Select Setup Language",
    /*  89 */ "Please select the language to use during the installation:",
    /*  90 */ "",  // not stored
    /*  91 */ "",  // not stored
    /*  92 */ "",  // not stored
    /*  93 */ "",  // not stored
    /*  94 */ "",  // not stored
    /*  95 */ "",  // not stored
    /*  96 */ "",  // not stored
    /*  97 */ "",  // not stored
    /*  98 */ "",  // not stored
    /*  99 */ "",  // not stored
    /* 100 */ "",  // not stored
    /* 101 */ "",  // not stored
    /* 102 */ "",  // not stored
    /* 103 */ "",  // not stored
    /* 104 */ "",  // not stored
    /* 105 */ "",  // not stored
    /* 106 */ "",  // not stored
    /* 107 */ "",  // not stored
    /* 108 */ "",  // not stored
    /* 109 */ "",  // not stored
    /* 110 */ "",  // not stored
    /* 111 */ "Unable to play Flash movie",
    /* 112 */ "Will be &installed on local hard drive",
    /* 113 */ "&Entire feature will be installed on local hard drive",
    /* 114 */ "Entire feature will be &unavailable",
    /* 115 */ "Setup cancelled",
    /* 116 */ "Would you like to try again?",
    /* 117 */ "Unable to create shortcut",
    /* 118 */ "Old file date: ",
    /* 119 */ "Old file version: ",
    /* 120 */ "New file date: ",
    /* 121 */ "New file version: ",
    /* 122 */ "Overwrite",
    /* 123 */ "Would you like to overwrite this file?",
    /* 124 */ "<unknown date>",
    /* 125 */ "<no version information>",
}};

// Line by line over 8-bit text with CR LF (a bare LF is accepted too). Past the end every line
// reads empty, as a record cut short must read.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool AtEnd() const noexcept { return pos_ >= text_.size(); }
  std::string_view Next() noexcept {
    if (AtEnd()) return {};
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    // pos_ moves past the newline. After a last line without one it lands one past the end, which
    // AtEnd also treats as the end.
    pos_ = end + 1;
    // The CR of a CR LF pair is dropped, so both line endings give the same text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::array<std::string, kMessageSlotCount> ReadRecord(LineReader& reader) {
  std::array<std::string, kMessageSlotCount> record;
  for (std::size_t slot = 0; slot < kMessageSlotCount; ++slot) {
    std::string_view line = reader.Next();
    // Every slot consumes a line even when it is not stored, keeping the lines aligned with slot
    // numbers. Slots that are not stored end up empty instead of keeping their defaults.
    if (IsStoredMessageSlot(slot)) record[slot] = line;
  }
  return record;
}

std::mutex gProcessTableLock;
// A function-local static exists on first use, whatever order other statics start in.
// gProcessTableLock guards every access to it.
MessageTable& ProcessTable() {
  static MessageTable table;
  return table;
}

}  // namespace

// An out-of-range slot gives an empty view rather than failing.
std::string_view DefaultMessage(std::size_t slot) noexcept { return slot < kMessageSlotCount ? kDefaults[slot] : std::string_view(); }

MessageTable::MessageTable() {
  for (std::size_t slot = 0; slot < kMessageSlotCount; ++slot) slots_[slot] = kDefaults[slot];
}

const std::string& MessageTable::Text(std::size_t slot) const noexcept {
  static const std::string kEmpty;
  // The static empty string lets a reference be returned even for a bad slot.
  return slot < kMessageSlotCount ? slots_[slot] : kEmpty;
}

void MessageTable::Load(std::string_view fileContents, std::string_view userLanguageName) {
  LineReader reader(fileContents);
  // The first record stays as the fallback. For a file with a base record, then "German" with a
  // record, then "French" with a record, a French user gets the third record and anyone else the
  // first.
  slots_ = ReadRecord(reader);
  while (!reader.AtEnd()) {
    const std::string_view name = reader.Next();
    auto record = ReadRecord(reader);
    // Matching ignores case; the first matching name wins and later records are never read.
    if (script::IEquals(name, userLanguageName)) {
      slots_ = std::move(record);
      return;
    }
  }
}

std::string Message(std::size_t slot) {
  std::lock_guard lock(gProcessTableLock);
  // Returns a copy, so the text stays valid after the lock is released and the table is replaced.
  return ProcessTable().Text(slot);
}

void LoadProcessMessages(std::string_view fileContents, std::string_view userLanguageName) {
  MessageTable loaded;
  // Parsing happens outside the lock; if it throws, the old table stays in place.
  loaded.Load(fileContents, userLanguageName);
  std::lock_guard lock(gProcessTableLock);
  ProcessTable() = std::move(loaded);
}

void ResetProcessMessages() {
  std::lock_guard lock(gProcessTableLock);
  // Brings back the built-in defaults, dropping any loaded language.
  ProcessTable() = MessageTable();
}

}  // namespace vantrel::launcher
