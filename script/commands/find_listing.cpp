#include "vantrel/script/commands/find_listing.h"

#include <deque>

namespace vantrel::script {

namespace {

constexpr std::string_view kAllEntries = "*";

// A mask that every name matches needs no listing of its own: the one listing of everything
// serves for the sub-folders and the files.
bool MatchesEverything(std::string_view mask) noexcept { return mask == "*" || mask == "*.*"; }

// The search keeps one set of buffers per folder depth and reuses them from folder to folder, so
// that listing a large tree costs no allocation per entry: a search is bound by the system's find
// calls and should cost little more than they do.
class Lister {
 public:
  Lister(FileSearchSystem& system, const std::string& mask, ListingOptions options, ListingSink& sink,
         ListingObserver* observer)
      : system_(system),
        mask_(mask),
        options_(options),
        sink_(sink),
        observer_(observer),
        matchAll_(MatchesEverything(mask)) {}

  void Run(const std::string& folder) {
    LevelAt(0).folder = folder;
    Search(0);
  }

 private:
  struct Entry {
    std::size_t offset;  // of the name in Level::names
    std::size_t size;
    bool folder;
    bool link;
  };
  struct Level {
    std::string folder;  // the folder listed at this depth, with its separator
    std::string names;   // the names of its entries, back to back
    std::vector<Entry> entries;
  };

  class Collector final : public FolderVisitor {
   public:
    Collector(Level& level, bool folders, bool files) : level_(level), folders_(folders), files_(files) {}
    void Entry(std::string_view name, bool folder, bool link) override {
      if (folder ? !folders_ : !files_) return;
      level_.entries.push_back({level_.names.size(), name.size(), folder, link});
      level_.names.append(name);
    }

   private:
    Level& level_;
    const bool folders_;
    const bool files_;
  };

  // A deque: references to a level stay valid while deeper levels are added.
  Level& LevelAt(std::size_t depth) {
    if (depth == levels_.size()) levels_.emplace_back();
    return levels_[depth];
  }

  std::string_view NameOf(const Level& level, const Entry& entry) const {
    return std::string_view(level.names).substr(entry.offset, entry.size);
  }

  void Search(std::size_t depth) {
    if (Stopped()) return;
    if (observer_ != nullptr) observer_->FolderVisited();
    Level& level = LevelAt(depth);
    level.names.clear();
    level.entries.clear();
    Collector all(level, true, matchAll_);
    system_.ListFolder(level.folder, kAllEntries, all);
    if (!matchAll_) {
      Collector files(level, false, true);
      system_.ListFolder(level.folder, mask_, files);
    }

    for (const Entry& entry : level.entries) {
      if (!entry.folder) continue;
      if (options_.searchSubfolders && !entry.link) {
        LevelAt(depth + 1).folder.assign(level.folder).append(NameOf(level, entry)).append(1, '\\');
        Search(depth + 1);
        if (Stopped()) return;
      }
      if (options_.listFolders) {
        path_.assign(level.folder).append(NameOf(level, entry));
        sink_.Add(path_, true, entry.link);
      }
    }
    for (const Entry& entry : level.entries) {
      if (entry.folder) continue;
      if (Stopped()) return;
      path_.assign(level.folder).append(NameOf(level, entry));
      sink_.Add(path_, false, entry.link);
      if (observer_ != nullptr) observer_->FileFound(path_);
    }
  }

  bool Stopped() {
    if (stopped_) return true;
    stopped_ = observer_ != nullptr && observer_->StopRequested();
    return stopped_;
  }

  FileSearchSystem& system_;
  const std::string& mask_;
  const ListingOptions options_;
  ListingSink& sink_;
  ListingObserver* const observer_;
  const bool matchAll_;
  bool stopped_ = false;
  std::deque<Level> levels_;
  std::string path_;  // the item being handed on
};

class ListCollector final : public ListingSink {
 public:
  void Add(std::string_view path, bool folder, bool link) override { items.push_back({std::string(path), folder, link}); }
  std::vector<ListedPath> items;
};

// Plain loops rather than the library's character searches: these run for every item of a large
// listing, and a search through a set of characters calls into the C runtime once per character.
void AppendItem(std::string& text, std::string_view item) {
  bool quotes = false;
  bool innerQuote = false;
  for (const char c : item) {
    if (c == ' ' || c == '|') quotes = true;
    if (c == '"') quotes = innerQuote = true;
  }
  if (!quotes) {
    text.append(item);
    return;
  }
  text += '"';
  if (innerQuote) {
    for (const char c : item) {
      if (c == '"') text += '"';
      text += c;
    }
  } else {
    text.append(item);
  }
  text += '"';
}

}  // namespace

FolderAndMask SplitFolderAndMask(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  if (last == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, last + 1)), std::string(path.substr(last + 1))};
}

void ListFiles(FileSearchSystem& system, const std::string& folder, const std::string& mask, ListingOptions options,
               ListingSink& sink, ListingObserver* observer) {
  Lister(system, mask, options, sink, observer).Run(folder);
}

std::vector<ListedPath> ListFiles(FileSearchSystem& system, const std::string& folder, const std::string& mask,
                                  ListingOptions options, ListingObserver* observer) {
  ListCollector collector;
  ListFiles(system, folder, mask, options, collector, observer);
  return std::move(collector.items);
}

void FileListText::Add(std::string_view path, bool, bool) {
  if (count_++ != 0) text_ += '|';
  AppendItem(text_, path);
}

}  // namespace vantrel::script
