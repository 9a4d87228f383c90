/*
 * Packs the payload folder into the setup's archive and reads its dialog definitions. CollectItems
 * lists the folder's files and empty folders, sorted by entry name. WritePayloadArchive adds the
 * builder's generated files to that list, compiles text dialog definitions to binary on the way,
 * and writes every entry with one ZipWriter, checking each step. ReadPayloadDialogs walks the same
 * list to give the translations their dialogs by upper-cased file name.
 */
#include "payload_archive.h"

#include <algorithm>
#include <span>
#include <vector>

#include "file_io.h"
#include "vantrel/archive/zip_writer.h"
#include "vantrel/authoring/form_sources.h"
#include "vantrel/authoring/source_error.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring::detail {

namespace fs = std::filesystem;

namespace {

// Each item has one source: an empty folder, a file at path, or a generated file. generated points
// into the caller's vector, which must outlive the item.
struct Item {
  std::string entryName;  // "/"-separated, relative to the payload folder
  fs::path path;
  bool isFolder = false;
  const NamedFile* generated = nullptr;
};

std::vector<Item> CollectItems(const fs::path& root) {
  std::vector<Item> items;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    // Entry names use "/" whatever the host separator.
    Item item{fs::relative(path, root).generic_string(), path, false};
    if (it->is_directory() && it->is_symlink()) {
      // Not followed (a link may loop), and skipping it would drop its files without a word.
      throw BuildError("payload item " + Quoted(path) + " is a link to a folder; put the folder itself there");
    }
    if (it->is_directory()) {
      if (!fs::is_empty(path)) continue;  // its files name it
      item.isFolder = true;
    } else if (!it->is_regular_file()) {
      throw BuildError("payload item " + Quoted(path) + " is neither a file nor a folder");
    }
    items.push_back(std::move(item));
  }
  // Byte-order sort of entry names, so the archive's order does not follow directory order.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.entryName < b.entryName; });
  return items;
}

// Any failed writer status ends the build with the writer's message.
void Check(const archive::ArchiveStatus& status, const fs::path& archivePath) {
  if (!status.IsOk()) {
    throw BuildError("cannot write payload archive " + Quoted(archivePath) + ": " + status.Message());
  }
}

}  // namespace

void WritePayloadArchive(const fs::path& payloadFolder, const fs::path& archivePath,
                         const std::function<void(SourceWarning)>& warn, const std::vector<NamedFile>& generated) {
  std::vector<Item> items = CollectItems(payloadFolder);
  for (const NamedFile& file : generated) {
    // Names clash without regard to case, so a payload file spelled differently still blocks a
    // generated one. The fault has no line, hence 0.
    const auto clash = std::find_if(items.begin(), items.end(),
                                    [&](const Item& item) { return script::IEquals(item.entryName, file.name); });
    if (clash != items.end()) {
      throw SourceError(clash->path.string(), 0,
                        "the builder writes " + file.name + " from the project's translations folder; remove this file");
    }
    items.push_back(Item{file.name, {}, false, &file});
  }
  // Sorted again so generated files take their place by name among the others.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.entryName < b.entryName; });
  archive::ZipWriter writer;
  Check(writer.Open(archivePath), archivePath);
  archive::ZipEntryOptions fileOptions;
  // Entries that do not shrink are stored rather than compressed.
  fileOptions.storeIfIncompressible = true;
  for (const auto& item : items) {
    if (item.isFolder) {
      Check(writer.AddDirectory(item.entryName), archivePath);
      continue;
    }
    if (item.generated != nullptr) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(item.generated->bytes.data());
      Check(writer.AddBytes(std::span(data, item.generated->bytes.size()), item.entryName, fileOptions), archivePath);
      continue;
    }
    // Only files with the definition extension, in any case, are examined; all other files go to
    // AddFile unchanged.
    if (script::IEquals(item.path.extension().string(), kDefinitionExtension)) {
      const std::string bytes = ReadWholeFile(item.path, "dialog definition");
      switch (ClassifyDefinitionSource(bytes)) {
        case DefinitionSource::kText: {
          const std::string compiled = CompileFormSource(bytes, item.path.filename().string(), item.path.string());
          const auto* data = reinterpret_cast<const std::uint8_t*>(compiled.data());
          Check(writer.AddBytes(std::span(data, compiled.size()), item.entryName, fileOptions), archivePath);
          continue;
        }
        // Unrecognised content still ships, with a warning, so the build does not stop.
        case DefinitionSource::kOther:
          warn(SourceWarning{item.path.string(), 0,
                             "not a dialog definition (neither binary nor the text form 'object Name: TClass ... "
                             "end'); shipped as it is, and the engine will refuse to load it"});
          break;
        case DefinitionSource::kBinary:
          break;
      }
    }
    Check(writer.AddFile(item.path, item.entryName, fileOptions), archivePath);
  }
  Check(writer.Finish(), archivePath);
}

PayloadDialogs ReadPayloadDialogs(const fs::path& payloadFolder) {
  PayloadDialogs dialogs;
  for (const Item& item : CollectItems(payloadFolder)) {
    if (item.isFolder || !script::IEquals(item.path.extension().string(), kDefinitionExtension)) continue;
    const std::string fileName = item.path.filename().string();
    // Keyed by file name alone: of two definitions with one name, in different sub-folders or
    // differing only in case, the first in entry order is kept.
    if (dialogs.contains(script::AsciiToUpper(fileName))) continue;
    PayloadDialog dialog{fileName, std::nullopt};
    const std::string bytes = ReadWholeFile(item.path, "dialog definition");
    try {
      switch (ClassifyDefinitionSource(bytes)) {
        case DefinitionSource::kText:
          // A text definition is parsed after a leading byte-order mark is stripped, as when
          // compiling.
          dialog.root = dialogs::ParseFormText(bytes.starts_with("\xEF\xBB\xBF") ? std::string_view(bytes).substr(3)
                                                                                 : std::string_view(bytes));
          break;
        case DefinitionSource::kBinary:
          dialog.root = dialogs::ReadDefinition(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                          bytes.size()))
                            .root;
          break;
        case DefinitionSource::kOther:
          break;
      }
    } catch (const dialogs::FormError&) {
      // Reported when the payload is packed; here it only means no original texts.
    }
    // An unreadable definition is still listed, with root nullopt; only a failed file read (a
    // BuildError) stops the walk.
    dialogs.emplace(script::AsciiToUpper(fileName), std::move(dialog));
  }
  return dialogs;
}

}  // namespace vantrel::authoring::detail
