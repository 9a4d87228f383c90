/*
 * Provides an in-memory implementation of ComponentFiles for tests. Contents live in a path-keyed
 * map, and a separate vector keeps the order in which paths were first added, which the listing
 * follows. Two sets let a test make single paths unreadable or unwritable. The lambdas that Files
 * returns capture this, so they see every later change and must not outlive the object.
 */
#pragma once
// An in-memory file system behind ComponentFiles: paths compared exactly, listings in the order the
// files were added, and paths that refuse writes.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantrel/msi/component_commands.h"

namespace vantrel::msi::testing {

struct MemoryFiles {
  std::map<std::string, std::string> files;
  std::vector<std::string> order;  // listing order
  // A path here still passes fileExists, but readFile returns nullopt for it.
  std::set<std::string> unreadable;
  // replaceFile throws for these paths and leaves their contents unchanged.
  std::set<std::string> unwritable;

  void Add(const std::string& path, std::string contents) {
    // Re-adding a path replaces its contents but keeps its first listing position.
    if (files.count(path) == 0) order.push_back(path);
    files[path] = std::move(contents);
  }

  ComponentFiles Files() {
    ComponentFiles f;
    f.fileExists = [this](const std::string& path) { return files.count(path) != 0; };
    f.readFile = [this](const std::string& path) -> std::optional<std::string> {
      const auto it = files.find(path);
      if (it == files.end() || unreadable.count(path) != 0) return std::nullopt;
      return it->second;
    };
    f.replaceFile = [this](const std::string& path, const std::string& contents) {
      if (unwritable.count(path) != 0) throw std::runtime_error("access denied");
      Add(path, contents);
    };
    // Only "FOLDER\*.ext" patterns.
    f.listFiles = [this](const std::string& pattern) {
      // Example: "C:\\c\\*.dat" splits into folder "C:\\c\\" and suffix ".dat". "C:\\c\\b.dat"
      // then gives the bare name "b.dat", which is returned without its folder.
      const std::size_t star = pattern.rfind('*');
      const std::string folder = pattern.substr(0, star);
      const std::string suffix = pattern.substr(star + 1);
      std::vector<std::string> names;
      for (const std::string& path : order) {
        // The length check also keeps name.size() - suffix.size() below from going negative.
        if (path.size() < folder.size() + suffix.size() || path.compare(0, folder.size(), folder) != 0) continue;
        const std::string name = path.substr(folder.size());
        // Entries in subfolders are skipped; only direct children of the folder are listed.
        if (name.find('\\') != std::string::npos) continue;
        if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) names.push_back(name);
      }
      return names;
    };
    return f;
  }
};

}  // namespace vantrel::msi::testing
