/*
 * Checks for, downloads and installs updates: handle() validates a request on the calling thread,
 * then a worker does the slow part and sends its answer back through the main loop. A check has to
 * come first, since it stores the offer and gives the page its rid, by which download and install
 * find it. A download either installs at once or leaves the archive in the offer for a later
 * install. The mutex guards the offers, the worker list and the installing_ flag, which admits one
 * download or install at a time, while stopping_ tells running work to end.
 */
#include "shell/facilities/updater_facility.hpp"

#include <regex>

#include <nlohmann/json.hpp>

#include "shell/gtk/main_loop.hpp"
#include "update/installer.hpp"

namespace vlm::shell {

namespace {

constexpr std::string_view no_key_error = "This build has no update key; updates are turned off.";

// Replies must be given on the main thread, so workers answer through here. The lambda is mutable
// because it moves the result out when it runs.
void reply_later(CommandReply reply, Result<nlohmann::ordered_json> result) {
  gtk::post_to_main_loop([reply = std::move(reply), result = std::move(result)]() mutable {
    reply(std::move(result));
  });
}

// Progress events go to the page under a name it picked: "vlm-update-" and lower-case words.
bool valid_channel(const std::string& name) {
  // The whole name must match: "vlm-update-7f" passes, while "vlm-update-" and names with capitals
  // or spaces fail. The pattern is compiled once, on first use.
  static const std::regex pattern("vlm-update-[a-z0-9-]{1,64}");
  return std::regex_match(name, pattern);
}

}  // namespace

UpdaterFacility::UpdaterFacility(UpdaterSettings settings)
    : settings_(std::move(settings)), installed_(update::installed_folder_of("/proc/self/exe")) {
  http_.user_agent = "radio-velmora-updater/" + settings_.current_version;
  // The HTTP settings hold a pointer to the flag, so setting it in the destructor reaches requests
  // already running.
  http_.cancelled = &stopping_;
  // A rejected endpoint takes precedence over a missing key as the reason. Either one makes check,
  // download and install answer with that error.
  if (Status secure = update::check_endpoints({settings_.endpoint}); !secure)
    disabled_ = secure.error();
  else if (settings_.public_key.empty())
    disabled_ = std::string(no_key_error);
}

UpdaterFacility::~UpdaterFacility() {
  stopping_ = true;
  // The threads are taken out under the lock but joined without it. A worker locks the same mutex
  // to finish its job, so joining while holding it would deadlock.
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (std::thread& worker : workers)
    if (worker.joinable()) worker.join();
}

bool UpdaterFacility::handle(App& app, std::string_view operation, const nlohmann::json& args,
                             CommandReply& reply) {
  if (operation == "check") {
    check(app, args, std::move(reply));
  } else if (operation == "download") {
    download(app, args, std::move(reply), false);
  } else if (operation == "download_and_install") {
    download(app, args, std::move(reply), true);
  } else if (operation == "install") {
    install(args, std::move(reply));
  } else {
    return false;
  }
  return true;
}

void UpdaterFacility::spawn(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  workers_.emplace_back(std::move(work));
}

void UpdaterFacility::check(App&, const nlohmann::json& args, CommandReply reply) {
  if (disabled_) {
    reply(make_error(*disabled_));
    return;
  }
  update::CheckRequest request{{settings_.endpoint},
                               settings_.current_version,
                               update::build_platform_keys(),
                               update::default_limit};
  // The page's timeout is in milliseconds and counts only above 0 and below 3,600,000 (one hour);
  // otherwise the default limit stays.
  if (const auto timeout = args.find("timeout"); timeout != args.end() && timeout->is_number() &&
                                                 timeout->get<double>() > 0 &&
                                                 timeout->get<double>() < 3'600'000)
    request.limit = std::chrono::milliseconds(static_cast<long long>(timeout->get<double>()));

  spawn([this, request, reply = std::move(reply)]() mutable {
    auto outcome = update::check_for_update(http_, request);
    if (!outcome) return reply_later(std::move(reply), Error{outcome.error()});
    // A null result tells the page that there is no newer version, as opposed to an error.
    if (!outcome->has_value()) return reply_later(std::move(reply), nlohmann::ordered_json());

    const update::UpdateOffer& offer = **outcome;
    nlohmann::ordered_json description;
    {
      // The rid grows with every offer and the older ones are dropped. If one check gave rid 4 and
      // the next gives 5, a download asking for 4 is told that its handle is no longer valid.
      std::lock_guard lock(mutex_);
      const long long rid = next_rid_++;
      // Only the newest offer is kept: the page asks once per load.
      offers_.clear();
      offers_.emplace(rid, Offer{offer, std::nullopt});
      description["rid"] = rid;
    }
    description["currentVersion"] = offer.current_version;
    description["version"] = offer.version.to_string();
    description["date"] = offer.date ? nlohmann::ordered_json(*offer.date) : nullptr;
    description["body"] = offer.body ? nlohmann::ordered_json(*offer.body) : nullptr;
    reply_later(std::move(reply), std::move(description));
  });
}

Result<update::UpdateOffer> UpdaterFacility::offer_for(const nlohmann::json& args) {
  const auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer())
    return make_error("invalid args `rid` for command `download_and_install`");
  std::lock_guard lock(mutex_);
  const auto found = offers_.find(rid->get<long long>());
  if (found == offers_.end()) return make_error("The update handle is no longer valid.");
  // Returns a copy, so a worker keeps its offer even if a later check clears the table.
  return found->second.offer;
}

