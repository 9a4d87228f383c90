/*
 * Reverses a build, turning a setup exe and the files beside it into a project folder the builder
 * can read. The script comes from the bytes appended to the exe and is printed as <base>.vsc. The
 * <base>.res archive is read whole into memory, and its top-level files are offered to
 * DecomposeTranslations to rebuild a translations folder. The other entries are written under
 * payload/, with binary dialog definitions turned into text. The data folder, .msi, .msp and
 * setup.bmp are copied, and bytes appended to oru.lib come back as lang.loc.
 */
#include "vantrel/authoring/setup_dump.h"

#include <algorithm>
#include <memory>
#include <span>

#include "file_io.h"
#include "vantrel/archive/zip_reader.h"
#include "vantrel/authoring/form_sources.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_printer.h"
#include "vantrel/authoring/translation_sources.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace fs = std::filesystem;
using detail::Quoted;

namespace {

// Gathers an extracted entry in memory. Write never reports failure.
class StringSink final : public archive::ByteSink {
 public:
  archive::ArchiveStatus Write(std::span<const std::uint8_t> data) override {
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return archive::ArchiveStatus();
  }
  std::string bytes;
};

// The reader has checked entry paths ("\"-separated, relative, no ".." parts).
fs::path EntryPath(const std::string& checkedPath) {
  // Splits on backslashes and skips empty parts, so "docs\a.txt" becomes docs/a.txt. The <= bound
  // lets the part after the last separator be taken.
  fs::path out;
  std::size_t start = 0;
  while (start <= checkedPath.size()) {
    const std::size_t end = std::min(checkedPath.find('\\', start), checkedPath.size());
    if (end > start) out /= checkedPath.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

// One archive entry, held in memory until it is written out.
struct PayloadEntry {
  fs::path target;  // relative to the payload folder
  std::string name;  // the archive's name, for messages
  bool isDirectory = false;
  // True when the archive path has no backslash, meaning the entry sits at the archive's root.
  bool topLevel = false;
  std::string bytes;
};

// Reads every entry, data included, before anything is written. Any open or extract failure throws
// BuildError naming the archive.
std::vector<PayloadEntry> ReadPayload(const fs::path& archivePath) {
  const std::unique_ptr<archive::StdioFileSource> source = archive::StdioFileSource::Open(archivePath);
  if (!source) throw BuildError("cannot open the payload archive " + Quoted(archivePath));
  archive::ZipReader reader;
  if (const archive::ArchiveStatus status = reader.Open(*source); !status.IsOk()) {
    throw BuildError("cannot read the payload archive " + Quoted(archivePath) + ": " + status.Message());
  }
  std::vector<PayloadEntry> entries;
  for (const archive::ZipEntry& entry : reader.Entries()) {
    PayloadEntry read{EntryPath(entry.path), entry.name, entry.isDirectory,
                      entry.path.find('\\') == std::string::npos, {}};
    if (!entry.isDirectory) {
      StringSink sink;
      if (const archive::ArchiveStatus status = reader.Extract(entry, *source, sink, {}); !status.IsOk()) {
        throw BuildError("cannot extract " + entry.name + " from " + Quoted(archivePath) + ": " + status.Message());
      }
      read.bytes = std::move(sink.bytes);
    }
    entries.push_back(std::move(read));
  }
  return entries;
}

bool IsDefinition(const PayloadEntry& entry) {
  return !entry.isDirectory && script::IEquals(entry.target.extension().string(), kDefinitionExtension);
}

// Keys are upper-cased file names and the first entry wins, so same-named definitions in
// subfolders collapse to one. A definition that fails to parse keeps an empty root instead of
// stopping the dump.
PayloadDialogs DialogsOf(const std::vector<PayloadEntry>& entries) {
  PayloadDialogs dialogs;
  for (const PayloadEntry& entry : entries) {
    if (!IsDefinition(entry)) continue;
    const std::string fileName = entry.target.filename().string();
    if (dialogs.contains(script::AsciiToUpper(fileName))) continue;
    PayloadDialog dialog{fileName, std::nullopt};
    try {
      dialog.root = dialogs::ReadDefinition(std::span(reinterpret_cast<const std::uint8_t*>(entry.bytes.data()),
                                                      entry.bytes.size()))
                        .root;
    } catch (const dialogs::FormError&) {
    }
    dialogs.emplace(script::AsciiToUpper(fileName), std::move(dialog));
  }
  return dialogs;
}

// The translation files go back to translations/ when they read back into that form; the other
// entries are unpacked, every binary dialog definition as text.
void UnpackPayload(const fs::path& archivePath, const fs::path& projectFolder, const script::CompiledScript& script,
                   std::vector<SourceWarning>& warnings) {
  const fs::path payloadFolder = projectFolder / "payload";
  const std::vector<PayloadEntry> entries = ReadPayload(archivePath);
  // Only files at the archive root can be translation files.
  std::vector<NamedFile> topLevel;
  for (const PayloadEntry& entry : entries) {
    if (entry.topLevel && !entry.isDirectory) topLevel.push_back({entry.target.string(), entry.bytes});
  }
  std::vector<std::string> translationNames;
  // translationNames receives the files the decomposition used; they are skipped below so they are
  // not also written into payload/. An empty result means the files do not read back into a
  // translations folder.
  const auto languages = DecomposeTranslations(topLevel, script, DialogsOf(entries), translationNames);
  if (languages) {
    const fs::path folder = projectFolder / kTranslationsFolder;
    fs::create_directories(folder);
    for (const LanguageSource& language : *languages) {
      const std::string& name = language.document.language;
      detail::WriteWholeFile(folder / (name + std::string(kTranslationTextExtension)),
                             PrintTranslationSource(language.document, &script), "translation file");
      if (language.messageFile) {
        detail::WriteWholeFile(folder / (name + std::string(kTranslationMessagesExtension)), *language.messageFile,
                               "message file");
      }
    }
  } else if (const std::string keys = script.title + ".mtx";
             !script.title.empty() && std::any_of(topLevel.begin(), topLevel.end(), [&](const NamedFile& file) {
               return script::IEquals(file.name, keys);
             })) {
    warnings.push_back(SourceWarning{(payloadFolder / keys).string(), 0,
                                     "the translation files do not read back into a translations folder; "
                                     "written to the payload as they are"});
  }

  fs::create_directories(payloadFolder);
  for (const PayloadEntry& entry : entries) {
    const fs::path target = payloadFolder / entry.target;
    if (entry.isDirectory) {
      fs::create_directories(target);
      continue;
    }
    if (entry.topLevel && std::find(translationNames.begin(), translationNames.end(), entry.target.string()) !=
                              translationNames.end()) {
      continue;
    }
    fs::create_directories(target.parent_path());
    std::string bytes = entry.bytes;
    // Binary definitions become text. If conversion throws, the original bytes are written and a
    // warning explains why.
    if (IsDefinition(entry) && ClassifyDefinitionSource(bytes) == DefinitionSource::kBinary) {
      try {
        bytes = DefinitionText(bytes, entry.name);
      } catch (const BuildError& e) {
        warnings.push_back(SourceWarning{target.string(), 0, std::string(e.what()) + "; written as it is"});
      }
    }
    detail::WriteWholeFile(target, bytes, "payload file");
  }
}

}  // namespace

std::vector<SourceWarning> DumpSetupProject(const fs::path& setupExe, const fs::path& projectFolder) {
  try {
    // Checked before anything is created, so a dump never mixes with existing files.
    if (fs::exists(projectFolder) && (!fs::is_directory(projectFolder) || !fs::is_empty(projectFolder))) {
      throw BuildError("the dump folder " + Quoted(projectFolder) + " exists and is not empty");
    }
    const fs::path setupFolder = fs::absolute(setupExe).parent_path();
    const std::string base = setupExe.stem().string();
    std::optional<fs::path> data = setupFolder / "data";
    // PrintSource receives the data folder only when it exists.
    if (!fs::is_directory(*data)) data.reset();
    const script::CompiledScript script = ReadSetupScript(setupExe);
    const std::string source = PrintSource(script, data);

    std::vector<SourceWarning> warnings;
    fs::create_directories(projectFolder);
    detail::WriteWholeFile(projectFolder / (base + ".vsc"), source, "script source");
    const fs::path archivePath = setupFolder / (base + ".res");
    if (fs::exists(archivePath)) {
      UnpackPayload(archivePath, projectFolder, script, warnings);
    } else {
      fs::create_directories(projectFolder / "payload");
    }
    if (data) fs::copy(*data, projectFolder / "data", fs::copy_options::recursive);
    for (const std::string& name : {base + ".msi", base + ".msp", std::string("setup.bmp")}) {
      if (fs::is_regular_file(setupFolder / name)) fs::copy_file(setupFolder / name, projectFolder / name);
    }
    if (const fs::path library = setupFolder / "oru.lib"; fs::is_regular_file(library)) {
      const std::string bytes = detail::ReadWholeFile(library, "archive library");
      // lang.loc is written only when oru.lib carries bytes past its image. AppendedData throws if
      // oru.lib is not a Windows executable.
      const std::string_view messages = AppendedData(bytes, "archive library " + Quoted(library));
      if (!messages.empty()) detail::WriteWholeFile(projectFolder / "lang.loc", messages, "message file");
    }
    return warnings;
  } catch (const fs::filesystem_error& e) {
    throw BuildError(e.what());
  }
}

}  // namespace vantrel::authoring
