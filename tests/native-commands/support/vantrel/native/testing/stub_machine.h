/*
 * Implements every Machine method with a fixed answer: file, version, INI and registry reads find
 * nothing, writes return kOk, folders count as empty and files as openable. ListFiles,
 * DeleteValue, DeleteKey and DeleteTree each add one text line to calls, ending with the bitness
 * last passed to SetBitness. A test fills files and existingKeys first, runs the commands, then
 * reads calls to check what was asked for, in what order and under which bitness.
 */
#pragma once
// A machine that holds nothing: it lists the files a test gives it and writes down the registry
// deletions it is asked for, each with the bitness mode in effect. Enough for the commands that
// read or change the machine on the main thread; the apply itself is a test's stub.

#include <string>
#include <vector>

#include "vantrel/native/machine.h"

namespace vantrel::native::testing {

class StubMachine : public Machine {
 public:
  // Returned unchanged by every ListFiles call, whatever the folder, mask or recurse flag, so a
  // recursive and a flat listing see the same entries.
  std::vector<FoundFile> files;     // what every listing returns
  std::vector<std::string> calls;   // "ListFiles C:\src *.dat recurse x64", "DeleteTree 2 Software\X x64", ...
  // Entries must use the Key form, for example "2 Software\X"; KeyExists compares them exactly, so
  // case and spacing must match.
  std::vector<std::string> existingKeys;
  // Stays "Win32" until the first SetBitness, so calls recorded before any mode change end in
  // "Win32".
  std::string bitness = "Win32";

  void SetBitness(std::string_view mode) override { bitness = std::string(mode); }
  // Gives, for example, "error 5" for code 5, so a test can match the message text a command
  // builds from a failure code.
  std::string ErrorText(ErrorCode code) const override { return "error " + std::to_string(code); }
  std::optional<FileInfo> GetFileInfo(std::string_view) override { return std::nullopt; }
  std::optional<FileVersion> ReadVersion(std::string_view) override { return std::nullopt; }
  std::string FormatFileTime(std::uint64_t) override { return {}; }
  bool CanOpenExclusively(std::string_view) override { return true; }
  bool FolderIsEmpty(std::string_view) override { return true; }
  // The line is recorded before the files are returned, so a listing is in calls even when files
  // is empty.
  std::vector<FoundFile> ListFiles(std::string_view folder, std::string_view mask, bool recurse) override {
    calls.push_back("ListFiles " + std::string(folder) + " " + std::string(mask) + (recurse ? " recurse " : " flat ") +
                    bitness);
    return files;
  }
  std::optional<std::string> ReadFile(std::string_view) override { return std::nullopt; }
  ErrorCode CopyFile(std::string_view, std::string_view, const CopyProgress&) override { return kOk; }
  ErrorCode MoveFile(std::string_view, std::string_view, bool) override { return kOk; }
  ErrorCode DeleteFile(std::string_view) override { return kOk; }
  ErrorCode SetAttributes(std::string_view, std::uint32_t) override { return kOk; }
  ErrorCode SetFileTime(std::string_view, std::uint64_t) override { return kOk; }
  ErrorCode CreateFolder(std::string_view) override { return kOk; }
  ErrorCode RemoveFolder(std::string_view) override { return kOk; }
  ErrorCode WriteFile(std::string_view, std::string_view) override { return kOk; }
  ErrorCode AppendFile(std::string_view, std::string_view) override { return kOk; }
  ErrorCode TruncateFile(std::string_view, std::uint64_t) override { return kOk; }
  ErrorCode ScheduleAtRestart(std::string_view, std::string_view) override { return kOk; }
  // Builds the same "<root number> <key>" text the recorded calls use and looks for an exact
  // match; with existingKeys empty, no key exists.
  bool KeyExists(RegistryRoot root, std::string_view key) override {
    for (const std::string& existing : existingKeys) {
      if (existing == Key(root, key)) return true;
    }
    return false;
  }
  bool KeyIsEmpty(RegistryRoot, std::string_view) override { return true; }
  std::optional<RegistryData> ReadValue(RegistryRoot, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  ErrorCode WriteValue(RegistryRoot, std::string_view, std::string_view, const RegistryData&) override { return kOk; }
  // Records, for example, "DeleteValue 2 Software\X Name x64", and always reports kOk, so the
  // deletion counts as done whether or not the key is in existingKeys.
  ErrorCode DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override {
    calls.push_back("DeleteValue " + Key(root, key) + " " + std::string(name) + " " + bitness);
    return kOk;
  }
  ErrorCode DeleteKey(RegistryRoot root, std::string_view key) override {
    calls.push_back("DeleteKey " + Key(root, key) + " " + bitness);
    return kOk;
  }
  ErrorCode DeleteTree(RegistryRoot root, std::string_view key) override {
    calls.push_back("DeleteTree " + Key(root, key) + " " + bitness);
    return kOk;
  }
  ErrorCode CreateKey(RegistryRoot, std::string_view) override { return kOk; }
  std::optional<std::string> ReadIni(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  ErrorCode WriteIni(std::string_view, std::string_view, std::string_view, const std::optional<std::string>&) override {
    return kOk;
  }
  ErrorCode CreateShortcut(const ShortcutSpec&) override { return kOk; }
  void BroadcastEnvironmentChange() override {}

  // "<root number> <key>", the root numbered in RegistryRoot order.
  static std::string Key(RegistryRoot root, std::string_view key) {
    return std::to_string(static_cast<int>(root)) + " " + std::string(key);
  }
};

}  // namespace vantrel::native::testing
