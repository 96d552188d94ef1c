/*
 * Hands out update offers by handle and lets one job run at a time. A start method copies the
 * offer into an OfferJob and marks its ticket as running; keep_download or end clears that mark.
 * Handles are not reused, so publishing makes earlier ones stale, yet a running job stays busy
 * until it ends.
 */
#include "update/offer_table.hpp"

namespace vlm::update {

long long OfferTable::publish(UpdateOffer offer) {
  std::lock_guard lock(mutex_);
  const long long rid = next_rid_++;
  offers_.clear();
  offers_.emplace(rid, Entry{std::move(offer), std::nullopt});
  return rid;
}

Result<OfferJob> OfferTable::start(long long rid, bool take_archive) {
  std::lock_guard lock(mutex_);
  const auto found = offers_.find(rid);
  if (found == offers_.end()) return make_error(std::string(stale_handle_error));
  if (running_ != 0) return make_error(std::string(busy_error));
  OfferJob job{next_ticket_, rid, found->second.offer, {}};
  if (take_archive) {
    auto& kept = found->second.archive;
    if (!kept) return make_error(std::string(not_downloaded_error));
    job.archive = std::move(*kept);
    // A moved-from optional still counts as filled; without the reset a second install would get
    // an emptied archive.
    kept.reset();
  }
  running_ = next_ticket_++;
  return job;
}

Result<OfferJob> OfferTable::start_download(long long rid) { return start(rid, false); }

Result<OfferJob> OfferTable::start_install(long long rid) { return start(rid, true); }

Status OfferTable::keep_download(const OfferJob& job, std::string archive) {
  std::lock_guard lock(mutex_);
  // Released before the lookup, so a download whose offer was replaced still frees the table.
  if (running_ == job.ticket) running_ = 0;
  const auto found = offers_.find(job.rid);
  if (found == offers_.end()) return make_error(std::string(stale_handle_error));
  found->second.archive = std::move(archive);
  return Status::success();
}

void OfferTable::end(const OfferJob& job) {
  std::lock_guard lock(mutex_);
  if (running_ == job.ticket) running_ = 0;
}

bool OfferTable::busy() const {
  std::lock_guard lock(mutex_);
  return running_ != 0;
}

}  // namespace vlm::update
