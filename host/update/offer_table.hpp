#pragma once
// The updates offered to the page and the one download or install that may run at a time.
// Each step is a single transition under one lock, so a check that replaces the offers can
// never meet a download or an install half-way through taking one.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "update/update_client.hpp"

namespace vlm::update {

inline constexpr std::string_view stale_handle_error = "The update handle is no longer valid.";
inline constexpr std::string_view busy_error = "An update is already being downloaded.";
inline constexpr std::string_view not_downloaded_error = "The update has not been downloaded yet.";

// A running download or install: what it works on, and the ticket that ends it.
struct OfferJob {
  long long ticket = 0;
  long long rid = 0;
  UpdateOffer offer;
  std::string archive;  // an install's downloaded archive
};

class OfferTable {
 public:
  // Keeps only this offer (the page asks once per load) and returns its handle.
  long long publish(UpdateOffer offer);

  // Fails with `stale_handle_error` or `busy_error`.
  Result<OfferJob> start_download(long long rid);
  // Hands over the archive a download kept; fails as start_download, or with
  // `not_downloaded_error`.
  Result<OfferJob> start_install(long long rid);
  // Ends the download and keeps its archive for a later install; fails with
  // `stale_handle_error` when a newer check replaced the offer meanwhile.
  Status keep_download(const OfferJob& job, std::string archive);
  // Ends the job; nothing happens when it has ended already.
  void end(const OfferJob& job);

  bool busy() const;

 private:
  struct Entry {
    UpdateOffer offer;
    std::optional<std::string> archive;
  };
  Result<OfferJob> start(long long rid, bool take_archive);

  mutable std::mutex mutex_;
  std::map<long long, Entry> offers_;
  long long next_rid_ = 1;
  long long running_ = 0;  // the ticket of the running job, 0 for none
  long long next_ticket_ = 1;
};

}  // namespace vlm::update
