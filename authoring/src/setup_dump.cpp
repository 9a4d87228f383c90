#include "vantrel/authoring/setup_dump.h"

#include <memory>

#include "file_io.h"
#include "vantrel/archive/zip_reader.h"
#include "vantrel/authoring/form_sources.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_printer.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace fs = std::filesystem;
using detail::Quoted;

namespace {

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
  fs::path out;
  std::size_t start = 0;
  while (start <= checkedPath.size()) {
    const std::size_t end = std::min(checkedPath.find('\\', start), checkedPath.size());
    if (end > start) out /= checkedPath.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

void UnpackPayload(const fs::path& archivePath, const fs::path& payloadFolder, std::vector<SourceWarning>& warnings) {
  const std::unique_ptr<archive::StdioFileSource> source = archive::StdioFileSource::Open(archivePath);
  if (!source) throw BuildError("cannot open the payload archive " + Quoted(archivePath));
  archive::ZipReader reader;
  if (const archive::ArchiveStatus status = reader.Open(*source); !status.IsOk()) {
    throw BuildError("cannot read the payload archive " + Quoted(archivePath) + ": " + status.Message());
  }
  fs::create_directories(payloadFolder);
  for (const archive::ZipEntry& entry : reader.Entries()) {
    const fs::path target = payloadFolder / EntryPath(entry.path);
    if (entry.isDirectory) {
      fs::create_directories(target);
      continue;
    }
    StringSink sink;
    if (const archive::ArchiveStatus status = reader.Extract(entry, *source, sink, {}); !status.IsOk()) {
      throw BuildError("cannot extract " + entry.name + " from " + Quoted(archivePath) + ": " + status.Message());
    }
    fs::create_directories(target.parent_path());
    std::string bytes = std::move(sink.bytes);
    if (script::IEquals(target.extension().string(), kDefinitionExtension) &&
        ClassifyDefinitionSource(bytes) == DefinitionSource::kBinary) {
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
    if (fs::exists(projectFolder) && (!fs::is_directory(projectFolder) || !fs::is_empty(projectFolder))) {
      throw BuildError("the dump folder " + Quoted(projectFolder) + " exists and is not empty");
    }
    const fs::path setupFolder = fs::absolute(setupExe).parent_path();
    const std::string base = setupExe.stem().string();
    std::optional<fs::path> data = setupFolder / "data";
    if (!fs::is_directory(*data)) data.reset();
    const std::string source = PrintSource(ReadSetupScript(setupExe), data);

    std::vector<SourceWarning> warnings;
    fs::create_directories(projectFolder);
    detail::WriteWholeFile(projectFolder / (base + ".vsc"), source, "script source");
    const fs::path archivePath = setupFolder / (base + ".res");
    if (fs::exists(archivePath)) {
      UnpackPayload(archivePath, projectFolder / "payload", warnings);
    } else {
      fs::create_directories(projectFolder / "payload");
    }
    if (data) fs::copy(*data, projectFolder / "data", fs::copy_options::recursive);
    for (const std::string& name : {base + ".msi", base + ".msp", std::string("setup.bmp")}) {
      if (fs::is_regular_file(setupFolder / name)) fs::copy_file(setupFolder / name, projectFolder / name);
    }
    if (const fs::path library = setupFolder / "oru.lib"; fs::is_regular_file(library)) {
      const std::string bytes = detail::ReadWholeFile(library, "archive library");
      const std::string_view messages = AppendedData(bytes, "archive library " + Quoted(library));
      if (!messages.empty()) detail::WriteWholeFile(projectFolder / "lang.loc", messages, "message file");
    }
    return warnings;
  } catch (const fs::filesystem_error& e) {
    throw BuildError(e.what());
  }
}

}  // namespace vantrel::authoring
