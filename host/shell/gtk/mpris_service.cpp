// The media session on Linux: the MPRIS interfaces (org.mpris.MediaPlayer2 and its Player) on
// the session bus through GDBus. Requests are handed to the delegate on the main loop; each
// published change is announced with PropertiesChanged.
#include <gio/gio.h>

#include <string>

#include "shell/media_session.hpp"

namespace vlm::shell {
namespace {

// Publishes a snapshot of the player's state on the session bus and turns calls from the bus into
// requests to a delegate. start() exports both interfaces at one object path before it asks for
// the name. Property reads are answered from the stored snapshot, which publish() replaces before
// it announces the differences. Calls and volume writes go the other way, to the delegate, and
// leave the snapshot alone, so clients see their effect only after a later publish(). GDBus holds
// a plain pointer to the service, so the destructor must withdraw the exports.
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// GDBus checks incoming calls against this XML before the handlers run: unknown members, wrong
// argument types and writes to read-only properties are refused there. A property added here also
// needs a branch in player_property or root_property, or reading it ends in an error.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// GVariant strings must be valid UTF-8, so invalid bytes are replaced with U+FFFD first. The
// result is a floating reference, which the builder or GDBus call that receives it takes over.
GVariant* text_variant(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  GVariant* value = g_variant_new_string(valid);
  g_free(valid);
  return value;
}

GVariant* metadata_variant(const MediaMetadata& metadata) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  // The object path constructor accepts only well-formed paths. A track_id such as "track 7" has
  // no leading slash and holds a space, so kNoTrack is sent in its place.
  const char* track =
      g_variant_is_object_path(metadata.track_id.c_str()) ? metadata.track_id.c_str() : kNoTrack;
  g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(track));
  g_variant_builder_add(&builder, "{sv}", "xesam:title", text_variant(metadata.title));
  GVariantBuilder artists;
  g_variant_builder_init(&artists, G_VARIANT_TYPE("as"));
  // The builder was opened with the full type "as", so a track without artists still ends as a
  // valid empty array.
  for (const std::string& artist : metadata.artists)
    g_variant_builder_add_value(&artists, text_variant(artist));
  g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_builder_end(&artists));
  // Without artwork the key is left out altogether, so clients never get an empty URL to load.
  if (!metadata.art_url.empty())
    g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", text_variant(metadata.art_url));
  return g_variant_builder_end(&builder);
}

// The explicit length 0 is what permits the null pointer; a length of -1 would make GLib walk the
// array in search of its end.
GVariant* empty_strings() { return g_variant_new_strv(nullptr, 0); }

// Takes over the caller's reference to the connection, but only borrows the delegate, which must
// outlive the service.
class MprisService final : public MediaSession {
 public:
  MprisService(GDBusConnection* bus, MediaSessionIdentity identity, const MediaSessionState& state,
               MediaSessionDelegate& delegate)
      : bus_(bus), identity_(std::move(identity)), state_(state), delegate_(delegate) {}

  ~MprisService() override {
    // The name goes first, so that clients see the player leave before its object disappears. The
    // connection is released last because both earlier steps use it. This also cleans up after a
    // start() that failed halfway: owner_id_ is then still 0 and registrations_ lists just what
    // was exported.
    if (owner_id_ != 0) g_bus_unown_name(owner_id_);
    for (guint id : registrations_) g_dbus_connection_unregister_object(bus_, id);
    g_object_unref(bus_);
  }

  // Exports both interfaces, then asks for the well-known name.
  bool start() {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
    if (node == nullptr) {
      g_clear_error(&error);
      return false;
    }
    // One table serves both interfaces, which is why the get and set handlers look at the
    // interface name first.
    static const GDBusInterfaceVTable vtable{on_method_call, on_get_property, on_set_property, {}};
    for (GDBusInterfaceInfo** info = node->interfaces; *info != nullptr; ++info) {
      const guint id = g_dbus_connection_register_object(bus_, kObjectPath, *info, &vtable, this,
                                                         nullptr, &error);
      if (id == 0) {
        g_clear_error(&error);
        g_dbus_node_info_unref(node);
        return false;
      }
      registrations_.push_back(id);
    }
    // Each registration keeps its own reference to its interface description, so the parsed node
    // can go now.
    g_dbus_node_info_unref(node);
    const std::string name = "org.mpris.MediaPlayer2." + identity_.bus_suffix;
    // Asked for after the export, so a client that reacts to the name finds the object in place.
    // The request is asynchronous and has no callbacks: a true result means the interfaces are
    // exported, not that the name was obtained. A bus_suffix of "example" asks for
    // org.mpris.MediaPlayer2.example.
    owner_id_ = g_bus_own_name_on_connection(bus_, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                             nullptr, nullptr, nullptr, nullptr);
    return true;
  }