Status UpdaterFacility::install_archive(const std::string& archive,
                                        const update::UpdateOffer& offer) {
  // An unknown installed folder is reported only here, so checks and plain downloads still work
  // without one.
  if (!installed_) return Error{installed_.error()};
  update::InstallRequest request;
  // A view of the caller's bytes, not a copy: the archive must outlive the install call.
  request.archive = {reinterpret_cast<const unsigned char*>(archive.data()), archive.size()};
  request.public_key_base64 = settings_.public_key;
  request.signature_base64 = offer.download.signature;
  request.installed = *installed_;
  request.identifier = settings_.identifier;
  request.current_version = settings_.current_version;
  request.platform_keys = update::build_platform_keys();
  request.cancelled = &stopping_;
  return update::install_update(request);
}

void UpdaterFacility::download(App& app, const nlohmann::json& args, CommandReply reply,
                               bool then_install) {
  if (disabled_) return reply(make_error(*disabled_));
  auto offer = offer_for(args);
  if (!offer) return reply(Error{offer.error()});
  const auto channel = args.find("onEvent");
  if (channel == args.end() || !channel->is_string() || !valid_channel(channel->get<std::string>()))
    return reply(make_error("invalid args `onEvent` for command `download`"));
  {
    // Testing and setting the flag under one lock keeps two requests from both getting through.
    // Every check that can refuse the request comes before this, so an early return cannot leave
    // the flag set.
    std::lock_guard lock(mutex_);
    if (installing_) return reply(make_error("An update is already being downloaded."));
    installing_ = true;
  }
  // Cannot throw: offer_for has already found an integer here.
  const long long rid = args.at("rid").get<long long>();

  spawn([this, &app, rid, offer = std::move(*offer), event = channel->get<std::string>(),
         then_install, reply = std::move(reply)]() mutable {
    // Progress is reported on the worker, so each event is posted to the main loop with its own
    // copy of the name and payload.
    auto emit = [&app, event](nlohmann::json payload) {
      gtk::post_to_main_loop(
          [&app, event, payload = std::move(payload)] { app.emit(event, payload); });
    };
    update::DownloadProgress progress;
    progress.started = [&](std::optional<std::uint64_t> length) {
      nlohmann::json data = nlohmann::json::object();
      if (length) data["contentLength"] = *length;
      emit({{"event", "Started"}, {"data", data}});
    };
    progress.chunk = [&](std::size_t length) {
      emit({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
    };
    progress.finished = [&] { emit({{"event", "Finished"}}); };

    auto archive = update::download_update(http_, {offer.download.url}, progress);
    Status status = archive ? Status::success() : Status(Error{archive.error()});
    if (archive && then_install) {
      status = install_archive(*archive, offer);
    } else if (archive) {
      // The offer may have been replaced during the download; the bytes are then dropped, as no
      // valid rid could reach them.
      std::lock_guard lock(mutex_);
      if (auto found = offers_.find(rid); found != offers_.end())
        found->second.archive = std::move(*archive);
    }
    {
      // Cleared before the reply is posted, so a page that sends its next command on receiving the
      // answer is not refused as busy.
      std::lock_guard lock(mutex_);
      installing_ = false;
    }
    reply_later(std::move(reply), status ? Result<nlohmann::ordered_json>(nlohmann::ordered_json())
                                         : Result<nlohmann::ordered_json>(Error{status.error()}));
  });
}

void UpdaterFacility::install(const nlohmann::json& args, CommandReply reply) {
  if (disabled_) return reply(make_error(*disabled_));
  auto offer = offer_for(args);
  if (!offer) return reply(Error{offer.error()});
  std::string archive;
  {
    std::lock_guard lock(mutex_);
    auto& kept = offers_.at(args.at("rid").get<long long>()).archive;
    if (!kept) return reply(make_error("The update has not been downloaded yet."));
    if (installing_) return reply(make_error("An update is already being downloaded."));
    installing_ = true;
    // The archive moves to the worker, so it serves one attempt: after a failed install the page
    // must download again. The reset is needed because a moved-from optional still counts as
    // holding a value.
    archive = std::move(*kept);
    kept.reset();
  }
  spawn([this, offer = std::move(*offer), archive = std::move(archive),
         reply = std::move(reply)]() mutable {
    Status status = install_archive(archive, offer);
    {
      std::lock_guard lock(mutex_);
      installing_ = false;
    }
    reply_later(std::move(reply), status ? Result<nlohmann::ordered_json>(nlohmann::ordered_json())
                                         : Result<nlohmann::ordered_json>(Error{status.error()}));
  });
}

}  // namespace vlm::shell
