// The store's change watch the interpreter reads its switches by, and its lock under contention.

#include <gtest/gtest.h>

#include <thread>

#include "vantrel/script/variable_manager.h"

namespace vantrel::script {
namespace {

TEST(StoreWatch, GenerationMovesOnlyWhenAWatchedVariableChanges) {
  TVariableManager store;
  store.Set("title", "Old");
  store.Watch({"TITLE", "LANGUAGE"});
  auto generation = store.WatchedGeneration();
  // Reports whether the generation moved since the last call and makes the new value the baseline,
  // so each check sees only the step just before it.
  const auto moved = [&] {
    const auto now = store.WatchedGeneration();
    const bool changed = now != generation;
    generation = now;
    return changed;
  };
  store.Set("OTHER", "1");
  EXPECT_FALSE(moved()) << "unwatched name";
  // Names match ignoring case, so "Title" reaches the watched TITLE, but assigning an equal value
  // leaves the generation alone.
  store.Assign("Title", "Old", "x");
  EXPECT_FALSE(moved()) << "same value";
  store.Assign("TITLE", "New", "x");
  EXPECT_TRUE(moved()) << "changed value";
  store.Initialise("language", "German", "x");
  EXPECT_TRUE(moved()) << "created";
  store.Remove("Language");
  EXPECT_TRUE(moved()) << "removed";
  store.Remove("Language");
  // Removing a name that is already gone changes nothing, so the generation holds.
  EXPECT_FALSE(moved()) << "removing what is not there";
  store.Clear();
  EXPECT_TRUE(moved()) << "cleared";
  // Clear drops the variables but keeps the watch list, so recreating TITLE moves the generation
  // again.
  store.Set("TITLE", "Again");
  EXPECT_TRUE(moved()) << "created after Clear";
}

TEST(StoreLock, ThreadsSharingTheStoreSeeWholeValues) {
  TVariableManager store;
  store.Set("SHARED", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  const std::string a(40, 'a');
  const std::string b(40, 'b');
  std::atomic<bool> torn{false};
  // Each thread writes its own 40-character value and reads the shared one back. Anything other
  // than one of the two whole strings marks a torn read.
  auto work = [&](const std::string& mine, const std::string& own) {
    for (int i = 0; i < 20000; ++i) {
      store.Set("SHARED", mine);
      store.Set(own, std::to_string(i));
      const std::string seen = store.Get("SHARED");
      if (seen != a && seen != b) torn = true;
    }
  };
  std::thread first(work, a, "FIRST");
  std::thread second(work, b, "SECOND");
  first.join();
  second.join();
  EXPECT_FALSE(torn.load());
  // Each thread's last write to its own name is i = 19999, so both counters must hold that.
  EXPECT_EQ(store.Get("FIRST"), "19999");
  EXPECT_EQ(store.Get("SECOND"), "19999");
}

}  // namespace
}  // namespace vantrel::script
