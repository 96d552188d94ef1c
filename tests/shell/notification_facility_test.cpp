// The notification facility against a notification service on a private session bus (the test
// owns the service's name on a second connection): what a post sends, and that a service that
// never answers holds up neither the caller nor the main loop.
#include "shell/facilities/notification_facility.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_shell.hpp"

namespace vlm::shell {
namespace {

// Checks how text is escaped for a notification body, then posts notifications through the
// facility to a service that the test itself runs on the session bus. Service and facility share
// the default main context, so post() has to iterate it for a call to arrive and for its answer to
// come back. The service records what it received, and post() records when the reply came. Tests
// that need a service create it before posting, and its destructor gives the name up again for the
// tests that follow.
TEST(NotificationBodyMarkup, TextShowsAsWrittenUnderMarkup) {
  struct Case {
    const char* text;
    const char* markup;
  };
  // Text that already looks like an entity is escaped once more, so &amp; becomes &amp;amp; and
  // shows as typed. The byte 0xff is not valid UTF-8 and turns into U+FFFD, the bytes EF BF BD.
  const Case cases[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"<a href=\"https://example.test/\">x</a>",
       "&lt;a href=&quot;https://example.test/&quot;&gt;x&lt;/a&gt;"},
      {"<b>bold</b> <img src=\"/etc/x.png\"/>",
       "&lt;b&gt;bold&lt;/b&gt; &lt;img src=&quot;/etc/x.png&quot;/&gt;"},
      {"It's \"live\"", "It&apos;s &quot;live&quot;"},
      {"&amp; already", "&amp;amp; already"},
      {"Élodie Marchetti — 夜明けのリズム", "Élodie Marchetti — 夜明けのリズム"},
      {"", ""},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(notification_body_markup(c.text), c.markup) << c.text;
}

// The in-arguments add up to (susssasa{sv}i), the tuple that on_call unpacks, so the two must
// change together.
constexpr char kServiceXml[] = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
  </interface>
</node>)XML";

struct NotifyCall {
  // These are copies, because the strings on_call reads belong to the message and do not outlive
  // it.
  std::string app, icon, summary, body;
  int expire = 0;
  bool has_sender_pid = false;
};

// The notification service, answering each Notify with id 7 or never.
class NotificationService {
 public:
  explicit NotificationService(bool answers) : answers_(answers) {
    // This opens a connection of its own instead of the shared one from g_bus_get, so the
    // destructor can close it without cutting off the facility. The message bus flag makes GDBus
    // say Hello to the bus, which a client must do before it can own a name.
    bus_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    node_ = g_dbus_node_info_new_for_xml(kServiceXml, nullptr);
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so whoever sees the name finds the
    // object behind it.
    object_ =
        g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications",
                                          node_->interfaces[0], &vtable, this, nullptr, nullptr);
    // The name must be free on this bus: the constructor waits until on_acquired sets owned_,
    // which happens while the main context is iterated.
    owner_ = g_bus_own_name_on_connection(bus_, "org.freedesktop.Notifications",
                                          G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_acquired, nullptr,
                                          this, nullptr);
    while (!owned_) g_main_context_iteration(nullptr, TRUE);
  }
  ~NotificationService() {
    // The calls held back are let go without an answer.
    for (GDBusMethodInvocation* invocation : unanswered_) g_object_unref(invocation);
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_dbus_node_info_unref(node_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }

  std::vector<NotifyCall> calls;

 private:
  static void on_acquired(GDBusConnection*, const char*, gpointer self) {
    static_cast<NotificationService*>(self)->owned_ = true;
  }
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& service = *static_cast<NotificationService*>(data);
    const char *app, *icon, *summary, *body;
    GVariant* hints = nullptr;
    NotifyCall call;
    // The & formats borrow the strings from parameters, while @a{sv} hands over a reference to
    // hints that must be released below. The null pointers skip the replaced id and the actions.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, &icon, &summary, &body,
                  nullptr, &hints, &call.expire);
    call.app = app;
    call.icon = icon;
    call.summary = summary;
    call.body = body;
    // The lookup gives null for a missing key and also for a value of another type, so
    // has_sender_pid means that a 64-bit integer was sent.
    if (GVariant* pid = g_variant_lookup_value(hints, "sender-pid", G_VARIANT_TYPE_INT64)) {
      call.has_sender_pid = true;
      g_variant_unref(pid);
    }
    g_variant_unref(hints);
    service.calls.push_back(call);
    if (service.answers_)
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    else
      service.unanswered_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
  }

  bool answers_;
  bool owned_ = false;
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint object_ = 0;
  guint owner_ = 0;
  std::vector<GDBusMethodInvocation*> unanswered_;
};

