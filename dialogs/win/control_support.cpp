/*
 * Helpers the Windows controls share: splitting list text into lines, reading window text and
 * binary definition properties, owning a window subclass, listing a folder's subfolders and masked
 * files, and handling paths, drive letters and the working folder. The functions stand alone; only
 * WindowSubclass keeps state between calls.
 */
#include "control_support.h"

#include <algorithm>

#include "vantrel/dialogs/property_values.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each CR, LF or CR LF ends a line: "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", ""
    // and "b". Empty text gives no lines.
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // The LF of a CR LF pair is skipped so the pair ends only one line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}


std::string WindowText(HWND window) {
  // A zero length, for an empty text or a failed call, returns an empty string.
  const int length = ::GetWindowTextLengthA(window);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = ::GetWindowTextA(window, text.data(), length + 1);
  // The copied count can be below the reported length, so the string is cut to what was copied.
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

const std::vector<std::uint8_t>* BinaryProperty(const FormObject& object, std::string_view name) {
  // The first name match, ignoring case, decides: if its value is not binary the result is
  // nullptr. The pointer refers into object and lives as long as it does.
  for (const FormProperty& property : object.properties) {
    if (script::IEquals(property.name, name)) {
      return property.value.kind == FormValue::Kind::kBinary ? &property.value.bytes : nullptr;
    }
  }
  return nullptr;
}

bool WindowSubclass::Attach(HWND window, SUBCLASSPROC procedure, DWORD_PTR data) {
  // Detaching first means one owner holds at most one hook; when the call fails the owner stays
  // detached.
  Detach();
  // The id is always 1, so a window can carry this procedure only once through this class.
  if (window == nullptr || !::SetWindowSubclass(window, procedure, 1, data)) return false;
  window_ = window;
  procedure_ = procedure;
  return true;
}

void WindowSubclass::Detach() {
  if (window_ != nullptr) ::RemoveWindowSubclass(window_, procedure_, 1);
  Forget();
}

// Clears the owner without calling RemoveWindowSubclass, for a window that is already going away.
void WindowSubclass::Forget() noexcept {
  window_ = nullptr;
  procedure_ = nullptr;
}

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return script::AsciiToLower(a) < script::AsciiToLower(b);
}

}  // namespace

FolderEntries ListFolder(const std::string& folder, std::string_view masks) {
  FolderEntries entries;
  // An empty folder gives no entries at all.
  if (folder.empty()) return entries;
  const std::string base = WithBackslash(folder);
  WIN32_FIND_DATAA found{};
  {
    // The folder search uses "*" whatever the masks; the block closes its handle before the file
    // searches start.
    platform::UniqueFindHandle find(::FindFirstFileA((base + "*").c_str(), &found));
    if (find) {
      do {
        const std::string name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." && name != "..") {
          entries.folders.push_back(name);
        }
      } while (::FindNextFileA(find.get(), &found));
    }
  }
  // Masks as a filter gives them: "*.txt;*.log".
  std::size_t start = 0;
  // The "<=" lets a masks text without ';' still give its last part; empty parts, as in
  // "*.txt;;*.log" or an empty text, are skipped.
  while (start <= masks.size()) {
    std::size_t end = masks.find(';', start);
    if (end == std::string_view::npos) end = masks.size();
    const std::string mask(masks.substr(start, end - start));
    start = end + 1;
    if (mask.empty()) continue;
    platform::UniqueFindHandle find(::FindFirstFileA((base + mask).c_str(), &found));
    if (!find) continue;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) entries.files.push_back(found.cFileName);
    } while (::FindNextFileA(find.get(), &found));
  }
  std::sort(entries.folders.begin(), entries.folders.end(), LessIgnoringCase);
  std::sort(entries.files.begin(), entries.files.end(), LessIgnoringCase);
  // Two masks can find the same file, as "*.txt" and "a*" both find "a.txt"; after sorting the
  // copies sit together and unique keeps one.
  entries.files.erase(std::unique(entries.files.begin(), entries.files.end()), entries.files.end());
  return entries;
}

bool FolderExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string WithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

std::string WithoutBackslash(std::string path) {
  // "C:\" stays a root.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

std::string ParentFolder(const std::string& path) {
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('\\');
  if (slash == std::string::npos) return {};
  return trimmed.substr(0, slash + 1);
}

std::vector<char> DriveLetters() {
  std::vector<char> letters;
  const DWORD mask = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 of the mask is drive a, bit 25 drive z.
    if ((mask & (1u << i)) != 0) letters.push_back(static_cast<char>('a' + i));
  }
  return letters;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH] = {};
  const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, buffer);
  // When the folder does not fit, the call returns the size needed, which is at least MAX_PATH, so
  // the result is empty.
  return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

}  // namespace vantrel::dialogs::win
