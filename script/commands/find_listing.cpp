#include "vantrel/script/commands/find_listing.h"

namespace vantrel::script {

namespace {

constexpr std::string_view kAllEntries = "*";

// A mask that every name matches needs no listing of its own: the one listing of everything
// serves for the sub-folders and the files.
bool MatchesEverything(std::string_view mask) noexcept { return mask == "*" || mask == "*.*"; }

class Lister {
 public:
  Lister(FileSearchSystem& system, const std::string& mask, ListingOptions options, ListingObserver* observer)
      : system_(system), mask_(mask), options_(options), observer_(observer), matchAll_(MatchesEverything(mask)) {}

  void Search(const std::string& folder) {
    if (Stopped()) return;
    if (observer_ != nullptr) observer_->FolderVisited();
    std::vector<FolderEntry> entries;
    system_.ListFolder(folder, kAllEntries, entries);
    std::string path;
    for (const FolderEntry& entry : entries) {
      if (!entry.folder) continue;
      path.assign(folder).append(entry.name);
      if (options_.searchSubfolders && !entry.link) {
        Search(path + '\\');
        if (Stopped()) return;
      }
      if (options_.listFolders) items_.push_back({path, true, entry.link});
    }
    if (!matchAll_) system_.ListFolder(folder, mask_, entries);
    for (FolderEntry& entry : entries) {
      if (entry.folder) continue;
      if (Stopped()) return;
      path.assign(folder).append(entry.name);
      items_.push_back({path, false, entry.link});
      if (observer_ != nullptr) observer_->FileFound(path);
    }
  }

  std::vector<ListedPath> Take() { return std::move(items_); }

 private:
  bool Stopped() {
    if (stopped_) return true;
    stopped_ = observer_ != nullptr && observer_->StopRequested();
    return stopped_;
  }

  FileSearchSystem& system_;
  const std::string& mask_;
  const ListingOptions options_;
  ListingObserver* const observer_;
  const bool matchAll_;
  bool stopped_ = false;
  std::vector<ListedPath> items_;
};

bool NeedsQuotes(std::string_view item) noexcept {
  return item.find_first_of(" \"|") != std::string_view::npos;
}

}  // namespace

FolderAndMask SplitFolderAndMask(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  if (last == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, last + 1)), std::string(path.substr(last + 1))};
}

std::vector<ListedPath> ListFiles(FileSearchSystem& system, const std::string& folder, const std::string& mask,
                                  ListingOptions options, ListingObserver* observer) {
  Lister lister(system, mask, options, observer);
  lister.Search(folder);
  return lister.Take();
}

std::string EncodeFileList(const std::vector<ListedPath>& items) {
  std::size_t size = items.size();
  for (const ListedPath& item : items) size += item.path.size() + 2;
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) text += '|';
    const std::string& item = items[i].path;
    if (!NeedsQuotes(item)) {
      text += item;
      continue;
    }
    text += '"';
    for (const char c : item) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

}  // namespace vantrel::script
