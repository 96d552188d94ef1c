// The offer table: a check that replaces the offer, a download and an install meet only in
// whole steps, so a stale handle is refused with its sentence and never half-used.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "update/offer_table.hpp"

namespace vlm::update {
namespace {

UpdateOffer offer_of(const std::string& version) {
  return UpdateOffer{*parse_version(version), "0.1.4", std::nullopt, std::nullopt,
                     DownloadEntry{"https://127.0.0.1/" + version + ".tar.gz", "c2ln"}};
}

TEST(OfferTable, StepsInTurn) {
  OfferTable table;
  const long long first = table.publish(offer_of("0.1.5"));

  EXPECT_EQ(table.start_install(first).error(), not_downloaded_error);
  auto download = table.start_download(first);
  ASSERT_TRUE(download.ok());
  EXPECT_EQ(download->offer.version.to_string(), "0.1.5");
  EXPECT_EQ(table.start_download(first).error(), busy_error);
  EXPECT_EQ(table.start_install(first).error(), busy_error);
  ASSERT_TRUE(table.keep_download(*download, "archive"));
  EXPECT_FALSE(table.busy());

  auto install = table.start_install(first);
  ASSERT_TRUE(install.ok());
  EXPECT_EQ(install->archive, "archive");
  table.end(*install);
  // The archive went to that install; a retry has to download again.
  EXPECT_EQ(table.start_install(first).error(), not_downloaded_error);
}

TEST(OfferTable, ANewCheckDuringADownloadLeavesTheOldHandleStale) {
  OfferTable table;
  const long long first = table.publish(offer_of("0.1.5"));
  auto download = table.start_download(first);
  ASSERT_TRUE(download.ok());

  const long long second = table.publish(offer_of("0.1.6"));
  EXPECT_NE(second, first);
  // Another job still runs: the new offer waits its turn.
  EXPECT_EQ(table.start_download(second).error(), busy_error);

  const Status kept = table.keep_download(*download, "archive of 0.1.5");
  EXPECT_EQ(kept.error(), stale_handle_error);
  EXPECT_FALSE(table.busy());
  EXPECT_EQ(table.start_install(first).error(), stale_handle_error);
  EXPECT_EQ(table.start_download(first).error(), stale_handle_error);
  EXPECT_EQ(table.start_install(second).error(), not_downloaded_error);
}

TEST(OfferTable, EndingAJobTwiceDoesNotEndTheNextOne) {
  OfferTable table;
  const long long rid = table.publish(offer_of("0.1.5"));
  auto first = table.start_download(rid);
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(table.keep_download(*first, "archive"));
  auto install = table.start_install(rid);
  ASSERT_TRUE(install.ok());
  table.end(*first);
  EXPECT_TRUE(table.busy());
  table.end(*install);
  EXPECT_FALSE(table.busy());
}

// Checks replace the offer while two page commands keep taking it: every answer is one of the
// table's sentences, and never do two jobs run at once.
TEST(OfferTable, ChecksRacingDownloadsAndInstalls) {
  OfferTable table;
  std::atomic<long long> latest = table.publish(offer_of("0.1.5"));
  std::atomic<bool> done{false};
  std::atomic<int> running{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> unknown{0};
  std::atomic<int> jobs{0};
  const std::set<std::string> sentences{std::string(stale_handle_error), std::string(busy_error),
                                        std::string(not_downloaded_error)};

  std::thread checks([&] {
    // On a loaded machine the commands' threads may not be scheduled before 20000 offers are
    // out, so checks go on until some jobs have really raced them (with a bound, so a table
    // that refuses every job fails the test instead of hanging it).
    for (int i = 0; i < 20000 || (jobs.load() < 200 && i < 5000000); ++i)
      latest = table.publish(offer_of("0.1." + std::to_string(i)));
    done = true;
  });
  auto commands = [&] {
    while (!done) {
      const long long rid = latest;
      auto job = table.start_download(rid);
      if (!job) {
        if (!sentences.contains(job.error())) ++unknown;
        job = table.start_install(rid);
        if (!job) {
          if (!sentences.contains(job.error())) ++unknown;
          continue;
        }
      }
      ++jobs;
      if (++running > 1) ++overlaps;
      const bool was_download = job->archive.empty();
      --running;
      if (was_download) {
        const Status kept = table.keep_download(*job, "archive");
        if (!kept && kept.error() != stale_handle_error) ++unknown;
      } else {
        table.end(*job);
      }
    }
  };
  std::thread first(commands), second(commands);
  checks.join();
  first.join();
  second.join();

  EXPECT_GT(jobs.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(unknown.load(), 0);
  EXPECT_FALSE(table.busy());
}

}  // namespace
}  // namespace vlm::update
