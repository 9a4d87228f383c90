/*
 * Turns a project folder into a setup folder. It finds and compiles the one script source, then
 * checks the compiled script as the engine will read it back. It composes the translations,
 * appends the script bytes to the stub and any lang.loc to the archive library, and writes these
 * beside the payload archive, any .msi or .msp, setup.bmp and the data folder. All output goes
 * first into a dot-named sibling of the target that PartialFolder deletes if a step throws, and
 * Commit swaps it in only at the end. CheckOutputPlace runs before anything is written, so the
 * output cannot overlap the project, the build's inputs or an unrelated folder.
 */
#include "vantrel/authoring/setup_builder.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "file_io.h"
#include "payload_archive.h"
#include "vantrel/authoring/script_check.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/translation_sources.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace fs = std::filesystem;
using detail::Quoted;

namespace {

// The extension passed in includes its dot, and case is ignored, so "SETUP.MSI" matches ".msi".
bool HasExtension(const fs::path& path, std::string_view extension) {
  return script::IEquals(path.extension().string(), extension);
}

// Looks only at the folder's own entries, not at subfolders. The sort makes the result, and the
// file names in error messages, independent of directory order.
std::vector<fs::path> TopLevelFilesWithExtension(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && HasExtension(entry.path(), extension)) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Gives nullopt when there is no such file. With two or more it throws, naming the first two in
// sorted order.
std::optional<fs::path> AtMostOne(const fs::path& folder, std::string_view extension) {
  const auto found = TopLevelFilesWithExtension(folder, extension);
  if (found.size() > 1) {
    throw BuildError("the project " + Quoted(folder) + " holds more than one " + std::string(extension) +
                     " file: " + found[0].filename().string() + ", " + found[1].filename().string());
  }
  if (found.empty()) return std::nullopt;
  return found.front();
}

void CheckBaseName(const std::string& name) {
  // Rejects names Windows cannot use: empty, "." or "..", a trailing dot or space, any control
  // character below 0x20, and any of <>:"/\|?*. For example "setup." and "a:b" both throw.
  const bool bad = name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ' ||
                   std::any_of(name.begin(), name.end(), [](char c) {
                     return static_cast<unsigned char>(c) < 0x20 ||
                            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
                   });
  if (bad) throw BuildError("the base name '" + name + "' cannot be a Windows file name");
}

// True when path is folder or lies inside it.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  // weakly_canonical resolves the existing part of both paths, so a ".." or a symlink cannot hide
  // nesting. A path equal to the folder gives ".", which counts as within. Paths on different
  // roots give an empty relative path, which counts as outside.
  const fs::path relative = fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
  return !relative.empty() && *relative.begin() != "..";
}

std::string RandomSuffix() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Each of the eight characters is one of 16 hex digits, chosen by device() % 16.
  for (int i = 0; i < 8; ++i) out += kDigits[device() % 16];
  return out;
}

// A sibling of target that does not exist yet: "." + target name + "." + tag + "-" + random.
fs::path FreshSibling(const fs::path& target, std::string_view tag) {
  // Tries up to 100 random names. For example, target "/out/Setup" with tag "partial" could give
  // "/out/.Setup.partial-3fa09c1e".
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        target.parent_path() / ("." + target.filename().string() + "." + std::string(tag) + "-" + RandomSuffix());
    if (!fs::exists(candidate)) return candidate;
  }
  throw BuildError("cannot find a free temporary name beside " + Quoted(target));
}

