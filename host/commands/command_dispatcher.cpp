/*
 * Routes a page command by name to the station, window or menu bar function that carries it out.
 * Arguments are read first, and a bad one is answered at once without calling that function.
 * Network commands get their reply wrapped by on_main; the other branches call reply themselves
 * before handle returns. Each path must use the reply once, either by calling it or by moving it
 * into on_main.
 */
#include "commands/command_dispatcher.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include "commands/arguments.hpp"
#include "menubar/menu_bar_modes.hpp"
#include "menubar/menu_bar_snapshot.hpp"
#include "menubar/menu_sync.hpp"
#include "window/window_commands.hpp"

namespace vlm::commands {

namespace {

// Success carries no data, so the page receives a JSON null.
Result<nlohmann::ordered_json> null_or_error(const Status& status) {
  if (!status) return make_error(status.error());
  return nlohmann::ordered_json(nullptr);
}

struct LikeArguments {
  std::string endpoint;
  std::string api_key;
  station::WordPressLikePayload favorite;
};

// Stops at the first bad argument, in the order endpoint, apiKey, favorite. A favorite that is
// present but malformed is reported under that key, with the payload parser's message as the
// problem.
Result<LikeArguments> read_like_arguments(std::string_view command, const nlohmann::json& args) {
  auto endpoint = read_string(command, args, "endpoint");
  if (!endpoint) return make_error(endpoint.error());
  auto api_key = read_string(command, args, "apiKey");
  if (!api_key) return make_error(api_key.error());
  auto favorite = read_present(command, args, "favorite");
  if (!favorite) return make_error(favorite.error());
  auto payload = station::like_payload_from_json(**favorite);
  if (!payload) return make_error(argument_error(command, "favorite", payload.error()));
  return LikeArguments{std::move(*endpoint), std::move(*api_key), std::move(*payload)};
}

}  // namespace

station::Reply CommandDispatcher::on_main(shell::CommandReply reply) {
  // The callback and the task it queues hold the same reply through this pointer, so it stays
  // alive after handle has returned, until the last of them is gone.
  auto shared = std::make_shared<shell::CommandReply>(std::move(reply));
  shell::App& app = context_.app;
  // Captures the app and not this, so the callback does not touch the dispatcher; the app itself
  // must outlive pending requests.
  return [&app, shared](Result<nlohmann::ordered_json> result) {
    app.run_on_main(
        [shared, result = std::move(result)]() mutable { (*shared)(std::move(result)); });
  };
}

void CommandDispatcher::handle(std::string_view name, const nlohmann::json& args,
                               shell::CommandReply reply) {
  shell::App& app = context_.app;

  if (name == "fetch_now_playing") {
    station::fetch_now_playing(context_.http, context_.station, on_main(std::move(reply)));
  } else if (name == "fetch_saturday_mix_feed") {
    station::fetch_saturday_mix_feed(context_.http, context_.station, on_main(std::move(reply)));
  } else if (name == "sync_wordpress_like" || name == "delete_wordpress_like") {
    auto like = read_like_arguments(name, args);
    if (!like) return reply(make_error(like.error()));
    // Both functions take the same parameters, so only the choice of function differs between
    // liking and unliking.
    auto send = name == "sync_wordpress_like" ? station::sync_wordpress_like
                                              : station::delete_wordpress_like;
    // The reply is moved away only here, after the argument check that may still need it for an
    // error.
    send(context_.http, context_.station, std::move(like->endpoint), std::move(like->api_key),
         std::move(like->favorite), on_main(std::move(reply)));
  } else if (name == "set_window_mode") {
    auto compact = read_bool(name, args, "compact");
    if (!compact) return reply(make_error(compact.error()));
    reply(null_or_error(window::set_window_mode(app, *compact)));
  } else if (name == "window_control") {
    auto action = read_string(name, args, "action");
    if (!action) return reply(make_error(action.error()));
    reply(null_or_error(window::window_control(app, *action)));
  } else if (name == "start_window_drag") {
    reply(null_or_error(window::start_window_drag(app)));
  } else if (name == "open_support_url") {
    auto url = read_string(name, args, "url");
    if (!url) return reply(make_error(url.error()));
    reply(null_or_error(window::open_support_url(*url)));
  } else if (name == "sync_menu_bar_state") {
    auto value = read_present(name, args, "snapshot");
    if (!value) return reply(make_error(value.error()));
    auto snapshot = menubar::menu_bar_snapshot_from_json(**value);
    if (!snapshot) return reply(make_error(argument_error(name, "snapshot", snapshot.error())));
    // The status is kept and the listener told even if the menu update failed; the page is
    // answered last, with that status.
    const Status synced = menubar::sync_menu_bar_state(context_.menu_bar, *snapshot);
    // The listener is optional, and calling an empty std::function would throw.
    if (context_.on_menu_bar_report) context_.on_menu_bar_report(*snapshot);
    reply(null_or_error(synced));
  } else if (name == "set_menu_bar_only") {
    auto enabled = read_bool(name, args, "enabled");
    if (!enabled) return reply(make_error(enabled.error()));
    reply(null_or_error(menubar::set_menu_bar_only(app, context_.menu_bar, *enabled)));
  } else if (name == "set_hide_dock_icon") {
    auto hidden = read_bool(name, args, "hidden");
    if (!hidden) return reply(make_error(hidden.error()));
    reply(null_or_error(menubar::set_hide_dock_icon(app, context_.menu_bar, *hidden)));
  } else {
    // A name added to command_names without a branch above ends here, since the two lists are kept
    // in step by hand.
    reply(make_error("Command " + std::string(name) + " not found"));
  }
}

}  // namespace vlm::commands
