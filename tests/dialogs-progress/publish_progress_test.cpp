// The worker side: what PublishProgress writes, and that a reader never pairs a new position with
// an old range.

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {
namespace {

struct PublishCase {
  const char* name;
  const char* text;
  std::int64_t position;
  // Expected afterwards: status text, and minimum/maximum/position joined by "/".
  const char* status;
  const char* numbers;
};
void PrintTo(const PublishCase& c, std::ostream* out) { *out << c.name; }


class PublishProgressTest : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PublishProgressTest, WritesOnlyWhatTheCallCarries) {
  TVariableManager store;
  store.Set(kThProgressText, "old");
  store.Set(kThMin, "1");
  store.Set(kThMax, "2");
  store.Set(kThProgress, "3");
  store.Set(kLastDelegateTick, "0");
  const PublishCase& c = GetParam();

  PublishProgress(store, 777, c.text, 10, 5000000000, c.position);

  EXPECT_EQ(store.Get(kLastDelegateTick), "777");
  EXPECT_EQ(store.Get(kThProgressText), c.status);
  EXPECT_EQ(store.Get(kThMin) + "/" + store.Get(kThMax) + "/" + store.Get(kThProgress), c.numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PublishProgressTest,
    ::testing::Values(PublishCase{"TextAndNumbers", "Copying a.txt", 42, "Copying a.txt", "10/5000000000/42"},
                      PublishCase{"NumbersOnly", "$IGNORE$", 42, "old", "10/5000000000/42"},
                      PublishCase{"OnlyTheTick", "$IGNORE$", -1, "old", "1/2/3"},
                      PublishCase{"ClearedLine", "", -1, "", "1/2/3"},  // what an installer start sends
                      PublishCase{"Republished", "$ZEPH$", 42, "old", "1/2/3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each publication is a consistent triple (maximum = 10 x position, minimum = position); read
// together under one lock they must never mix two publications.
TEST(PublishProgressTriple, ReaderNeverSeesAMixedTriple) {
  TVariableManager store;
  PublishProgress(store, 0, "", 0, 0, 0);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (std::int64_t i = 1; i <= 200000; ++i) PublishProgress(store, 0, "$IGNORE$", i, i * 10, i);
    done = true;
  });
  int mixed = 0;
  int reads = 0;
  while (!done || reads == 0) {
    const std::vector<std::string> triple = store.GetAll({kThMin, kThMax, kThProgress});
    const std::int64_t minimum = std::stoll(triple[0]);
    if (std::stoll(triple[2]) != minimum || std::stoll(triple[1]) != minimum * 10) ++mixed;
    ++reads;
  }
  worker.join();
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

}  // namespace
}  // namespace vantrel::script