// Removes a folder when the build does not reach its end.
class PartialFolder {
 public:
  // Owns the path until Release. Copying is deleted, so two owners cannot both delete the folder.
  explicit PartialFolder(fs::path path) : path_(std::move(path)) {}
  PartialFolder(const PartialFolder&) = delete;
  PartialFolder& operator=(const PartialFolder&) = delete;
  ~PartialFolder() {
    if (!path_.empty()) {
      // Errors are swallowed because the destructor may run while an exception unwinds and must
      // not throw.
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  const fs::path& Path() const noexcept { return path_; }
  void Release() noexcept { path_.clear(); }

 private:
  fs::path path_;
};

// The launcher takes every byte after the PE image end as the builder's appended data. An input
// that already carries such bytes is therefore refused rather than appended to. The result is the
// whole file with data added at its end.
std::string AppendToImage(const fs::path& imagePath, std::string_view what, std::string_view data) {
  std::string bytes = detail::ReadWholeFile(imagePath, what);
  const std::string shown = std::string(what) + " " + Quoted(imagePath);
  const std::string_view appended = AppendedData(bytes, shown);
  if (!appended.empty()) {
    throw BuildError(shown + " already carries " + std::to_string(appended.size()) +
                     " bytes after its image; the launcher would take them for part of what the builder appends");
  }
  bytes.append(data);
  return bytes;
}

// Only a folder that holds nothing but what a build writes is ever replaced: -o pointed at the
// wrong folder must not delete it.
bool LooksLikeSetupFolder(const fs::path& folder) {
  // A plain "data" subfolder is the only subfolder allowed; a symlinked folder fails the
  // regular-file test and rejects the folder. Files may be oru.lib, any .res, .exe, .msi or .msp,
  // and setup.bmp. Both oru.lib and a .res must be present, so an empty folder also returns false
  // here; CheckOutputPlace accepts empty folders before asking.
  bool hasLibrary = false;
  bool hasArchive = false;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path name = entry.path().filename();
    if (entry.is_directory() && !entry.is_symlink()) {
      if (name != "data") return false;
      continue;
    }
    if (!entry.is_regular_file()) return false;
    if (script::IEquals(name.string(), "oru.lib")) {
      hasLibrary = true;
    } else if (HasExtension(name, ".res")) {
      hasArchive = true;
    } else if (!HasExtension(name, ".exe") && !HasExtension(name, ".msi") && !HasExtension(name, ".msp") &&
               !script::IEquals(name.string(), "setup.bmp")) {
      return false;
    }
  }
  return hasLibrary && hasArchive;
}

void CheckOutputPlace(const fs::path& output, const BuildOptions& options, const fs::path& projectFolder) {
  // Replacing an output that equals or contains the project folder would delete the project
  // itself.
  if (IsWithin(projectFolder, output)) {
    throw BuildError("the output folder " + Quoted(output) + " would replace the project folder");
  }
  for (const char* inner : {"payload", "data"}) {
    // For example, project /p with output /p/payload/out throws here, since the build would read
    // its own output.
    if (IsWithin(output, projectFolder / inner)) {
      throw BuildError("the output folder " + Quoted(output) + " lies inside the project's " + inner + " folder");
    }
  }
  // The stub and the library are read after this check, but Commit would delete them along with
  // the old output.
  if (IsWithin(options.stub, output) || IsWithin(options.archiveLibrary, output)) {
    throw BuildError("the output folder " + Quoted(output) + " holds the stub or the archive library it is built from");
  }
  if (!fs::exists(output)) return;
  if (!fs::is_directory(output)) throw BuildError("the output " + Quoted(output) + " exists and is not a folder");
  if (!fs::is_empty(output) && !LooksLikeSetupFolder(output)) {
    throw BuildError("the output folder " + Quoted(output) +
                     " holds files a setup folder does not; not replacing it (remove it or choose another)");
  }
}

// Puts the finished folder in place of output, replacing an earlier setup folder.
void Commit(PartialFolder& built, const fs::path& output) {
  // With no earlier output, a single rename puts the new folder in place.
  if (!fs::exists(output)) {
    fs::rename(built.Path(), output);
    built.Release();
    return;
  }
  // The old folder is moved aside rather than deleted, so it can be put back if moving the new one
  // in fails. In that case PartialFolder still owns the new copy and removes it as the exception
  // leaves Build.
  const fs::path old = FreshSibling(output, "old");
  fs::rename(output, old);
  std::error_code ec;
  fs::rename(built.Path(), output, ec);
  if (ec) {
    std::error_code ignored;
    fs::rename(old, output, ignored);
    throw BuildError("cannot move the new setup folder to " + Quoted(output) + ": " + ec.message());
  }
  built.Release();
  // The error code form keeps a failed cleanup from failing a build that has already succeeded.
  fs::remove_all(old, ec);  // a leftover old copy is harmless
}

// The languages of the project's translations folder: <Language>.txt, each with an optional
// <Language>.loc. Anything else in the folder is a fault: a file the author meant to ship but the
// builder would drop.
std::vector<LanguageSource> ReadLanguages(const fs::path& folder) {
  // Both maps are keyed by file stem. std::map keeps them sorted, so the languages come out in
  // name order.
  std::map<std::string, fs::path> texts;
  std::map<std::string, fs::path> messages;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    const bool isText = HasExtension(path, kTranslationTextExtension);
    // Subfolders are rejected too, since the builder would drop them.
    if (!entry.is_regular_file() || !(isText || HasExtension(path, kTranslationMessagesExtension))) {
      throw SourceError(path.string(), 0,
                        "a translations folder holds only <Language>.txt and <Language>.loc files");
    }
    (isText ? texts : messages).emplace(path.stem().string(), path);
  }
  std::vector<LanguageSource> languages;
  for (const auto& [name, path] : texts) {
    // A lambda cannot capture a structured binding in every compiler the project builds with.
    const std::string& language = name;
    LanguageSource source;
    source.document =
        ParseTranslationSource(detail::ReadWholeFile(path, "translation file"), language, path.string());
    // A .txt pairs with the .loc whose stem matches ignoring case. The erase keeps a .loc from
    // pairing twice and leaves only unpaired ones in the map.
    if (const auto loc = std::find_if(messages.begin(), messages.end(),
                                      [&](const auto& m) { return script::IEquals(m.first, language); });
        loc != messages.end()) {
      source.messageFile = detail::ReadWholeFile(loc->second, "message file");
      messages.erase(loc);
    }
    languages.push_back(std::move(source));
  }
  if (!messages.empty()) {
    // Only the first unpaired message file, in name order, is reported.
    const auto& [language, path] = *messages.begin();
    throw SourceError(path.string(), 0, "the message file of '" + language + "' has no " + language + ".txt beside it");
  }
  return languages;
}