  void publish(const MediaSessionState& state) override {
    // The comparison needs the old snapshot, so it comes before the assignment. The new one must
    // be stored before the loop below, because player_property reads state_.
    const auto changed = changed_player_properties(state_, state);
    state_ = state;
    if (changed.empty()) return;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    for (std::string_view name : changed) {
      // The copy supplies the terminating zero that a string_view does not promise. Each name
      // reported as changed must be one player_property knows, since a null value cannot go into
      // the dictionary.
      const std::string key(name);
      g_variant_builder_add(&properties, "{sv}", key.c_str(), player_property(key));
    }
    // A null destination broadcasts the signal. g_variant_new consumes the properties builder, so
    // it is not ended separately, and the last null stands for an empty list of invalidated
    // properties: new values are always sent along.
    g_dbus_connection_emit_signal(
        bus_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        g_variant_new("(sa{sv}as)", kPlayerInterface, &properties, nullptr), nullptr);
  }

 private:
  // Serves both single reads and publish(), so the two cannot disagree. Null means the name is
  // unknown.
  GVariant* player_property(const std::string& name) const {
    if (name == "PlaybackStatus")
      return g_variant_new_string(std::string(playback_status_name(state_.playback)).c_str());
    if (name == "Metadata") return metadata_variant(state_.metadata);
    if (name == "Volume") return g_variant_new_double(state_.volume);
    if (name == "Position") return g_variant_new_int64(0);
    // Equal minimum and maximum rates tell clients that the speed is fixed.
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate")
      return g_variant_new_double(1.0);
    // A live stream has no next, previous or position to seek to.
    if (name == "CanGoNext" || name == "CanGoPrevious" || name == "CanSeek")
      return g_variant_new_boolean(FALSE);
    if (name == "CanPlay" || name == "CanPause" || name == "CanControl")
      return g_variant_new_boolean(TRUE);
    return nullptr;
  }

  GVariant* root_property(const std::string& name) const {
    if (name == "CanQuit" || name == "CanRaise") return g_variant_new_boolean(TRUE);
    if (name == "HasTrackList") return g_variant_new_boolean(FALSE);
    if (name == "Identity") return text_variant(identity_.identity);
    if (name == "DesktopEntry") return text_variant(identity_.desktop_entry);
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return empty_strings();
    return nullptr;
  }

  // Each path must answer the invocation exactly once, as answering gives up the handler's
  // reference to it. The null answer is an empty tuple, which fits because no method in the XML
  // has an out argument.
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                             const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                             gpointer self) {
    auto& service = *static_cast<MprisService*>(self);
    const std::string name = method;
    const bool root = g_strcmp0(interface, kRootInterface) == 0;
    if (root && name == "Quit") {
      // Answered first: the exit sends the answer out before the process ends.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      service.delegate_.request(MediaRequest::Quit);
      return;
    }
    // The answer to Raise follows the delegate's request. A second launch waits for it in
    // raise_owner, in single_instance.cpp, and takes it as the sign that it may exit.
    if (root && name == "Raise") {
      service.delegate_.request(MediaRequest::Raise);
    } else if (name == "PlayPause") {
      service.delegate_.request(MediaRequest::PlayPause);
    } else if (name == "Play") {
      service.delegate_.request(MediaRequest::Play);
    } else if (name == "Pause") {
      service.delegate_.request(MediaRequest::Pause);
    } else if (name == "Stop") {
      service.delegate_.request(MediaRequest::Stop);
    }
    // Next, Previous, Seek, SetPosition and OpenUri do nothing: the Can* properties say so.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*,
                                   const gchar* interface, const gchar* property, GError** error,
                                   gpointer self) {
    const auto& service = *static_cast<MprisService*>(self);
    GVariant* value = g_strcmp0(interface, kRootInterface) == 0 ? service.root_property(property)
                                                                : service.player_property(property);
    // GDBus needs either a value or a set error, so a null value must come with one.
    if (value == nullptr)
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return value;
  }

  static gboolean on_set_property(GDBusConnection*, const gchar*, const gchar*,
                                  const gchar* interface, const gchar* property, GVariant* value,
                                  GError** error, gpointer self) {
    auto& service = *static_cast<MprisService*>(self);
    if (g_strcmp0(interface, kPlayerInterface) != 0) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s is read-only",
                  property);
      return FALSE;
    }
    if (g_strcmp0(property, "Volume") == 0) {
      // GDBus has already checked that the value is a double. state_ stays as it is: the new
      // volume is announced when the player publishes it.
      service.delegate_.request_volume(g_variant_get_double(value));
      return TRUE;
    }
    // The rate of a live stream is always 1.
    if (g_strcmp0(property, "Rate") == 0) return TRUE;
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s is read-only", property);
    return FALSE;
  }

  GDBusConnection* bus_;
  MediaSessionIdentity identity_;
  // The last published state, and the baseline for the next comparison.
  MediaSessionState state_;
  MediaSessionDelegate& delegate_;
  std::vector<guint> registrations_;
  // Stays 0 until start() has asked for the name.
  guint owner_id_ = 0;
};

}  // namespace

// Returns null when there is no session bus or the export fails, so the caller must be ready to
// run without a media session.
std::unique_ptr<MediaSession> publish_media_session(const MediaSessionIdentity& identity,
                                                    const MediaSessionState& initial,
                                                    MediaSessionDelegate& delegate) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return nullptr;
  // The bus reference passes to the service here. If start() then fails, destroying the service
  // releases it along with any finished registration.
  auto service = std::make_unique<MprisService>(bus, identity, initial, delegate);
  if (!service->start()) return nullptr;
  return service;
}

}  // namespace vlm::shell
