#pragma once
// An in-memory folder tree behind the file-search seam. Folders keep their entries in the order
// they were added (the "system order" of the tests). Links point at another folder of the tree; a
// listing through a link lists its target, as Windows would, and is recorded, so a test can tell
// whether a link was followed. Every change the delete passes attempt is recorded in order.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/ascii.h"
#include "vantrel/script/commands/find_file_system.h"

namespace vantrel::script::testing {

// "*" and "?" wildcards, ignoring ASCII case.
inline bool WildcardMatch(std::string_view mask, std::string_view name) {
  if (mask.empty()) return name.empty();
  if (mask.front() == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (WildcardMatch(mask.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (mask.front() != '?' && AsciiLower(mask.front()) != AsciiLower(name.front())) return false;
  return WildcardMatch(mask.substr(1), name.substr(1));
}

class FakeFileSearchSystem final : public FileSearchSystem {
 public:
  struct Node {
    std::string name;
    bool folder = false;
    bool link = false;
    bool readOnly = false;
    std::string target;  // a link's folder, with a trailing backslash
  };

  // Parents must exist; the root "C:\" always does.
  void AddFolder(const std::string& path) { Add(path, MakeNode(path, true, false)); }
  void AddFile(const std::string& path, bool readOnly = false) {
    Node node = MakeNode(path, false, false);
    node.readOnly = readOnly;
    Add(path, node);
  }
  void AddFolderLink(const std::string& path, const std::string& target) {
    Node node = MakeNode(path, true, true);
    node.target = target + "\\";
    Add(path, node);
  }
  void AddFileLink(const std::string& path) { Add(path, MakeNode(path, false, true)); }
  // A file that cannot be removed (held open by another process).
  void Lock(const std::string& path) { locked_.insert(path); }

  bool Exists(const std::string& path) const { return Find(path) != nullptr; }
  bool IsReadOnly(const std::string& path) const {
    const Node* node = Find(path);
    return node != nullptr && node->readOnly;
  }

  // Called with the folder before each listing (on the lister's thread).
  std::function<void(const std::string& folder)> onList;
  // Every folder listed, with its mask.
  std::vector<std::string> listed;
  // "normal <path>", "file <path>", "folder <path>", attempted changes in order.
  std::vector<std::string> changes;
  // What FullPath answers for a path (others are answered unchanged).
  std::map<std::string, std::string> fullPaths;

  void ListFolder(const std::string& folder, std::string_view mask, FolderVisitor& visitor) override {
    if (onList) onList(folder);
    listed.push_back(folder + std::string(mask));
    std::string real = folder;
    if (const Node* link = Find(folder.substr(0, folder.size() - 1)); link != nullptr && link->link) real = link->target;
    const auto it = folders_.find(real);
    if (it == folders_.end() || mask.empty()) return;
    for (const Node& node : it->second) {
      if (WildcardMatch(mask, node.name)) visitor.Entry(node.name, node.folder, node.link);
    }
  }

  std::optional<std::string> FullPath(const std::string& path) override {
    const auto it = fullPaths.find(path);
    return it != fullPaths.end() ? it->second : path;
  }

  bool MakeNormal(const std::string& path) override {
    changes.push_back("normal " + path);
    Node* node = Find(path);
    if (node == nullptr) return false;
    node->readOnly = false;
    return true;
  }

  bool RemoveFile(const std::string& path) override {
    changes.push_back("file " + path);
    Node* node = Find(path);
    if (node == nullptr || node->folder || node->readOnly || locked_.count(path) != 0) return false;
    Erase(path);
    return true;
  }

  bool RemoveEmptyFolder(const std::string& path) override {
    changes.push_back("folder " + path);
    Node* node = Find(path);
    if (node == nullptr || !node->folder) return false;
    if (!node->link) {
      const auto it = folders_.find(path + "\\");
      if (it != folders_.end() && !it->second.empty()) return false;
      folders_.erase(path + "\\");
    }
    Erase(path);
    return true;
  }

 private:
  static Node MakeNode(const std::string& path, bool folder, bool link) {
    Node node;
    node.name = Leaf(path);
    node.folder = folder;
    node.link = link;
    return node;
  }
  static std::string Leaf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }
  static std::string Parent(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

  void Add(const std::string& path, const Node& node) {
    folders_[Parent(path)].push_back(node);
    if (node.folder && !node.link) folders_[path + "\\"];
  }
  Node* Find(const std::string& path) {
    const auto it = folders_.find(Parent(path));
    if (it == folders_.end()) return nullptr;
    const std::string leaf = Leaf(path);
    const auto node = std::find_if(it->second.begin(), it->second.end(), [&](const Node& n) { return n.name == leaf; });
    return node == it->second.end() ? nullptr : &*node;
  }
  const Node* Find(const std::string& path) const { return const_cast<FakeFileSearchSystem*>(this)->Find(path); }
  void Erase(const std::string& path) {
    auto& entries = folders_[Parent(path)];
    const std::string leaf = Leaf(path);
    entries.erase(std::find_if(entries.begin(), entries.end(), [&](const Node& n) { return n.name == leaf; }));
  }

  std::map<std::string, std::vector<Node>> folders_{{"C:\\", {}}};
  std::set<std::string> locked_;
};

}  // namespace vantrel::script::testing