BuildResult Build(const BuildOptions& options) {
  CheckBaseName(options.baseName);
  const fs::path sourcePath = FindProjectSource(options.project);
  // A bare file name such as "setup.vsc" has no parent, so "." stands for the current folder.
  const fs::path projectFolder = sourcePath.has_parent_path() ? sourcePath.parent_path() : fs::path(".");

  // Messages name the source as the author gave it; the source map holds just its file name.
  CompiledSource compiled;
  const std::string text = detail::ReadWholeFile(sourcePath, "script source");
  try {
    compiled = CompileSourceText(text, sourcePath.filename().string(), projectFolder / "data");
  } catch (const SourceError& e) {
    // The compiler was given only the file name, so the error is thrown again with the path as the
    // author gave it.
    throw SourceError(sourcePath.string(), e.Line(), e.Message());
  }
  std::vector<SourceWarning> warnings;
  // Each warning goes to the caller's callback as it happens and is also kept for the BuildResult.
  const auto warn = [&](SourceWarning warning) {
    if (options.onWarning) options.onWarning(warning);
    warnings.push_back(std::move(warning));
  };
  // Compiler warnings carry only the file name; the full source path replaces it.
  for (auto& w : compiled.warnings) {
    w.file = sourcePath.string();
    warn(std::move(w));
  }

  const fs::path payloadFolder = projectFolder / "payload";
  if (!fs::is_directory(payloadFolder)) {
    throw SourceError(payloadFolder.string(), 0, "the project has no payload folder");
  }

  std::string scriptBytes;
  try {
    scriptBytes = script::WriteCompiledScript(compiled.script);
  } catch (const script::ScriptFormatError& e) {
    throw SourceError(sourcePath.string(), 0, e.what());
  }
  // Checked on the script read back from its bytes: what the engine will see, not what the
  // builder meant to write.
  const script::CompiledScript written = script::ReadCompiledScript(scriptBytes);
  for (SourceWarning& w : UnknownCommandWarnings(written, sourcePath.string())) {
    // In strict mode the first unknown command stops the build instead of warning.
    if (options.strict) throw SourceError(w.file, w.line, w.message);
    warn(std::move(w));
  }
  if (options.checkScript) CheckCompilationPass(written, sourcePath.string());

  std::vector<NamedFile> translationFiles;
  // Translations are composed only when the folder exists. The payload's dialogs are passed in so
  // composition can check against them.
  if (const fs::path folder = projectFolder / kTranslationsFolder; fs::is_directory(folder)) {
    ComposedTranslations composed =
        ComposeTranslations(ReadLanguages(folder), written, detail::ReadPayloadDialogs(payloadFolder));
    for (SourceWarning& w : composed.warnings) warn(std::move(w));
    translationFiles = std::move(composed.files);
  }

  // AppendedData in setup_reader finds these script bytes again after the stub's image end.
  const std::string setupExe = AppendToImage(options.stub, "stub", scriptBytes);

  std::string archiveLibrary;
  const fs::path messageFile = projectFolder / "lang.loc";
  // Without lang.loc the library is copied unchanged. DumpSetupProject turns appended library
  // bytes back into lang.loc.
  if (fs::exists(messageFile)) {
    archiveLibrary =
        AppendToImage(options.archiveLibrary, "archive library", detail::ReadWholeFile(messageFile, "message file"));
  } else {
    archiveLibrary = detail::ReadWholeFile(options.archiveLibrary, "archive library");
  }
  // Both lookups run before anything is written, so a project with two .msi files fails before any
  // output exists.
  const auto package = AtMostOne(projectFolder, ".msi");
  const auto patch = AtMostOne(projectFolder, ".msp");

  // Making the path absolute gives a relative output such as "out" a real parent for
  // create_directories, FreshSibling and IsWithin.
  const fs::path output = fs::absolute(options.output);
  CheckOutputPlace(output, options, projectFolder);
  fs::create_directories(output.parent_path());
  // The partial folder sits in the output's own parent, so Commit only renames within one folder.
  PartialFolder built(FreshSibling(output, "partial"));
  fs::create_directory(built.Path());

  const fs::path& dir = built.Path();
  // oru.lib and setup.bmp keep fixed names while the rest follow baseName; these are exactly the
  // names LooksLikeSetupFolder accepts on a later build.
  detail::WriteWholeFile(dir / (options.baseName + ".exe"), setupExe, "setup");
  detail::WritePayloadArchive(payloadFolder, dir / (options.baseName + ".res"), warn, translationFiles);
  detail::WriteWholeFile(dir / "oru.lib", archiveLibrary, "archive library");
  if (package) fs::copy_file(*package, dir / (options.baseName + ".msi"));
  if (patch) fs::copy_file(*patch, dir / (options.baseName + ".msp"));
  if (fs::is_regular_file(projectFolder / "setup.bmp")) fs::copy_file(projectFolder / "setup.bmp", dir / "setup.bmp");
  if (fs::is_directory(projectFolder / "data")) {
    fs::copy(projectFolder / "data", dir / "data", fs::copy_options::recursive);
  }

  // Until this call any throw leaves the old output untouched and the partial folder removed.
  Commit(built, output);
  return BuildResult{output / (options.baseName + ".exe"), std::move(warnings)};
}

}  // namespace

// A file is taken as the source whatever its extension. A folder must hold exactly one top-level
// source file.
fs::path FindProjectSource(const fs::path& projectOrSource) {
  if (fs::is_regular_file(projectOrSource)) return projectOrSource;
  if (!fs::is_directory(projectOrSource)) {
    throw BuildError("the project " + Quoted(projectOrSource) + " does not exist");
  }
  const auto sources = TopLevelFilesWithExtension(projectOrSource, kSourceExtension);
  if (sources.empty()) {
    throw BuildError("the project folder " + Quoted(projectOrSource) + " holds no " + std::string(kSourceExtension) +
                     " script source");
  }
  if (sources.size() > 1) {
    throw BuildError("the project folder " + Quoted(projectOrSource) + " holds more than one " +
                     std::string(kSourceExtension) + " script source; name the one to build");
  }
  return sources.front();
}

BuildResult BuildSetup(const BuildOptions& options) {
  try {
    return Build(options);
  } catch (const fs::filesystem_error& e) {
    throw BuildError(e.what());
  }
}

}  // namespace vantrel::authoring
