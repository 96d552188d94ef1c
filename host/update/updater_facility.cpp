/*
 * Answers the page's update operations: arguments are checked on the calling thread, the slow part
 * runs on a worker, and its reply returns through the main loop. A check publishes its offer and
 * hands the page a `rid`; download and install quote that `rid` to claim the offer and end the
 * claim when done. Refusals reply at once, without a worker. start() must come first, since
 * `disabled_` refuses operations until then, and both workers watch `stopping_` as their signal to
 * give up.
 */
#include "update/updater_facility.hpp"

#include <cstdio>
#include <memory>
#include <new>
#include <regex>

#include <nlohmann/json.hpp>

#include "update/bundle_manifest.hpp"
#include "update/installer.hpp"

namespace vlm::update {

using shell::App;
using shell::CommandReply;

namespace {

using Answer = Result<nlohmann::ordered_json>;

constexpr std::string_view no_key_error = "This build has no update key; updates are turned off.";
constexpr std::string_view stopped_error = "The updater has stopped.";
constexpr std::string_view not_started_error = "The updater has not started.";
// A page that reloads may ask again while its earlier check still runs; more than this wait
// for no good reason.
constexpr std::size_t max_waiting_checks = 2;
// The tidy-up at start, then one download or install (the offer table admits one at a time).
constexpr std::size_t max_waiting_installs = 2;

// Reply and answer both move into the main-loop task, so a worker never calls the reply on its own
// thread.
void reply_later(App& app, CommandReply reply, Answer answer) {
  app.run_on_main([reply = std::move(reply), answer = std::move(answer)]() mutable {
    reply(std::move(answer));
  });
}

// Success has no data to carry, so the page receives JSON null.
Answer answer_of(const Status& status) {
  return status ? Answer(nlohmann::ordered_json()) : Answer(Error{status.error()});
}

// A worker's task never ends the process: running out of memory (or any other exception)
// becomes the operation's error.
template <class Work>
Answer contained(Work&& work) {
  // bad_alloc derives from std::exception, so its handler has to come first to give its own
  // sentence.
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return make_error("The updater ran out of memory");
  } catch (const std::exception&) {
    return make_error("The updater failed unexpectedly");
  }
}

// Progress events go to the page under a name it picked: "vlm-update-" and lower-case words.
bool valid_channel(const std::string& name) {
  // Compiled once, on first use. The whole name must fit: `vlm-update-a1` passes, while
  // `vlm-update-` alone or more than 64 characters after the prefix is refused.
  static const std::regex pattern("vlm-update-[a-z0-9-]{1,64}");
  return std::regex_match(name, pattern);
}

Result<long long> rid_of(const nlohmann::json& args, std::string_view command) {
  // `args` that is not an object also yields end(), so it reads as a missing `rid`. Only a JSON
  // integer will do: 3 passes, 3.0 and "3" do not.
  const auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer())
    return make_error("invalid args `rid` for command `" + std::string(command) + "`");
  return rid->get<long long>();
}

}  // namespace

UpdaterFacility::UpdaterFacility()
    : disabled_(std::string(not_started_error)),
      installed_(installed_folder_of("/proc/self/exe")),
      checks_(max_waiting_checks),
      installs_(max_waiting_installs) {
  // A pointer into this object, so the facility must stay at its address while requests run.
  http_.cancelled = &stopping_;
}

void UpdaterFacility::start(const shell::AppContext& context) {
  settings_ = context.updater;
  http_.user_agent = "radio-velmora-updater/" + settings_.current_version;
  disabled_.reset();
  if (Status secure = check_endpoints({settings_.endpoint}); !secure)
    disabled_ = secure.error();
  else if (settings_.public_key.empty())
    disabled_ = std::string(no_key_error);
  // Posted before any operation can post, so the tidy-up precedes the first install on this
  // worker.
  installs_.post([this] { tidy_previous_install(); });
}

UpdaterFacility::~UpdaterFacility() { stop(); }

void UpdaterFacility::stop() {
  // Raised before the workers are stopped, so that a request in flight gives up early and the
  // joins need not wait for a whole download.
  stopping_ = true;
  checks_.stop();
  installs_.stop();
}

bool UpdaterFacility::handle(App& app, std::string_view operation, const nlohmann::json& args,
                             CommandReply& reply) {
  // `reply` is moved from only when a name matches, so after `false` the caller still holds it
  // intact. `true` means the operation was recognised, not that it succeeded.
  if (operation == "check") {
    check(app, args, std::move(reply));
  } else if (operation == "download") {
    download(app, args, std::move(reply), false);
  } else if (operation == "download_and_install") {
    download(app, args, std::move(reply), true);
  } else if (operation == "install") {
    install(app, args, std::move(reply));
  } else {
    return false;
  }
  return true;
}

void UpdaterFacility::tidy_previous_install() {
  // Only a folder this build may replace is ever tidied.
  if (disabled_ || !installed_ || !read_bundle_manifest(*installed_)) return;
  if (Status tidied = recover_interrupted_install(*installed_); !tidied)
    std::fprintf(stderr, "VLM updater could not tidy an earlier install: %s\n",
                 tidied.error().c_str());
}