// Posts once and runs the main loop until the page's reply comes, counting the beats of a
// 10 ms heartbeat meanwhile.
struct Post {
  std::optional<Result<nlohmann::ordered_json>> reply;
  bool replied_inside_handle = false;
  int heartbeats = 0;
};

Post post(NotificationFacility& facility, const nlohmann::json& args) {
  fakes::FakeApp app;
  Post result;
  CommandReply reply = [&](Result<nlohmann::ordered_json> answer) { result.reply = answer; };
  EXPECT_TRUE(facility.handle(app, "notify", args, reply));
  // Read before the main loop runs, so true would mean that the facility replied without waiting
  // for the service.
  result.replied_inside_handle = result.reply.has_value();
  // The timer writes into the local result, so it has to be removed before the function returns.
  // The loop ends only with a reply, which the facility must therefore give on failure too.
  const guint heartbeat = g_timeout_add(
      10,
      [](gpointer beats) -> gboolean {
        ++*static_cast<int*>(beats);
        return G_SOURCE_CONTINUE;
      },
      &result.heartbeats);
  while (!result.reply) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(heartbeat);
  return result;
}

TEST(NotificationFacility, PostsTheTitleAsSummaryAndTheArtistAsEscapedBody) {
  NotificationService service(/*answers=*/true);
  NotificationFacility facility("Radio Velmora");

  const Post sent = post(facility, {{"title", "Caf\u00e9 <Live> & more"}, {"body", "Tom & Jerry"}});
  EXPECT_FALSE(sent.replied_inside_handle);
  ASSERT_TRUE(sent.reply->ok()) << sent.reply->error();
  EXPECT_TRUE(sent.reply->value().is_null());
  ASSERT_EQ(service.calls.size(), 1u);
  const NotifyCall& call = service.calls[0];
  EXPECT_EQ(call.app, "Radio Velmora");
  EXPECT_EQ(call.icon, "");
  EXPECT_EQ(call.summary, "Caf\u00e9 <Live> & more");  // plain text for the service
  EXPECT_EQ(call.body, "Tom &amp; Jerry");
  // In the notification protocol, -1 leaves the display time to the service.
  EXPECT_EQ(call.expire, -1);
  EXPECT_TRUE(call.has_sender_pid);

  // A post without a body is accepted and sends an empty one.
  const Post without_body = post(facility, {{"title", "Low Tide"}});
  ASSERT_TRUE(without_body.reply->ok());
  EXPECT_EQ(service.calls.at(1).body, "");
}

TEST(NotificationFacility, AServiceThatNeverAnswersHoldsUpNothing) {
  NotificationService service(/*answers=*/false);
  NotificationFacility facility("Radio Velmora", /*answer_limit_ms=*/300);

  const Post sent = post(facility, {{"title", "Harbour Lights"}, {"body", "Mara Kestrel"}});
  // handle() returned before any answer, and the loop went on beating while the call waited.
  EXPECT_FALSE(sent.replied_inside_handle);
  // With a beat every 10 ms and a limit of 300 ms, there is room for about 30 beats; one is enough
  // to show that the loop was not blocked.
  EXPECT_GT(sent.heartbeats, 0);
  ASSERT_FALSE(sent.reply->ok());
  EXPECT_FALSE(sent.reply->error().empty());
  // The call did reach the service, so the error comes from the missing answer and not from a
  // failed delivery.
  EXPECT_EQ(service.calls.size(), 1u);
}

TEST(NotificationFacility, WithoutAServiceThePostFails) {
  NotificationFacility facility("Radio Velmora");
  // Nothing here owns the name, and the session bus must have no other notification service for
  // this to hold.
  const Post sent = post(facility, {{"title", "Velvet Tram"}, {"body", "Oddvar Lunde"}});
  EXPECT_FALSE(sent.reply->ok());
}

TEST(NotificationFacility, ATitleThatIsNotTextIsRefusedAtOnce) {
  NotificationFacility facility("Radio Velmora");
  fakes::FakeApp app;
  std::optional<Result<nlohmann::ordered_json>> answer;
  CommandReply reply = [&](Result<nlohmann::ordered_json> result) { answer = result; };
  // The main loop is not run in this test, so the reply has to come from within handle(). The
  // command still counts as handled.
  EXPECT_TRUE(facility.handle(app, "notify", {{"title", 3}}, reply));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok());
}

}  // namespace
}  // namespace vlm::shell
