#pragma once
// The folder listing shared by "Find All Files" (on its worker thread) and "Delete Files
// Recursive" (on the main thread), and the list text "Find All Files" stores.
//
// Order of a listing: for each folder, first every sub-folder in the order the system lists it
// (its own listing when sub-folders are searched, then its path when folders are listed), then the
// folder's files that match the mask, as full paths. Links to folders are listed like folders but
// never searched: a link loop would otherwise never end, and a search must not leave the tree it
// was given.

#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/commands/find_file_system.h"

namespace vantrel::script {

struct FolderAndMask {
  std::string folder;  // up to and including the last "\", "/" or ":"; empty when there is none
  std::string mask;    // the rest
};

// Splits a path with a file mask ("C:\data\*.txt") into its folder ("C:\data\") and its mask
// ("*.txt").
FolderAndMask SplitFolderAndMask(std::string_view path);

struct ListingOptions {
  bool searchSubfolders = false;
  bool listFolders = false;
};

// Receives the listing, item by item in its order. path is valid during the call only.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  virtual void Add(std::string_view path, bool folder, bool link) = 0;
};

// The worker's view of a running listing: progress reports and the stop request.
class ListingObserver {
 public:
  virtual ~ListingObserver() = default;
  // Before each folder is listed.
  virtual void FolderVisited() = 0;
  // For each file added; path is valid during the call only.
  virtual void FileFound(std::string_view path) = 0;
  // Asked before each folder and each file; true ends the listing with what it has so far.
  virtual bool StopRequested() = 0;
};

// Lists folder (as split off by SplitFolderAndMask) for mask into sink. observer may be null.
void ListFiles(FileSearchSystem& system, const std::string& folder, const std::string& mask, ListingOptions options,
               ListingSink& sink, ListingObserver* observer = nullptr);

struct ListedPath {
  std::string path;
  bool folder = false;
  bool link = false;
};

// The listing as a list.
std::vector<ListedPath> ListFiles(FileSearchSystem& system, const std::string& folder, const std::string& mask,
                                  ListingOptions options, ListingObserver* observer = nullptr);

// The list as "Find All Files" stores it: items separated by "|", an item that holds a blank, a
// double quote or "|" enclosed in double quotes with its own double quotes doubled. (Windows file
// names hold neither quotes nor "|"; the rule still keeps every list readable back.)
class FileListText final : public ListingSink {
 public:
  void Add(std::string_view path, bool folder, bool link) override;
  std::string Take() noexcept { return std::move(text_); }

 private:
  std::string text_;
  std::size_t count_ = 0;
};

}  // namespace vantrel::script
