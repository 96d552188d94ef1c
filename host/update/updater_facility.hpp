#pragma once
// Signed self-update for the page: "check" asks the release feed, "download" and "install"
// (or both at once) fetch the offered archive with progress events, verify it against the
// build's key and swap it in for the installed folder. The page then relaunches through the
// process facility. Its settings come from the application context when the shell starts it.
// Checks run on one worker, downloads and installs on another; stop() ends both before the
// process exits.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/app_context.hpp"
#include "shell/facilities/work_lane.hpp"
#include "shell/facility.hpp"
#include "update/offer_table.hpp"
#include "update/update_client.hpp"

namespace vlm::update {

class UpdaterFacility final : public shell::Facility {
 public:
  // Offers nothing until started.
  UpdaterFacility();
  // Stops first (see stop()).
  ~UpdaterFacility() override;

  std::string_view name() const override { return "updater"; }
  // Takes the feed address, key, version and identifier of `context.updater`, and tidies what
  // an interrupted earlier install left. Call once, before any operation.
  void start(const shell::AppContext& context) override;
  bool handle(shell::App& app, std::string_view operation, const nlohmann::json& args,
              shell::CommandReply& reply) override;

  // Ends the request or install in flight, drops what waits and joins both workers; later
  // operations fail. Call it before the process exits. Safe to call more than once.
  void stop();

 private:
  void check(shell::App& app, const nlohmann::json& args, shell::CommandReply reply);
  void download(shell::App& app, const nlohmann::json& args, shell::CommandReply reply,
                bool then_install);
  void install(shell::App& app, const nlohmann::json& args, shell::CommandReply reply);
  Status install_archive(const std::string& archive, const UpdateOffer& offer);
  // Runs first on the install worker: clears what an interrupted earlier install left beside
  // the installed folder.
  void tidy_previous_install();

  shell::UpdaterSettings settings_;
  UpdaterHttp http_;
  // Why this build offers nothing, when it cannot update at all.
  std::optional<std::string> disabled_;
  Result<std::filesystem::path> installed_;
  // Watched by the requests (and the install) in flight.
  std::atomic<bool> stopping_{false};
  OfferTable offers_;
  // Last, so that their threads end before anything they use goes.
  shell::WorkLane checks_;
  shell::WorkLane installs_;
};

}  // namespace vlm::update
