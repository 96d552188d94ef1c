#pragma once
// Signed self-update for the page: "check" asks the release feed, "download" and "install"
// (or both at once) fetch the offered archive with progress events, verify it against the
// build's key and swap it in for the installed folder. The page then relaunches through the
// process facility. Checks run on one worker, downloads and installs on another; stop() ends
// both before the process exits.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/app_context.hpp"
#include "shell/facilities/work_lane.hpp"
#include "shell/facility.hpp"
#include "update/offer_table.hpp"
#include "update/update_client.hpp"

namespace vlm::shell {

class UpdaterFacility final : public Facility {
 public:
  explicit UpdaterFacility(UpdaterSettings settings);
  // Stops first (see stop()).
  ~UpdaterFacility() override;

  std::string_view name() const override { return "updater"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

  // Ends the request or install in flight, drops what waits and joins both workers; later
  // operations fail. Call it before the process exits. Safe to call more than once.
  void stop();

 private:
  void check(App& app, const nlohmann::json& args, CommandReply reply);
  void download(App& app, const nlohmann::json& args, CommandReply reply, bool then_install);
  void install(App& app, const nlohmann::json& args, CommandReply reply);
  Status install_archive(const std::string& archive, const update::UpdateOffer& offer);
  // Runs first on the install worker: clears what an interrupted earlier install left beside
  // the installed folder.
  void tidy_previous_install();

  UpdaterSettings settings_;
  update::UpdaterHttp http_;
  // Why this build offers nothing, when it cannot update at all.
  std::optional<std::string> disabled_;
  Result<std::filesystem::path> installed_;
  // Watched by the requests (and the install) in flight.
  std::atomic<bool> stopping_{false};
  update::OfferTable offers_;
  // Last, so that their threads end before anything they use goes.
  WorkLane checks_;
  WorkLane installs_;
};

}  // namespace vlm::shell
