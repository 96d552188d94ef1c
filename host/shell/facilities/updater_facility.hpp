#pragma once
// Signed self-update for the page: "check" asks the release feed, "download" and "install"
// (or both at once) fetch the offered archive with progress events, verify it against the
// build's key and swap it in for the installed folder. The page then relaunches through the
// process facility.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/facility.hpp"
#include "update/update_client.hpp"

namespace vlm::shell {

class UpdaterFacility final : public Facility {
 public:
  explicit UpdaterFacility(UpdaterSettings settings);
  // Stops requests in flight and waits for their threads.
  ~UpdaterFacility() override;

  std::string_view name() const override { return "updater"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

 private:
  struct Offer {
    update::UpdateOffer offer;
    std::optional<std::string> archive;  // once downloaded
  };

  void check(App& app, const nlohmann::json& args, CommandReply reply);
  void download(App& app, const nlohmann::json& args, CommandReply reply, bool then_install);
  void install(const nlohmann::json& args, CommandReply reply);
  // Runs `work` on a thread of its own.
  void spawn(std::function<void()> work);
  // The offer a page handle names, or an error sentence.
  Result<update::UpdateOffer> offer_for(const nlohmann::json& args);
  Status install_archive(const std::string& archive, const update::UpdateOffer& offer);

  UpdaterSettings settings_;
  update::UpdaterHttp http_;
  // Why this build offers nothing, when it cannot update at all.
  std::optional<std::string> disabled_;
  Result<std::filesystem::path> installed_;

  std::mutex mutex_;
  std::map<long long, Offer> offers_;
  long long next_rid_ = 1;
  bool installing_ = false;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
};

}  // namespace vlm::shell
