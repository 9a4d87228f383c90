// vantrel-build: builds a setup folder from a setup project, or prints a built setup's script.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/authoring/form_sources.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_dump.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_printer.h"
#include "vantrel/script/ascii.h"

namespace fs = std::filesystem;
using namespace vantrel::authoring;

namespace {

// Printed to stderr after a usage error and to stdout for --help.
constexpr std::string_view kUsage =
    "usage: vantrel-build [options] PROJECT\n"
    "       vantrel-build --dump SETUP.EXE [-o FOLDER]\n"
    "       vantrel-build --dump DIALOG.dfm\n"
    "\n"
    "Builds a setup folder from a setup project: a folder with one .vsc script source and a\n"
    "payload folder (or the .vsc file itself).\n"
    "\n"
    "  -o, --output FOLDER       setup folder to create or replace (required)\n"
    "  --base-name NAME          name of <NAME>.exe and <NAME>.res (default: setup)\n"
    "  --stub FILE               launcher executable (default: setup.exe beside vantrel-build)\n"
    "  --archive-library FILE    archive library shipped as oru.lib (default: oru.lib beside\n"
    "                            vantrel-build)\n"
    "  --strict                  command names the engine does not know are errors\n"
    "  --no-check                build a script the engine's compilation pass rejects (a setup\n"
    "                            that ends with exit code 314 on every run)\n"
    "  --dump SETUP.EXE          print the script of a built setup as source; with -o, write\n"
    "                            a whole project that rebuilds it (script, payload with the\n"
    "                            dialog definitions as text, translations, data, packages,\n"
    "                            messages)\n"
    "  --dump DIALOG.dfm         print a binary dialog definition in its text form\n"
    "  -h, --help                show this text\n";

// Finds the folder of the running executable, so the default stub and archive library are looked
// for beside the tool. Where the platform gives no direct path, argv[0] is resolved against the
// current folder.
fs::path ProgramFolder(const char* argv0) {
#ifdef _WIN32
  // The C runtime's full path of the program (argv[0] may be relative or bare).
  if (const char* program = _pgmptr; program != nullptr && *program != '\0') return fs::path(program).parent_path();
#else
  // With the error_code overload, a missing /proc link falls through to the argv[0] fallback
  // instead of throwing.
  std::error_code ec;
  if (auto self = fs::read_symlink("/proc/self/exe", ec); !ec) return self.parent_path();
#endif
  return fs::absolute(argv0).parent_path();
}

// A definition is named .dfm or starts with the resource header's 0xFF (a setup never does).
bool IsDefinitionFile(const fs::path& path) {
  // The extension test ignores case, so DIALOG.DFM also counts as a definition.
  if (vantrel::script::IEquals(path.extension().string(), kDefinitionExtension)) return true;
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened, or is empty, makes get() return EOF rather than 0xFF, so it is
  // treated as a setup.
  return in.get() == 0xFF;
}

// Reads the whole file as raw bytes; binary mode keeps the bytes unchanged.
std::string ReadDefinitionFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the dialog definition '" + path.string() + "'");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the parsed command line. The optional paths stay empty when an option is absent, and main
// uses that to pick defaults and the mode.
struct Arguments {
  std::optional<fs::path> project, output, stub, archiveLibrary, dump;
  std::string baseName = "setup";
  bool help = false;
  bool strict = false;
  bool noCheck = false;
};

// A separate type lets main print the usage text and return 2 only for command-line mistakes, not
// for build failures.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

Arguments Parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    // Only long options take the "--name=value" form. For example, "--output=dist" splits into arg
    // "--output" and value "dist", while "-o=dist" stays whole and is rejected as an unknown
    // option.
    if (arg.starts_with("--")) {
      if (auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Returns the inline value if there is one, otherwise the next argument. For "-o dist", i
    // moves past "dist" so it is not read again as the project.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      a.help = true;
    } else if (arg == "-o" || arg == "--output") {
      a.output = value();
    } else if (arg == "--base-name") {
      a.baseName = value();
    } else if (arg == "--stub") {
      a.stub = value();
    } else if (arg == "--archive-library") {
      a.archiveLibrary = value();
    } else if (arg == "--strict" || arg == "--no-check") {
      // Plain flags refuse a value, so "--strict=1" is an error.
      if (inlineValue) throw UsageError(arg + " takes no value");
      (arg == "--strict" ? a.strict : a.noCheck) = true;
    } else if (arg == "--dump") {
      a.dump = value();
    } else if (arg.starts_with("-") && arg != "-") {
      throw UsageError("unknown option " + arg);
    } else if (a.project) {
      throw UsageError("more than one project given");
    } else {
      a.project = arg;
    }
  }
  // Help is checked before any other rule, so "--help" with no project or output still succeeds.
  if (a.help) return a;
  if (a.dump) {
    if (a.project || a.strict || a.noCheck) throw UsageError("--dump takes only the setup executable and -o");
    // This opens the dump target during parsing to tell a dialog definition from a setup.
    if (a.output && IsDefinitionFile(*a.dump)) throw UsageError("--dump of a dialog definition prints it; -o is for setups");
    return a;
  }
  if (!a.project) throw UsageError("no project given");
  if (!a.output) throw UsageError("no output folder given (-o FOLDER)");
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "vantrel-build: " << e.what() << "\n\n" << kUsage;
    return 2;
  }
  if (args.help) {
    std::cout << kUsage;
    return 0;
  }
  try {
    // Definition files print their text form. Parse has already rejected -o for them.
    if (args.dump && IsDefinitionFile(*args.dump)) {
      std::cout << DefinitionText(ReadDefinitionFile(*args.dump), args.dump->string());
      // Returns 1 when writing to stdout failed, for example into a closed pipe.
      return std::cout.flush() ? 0 : 1;
    }
    // With -o the whole project is written. Warnings go to stderr but still end with exit code 0.
    if (args.dump && args.output) {
      for (const SourceWarning& w : DumpSetupProject(*args.dump, *args.output)) std::cerr << w.ToString() << '\n';
      std::cout << "dumped " << args.output->string() << '\n';
      return 0;
    }
    if (args.dump) {
      // A built setup folder carries the data folder its file lists were sized from.
      std::optional<fs::path> data = fs::absolute(*args.dump).parent_path() / "data";
      // Without a data folder beside the setup, PrintSource gets no folder at all.
      if (!fs::is_directory(*data)) data.reset();
      std::cout << PrintSource(ReadSetupScript(*args.dump), data);
      return std::cout.flush() ? 0 : 1;
    }
    const fs::path programFolder = ProgramFolder(argv[0]);
    BuildOptions options;
    options.project = *args.project;
    options.output = *args.output;
    // Unless given on the command line, the stub and archive library come from the tool's own
    // folder.
    options.stub = args.stub.value_or(programFolder / "setup.exe");
    options.archiveLibrary = args.archiveLibrary.value_or(programFolder / "oru.lib");
    options.baseName = args.baseName;
    options.strict = args.strict;
    options.checkScript = !args.noCheck;
    // Warnings go to stderr as the build reports them, not collected until the end.
    options.onWarning = [](const SourceWarning& w) { std::cerr << w.ToString() << '\n'; };
    const BuildResult result = BuildSetup(options);
    std::cout << "built " << result.setupExe.string() << '\n';
    return 0;
  } catch (const SourceError& e) {
    std::cerr << e.what() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "vantrel-build: " << e.what() << '\n';
  }
  // Reached only when one of the handlers above caught an exception.
  return 1;
}