void UpdaterFacility::check(App& app, const nlohmann::json& args, CommandReply reply) {
  if (disabled_) return reply(make_error(*disabled_));
  CheckRequest request{
      {settings_.endpoint}, settings_.current_version, build_platform_keys(), default_limit};
  // Only a number strictly between 0 and 3600000 replaces the default, and it loses its fraction:
  // 2500.7 becomes 2500 ms. Anything else is ignored without an error and leaves 8000 ms.
  if (const auto timeout = args.find("timeout"); timeout != args.end() && timeout->is_number() &&
                                                 timeout->get<double>() > 0 &&
                                                 timeout->get<double>() < 3'600'000)
    request.limit = std::chrono::milliseconds(static_cast<long long>(timeout->get<double>()));

  // The reply stays with the caller until the task owns it: a refused task never ran.
  auto shared_reply = std::make_shared<CommandReply>(std::move(reply));
  const bool posted = checks_.post([this, &app, request, shared_reply] {
    Answer answer = contained([&]() -> Answer {
      auto outcome = check_for_update(http_, request);
      if (!outcome) return Error{outcome.error()};
      // Nothing newer is a success with JSON null, distinct from the error above.
      if (!outcome->has_value()) return nlohmann::ordered_json();
      const UpdateOffer& offer = **outcome;
      nlohmann::ordered_json description;
      description["rid"] = offers_.publish(offer);
      description["currentVersion"] = offer.current_version;
      description["version"] = offer.version.to_string();
      description["date"] = offer.date ? nlohmann::ordered_json(*offer.date) : nullptr;
      description["body"] = offer.body ? nlohmann::ordered_json(*offer.body) : nullptr;
      return description;
    });
    reply_later(app, std::move(*shared_reply), std::move(answer));
  });
  if (!posted)
    (*shared_reply)(
        make_error(stopping_ ? std::string(stopped_error) : "An update check is already waiting."));
}

Status UpdaterFacility::install_archive(const std::string& archive, const UpdateOffer& offer) {
  if (!installed_) return Error{installed_.error()};
  InstallRequest request;
  // Points into `archive` without copying it, so the caller must keep the bytes until
  // install_update() returns.
  request.archive = {reinterpret_cast<const unsigned char*>(archive.data()), archive.size()};
  request.public_key_base64 = settings_.public_key;
  request.signature_base64 = offer.download.signature;
  request.installed = *installed_;
  request.identifier = settings_.identifier;
  request.current_version = settings_.current_version;
  request.platform_keys = build_platform_keys();
  request.cancelled = &stopping_;
  return install_update(request);
}

void UpdaterFacility::download(App& app, const nlohmann::json& args, CommandReply reply,
                               bool then_install) {
  const std::string_view command = then_install ? "download_and_install" : "download";
  if (disabled_) return reply(make_error(*disabled_));
  // Arguments are checked before start_download() claims the offer, so these early returns have no
  // claim to end.
  const auto rid = rid_of(args, command);
  if (!rid) return reply(Error{rid.error()});
  const auto channel = args.find("onEvent");
  if (channel == args.end() || !channel->is_string() || !valid_channel(channel->get<std::string>()))
    return reply(make_error("invalid args `onEvent` for command `" + std::string(command) + "`"));
  auto job = offers_.start_download(*rid);
  if (!job) return reply(Error{job.error()});

  auto shared_reply = std::make_shared<CommandReply>(std::move(reply));
  // The task gets a copy of the job, because the refusal branch below still needs the original to
  // end the claim.
  const bool posted = installs_.post([this, &app, job = *job, event = channel->get<std::string>(),
                                      then_install, shared_reply] {
    auto emit = [&app, &event](nlohmann::json payload) {
      // The event name is copied again, since this main-loop task may run after the worker's task
      // and its `event` are gone.
      app.run_on_main([&app, event, payload = std::move(payload)] { app.emit(event, payload); });
    };
    Answer answer = contained([&]() -> Answer {
      DownloadProgress progress;
      progress.started = [&](std::optional<std::uint64_t> length) {
        // Starting from an empty object sends `data` as `{}`, not null, when the length is
        // unknown.
        nlohmann::json data = nlohmann::json::object();
        if (length) data["contentLength"] = *length;
        emit({{"event", "Started"}, {"data", data}});
      };
      progress.chunk = [&](std::size_t length) {
        emit({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
      };
      progress.finished = [&] { emit({{"event", "Finished"}}); };

      auto archive = download_update(http_, {job.offer.download.url}, progress);
      if (!archive) return Error{archive.error()};
      if (then_install) return answer_of(install_archive(*archive, job.offer));
      return answer_of(offers_.keep_download(job, std::move(*archive)));
    });
    // Reached after a failed download too, since that only becomes the answer. Ending the claim
    // before replying lets the page start its next operation as soon as it hears back.
    offers_.end(job);
    reply_later(app, std::move(*shared_reply), std::move(answer));
  });
  if (!posted) {
    offers_.end(*job);
    (*shared_reply)(make_error(std::string(stopped_error)));
  }
}

void UpdaterFacility::install(App& app, const nlohmann::json& args, CommandReply reply) {
  if (disabled_) return reply(make_error(*disabled_));
  const auto rid = rid_of(args, "install");
  if (!rid) return reply(Error{rid.error()});
  auto job = offers_.start_install(*rid);
  if (!job) return reply(Error{job.error()});

  // The archive is moved, not copied, into a job that the task and the refusal branch share, so
  // whichever of them runs can end the claim.
  auto shared_job = std::make_shared<OfferJob>(std::move(*job));
  auto shared_reply = std::make_shared<CommandReply>(std::move(reply));
  const bool posted = installs_.post([this, &app, shared_job, shared_reply] {
    Answer answer = contained(
        [&] { return answer_of(install_archive(shared_job->archive, shared_job->offer)); });
    offers_.end(*shared_job);
    reply_later(app, std::move(*shared_reply), std::move(answer));
  });
  if (!posted) {
    offers_.end(*shared_job);
    (*shared_reply)(make_error(std::string(stopped_error)));
  }
}

}  // namespace vlm::update
