// Loaded by WebKit into the page's web process: when the host says the page has sent its first
// command, starts the media framework (GStreamer) on a thread of its own, so that the first Play
// finds its plug-in registry read (or, in a fresh session, written) and the plug-ins of the
// stream's path loaded. Nothing here runs on the web process's main thread beyond starting that
// thread.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdio>
#include <cstring>

#include "shell/gtk/web_process/media_framework_message.hpp"

namespace {

// The web process links GStreamer already; its functions are looked up there, so this module
// needs no headers or library of its own and never loads a second copy.
using InitCheck = gboolean (*)(int*, char***, GError**);
using LoadPlugin = gpointer (*)(const char*);
using ObjectUnref = void (*)(gpointer);

// What the first Play loads, in the order WebKit loads them (seen with
// GST_DEBUG=GST_PLUGIN_LOADING:4): the waveform's audio graph and the sound server's sink, then
// the element's playback of the live stream, which hls.js hands it as fragmented MP4 AAC.
constexpr const char* first_play_plugins[] = {
    "app",           "autodetect", "coreelements", "pulseaudio",    "audioconvert",
    "audioresample", "volume",     "playback",     "debugutilsbad", "audiofx",
    "interleave",    "isomp4",     "audioparsers", "libav",
};

void log_line(const char* what, const char* detail) {
  std::fprintf(stderr, "media framework warm-up: %s%s%s\n", what, detail ? ": " : "",
               detail ? detail : "");
}

gpointer warm_up(gpointer) {
  // The page's own start (its code, its first render) goes on after its first command: below
  // the main thread's priority, this thread takes what the page leaves. Not lower: a press that
  // needs GStreamer meanwhile waits for this thread's lock.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  void* gstreamer = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  auto init_check =
      gstreamer ? reinterpret_cast<InitCheck>(dlsym(gstreamer, "gst_init_check")) : nullptr;
  auto load_plugin = gstreamer
                         ? reinterpret_cast<LoadPlugin>(dlsym(gstreamer, "gst_plugin_load_by_name"))
                         : nullptr;
  auto object_unref =
      gstreamer ? reinterpret_cast<ObjectUnref>(dlsym(gstreamer, "gst_object_unref")) : nullptr;
  if (!init_check || !load_plugin || !object_unref) {
    log_line("GStreamer is not loaded in the web process; it starts on first use", nullptr);
  } else {
    // Takes GStreamer's own lock: WebKit's later start waits for this one and then finds it done.
    GError* error = nullptr;
    if (!init_check(nullptr, nullptr, &error)) {
      log_line("GStreamer did not start", error ? error->message : nullptr);
      g_clear_error(&error);
    } else {
      // A plug-in missing here is one the stream does not need on this system: WebKit finds
      // the one it does need on first use, as it would have without this.
      for (const char* name : first_play_plugins)
        if (gpointer plugin = load_plugin(name)) object_unref(plugin);
    }
  }
  if (gstreamer) dlclose(gstreamer);
  return nullptr;
}

void start_warm_up() {
  GError* error = nullptr;
  GThread* thread = g_thread_try_new("vlm-media-warm", warm_up, nullptr, &error);
  if (!thread) {
    log_line("no thread to start GStreamer on", error ? error->message : nullptr);
    g_clear_error(&error);
    return;
  }
  g_thread_unref(thread);  // detached: it ends by itself once GStreamer is up
}

// The host asks once the page has sent its first command, so that the framework's start does
// not compete with the web process's own start and the page's HTML; a listener's first press
// comes later than that.
gboolean on_user_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), vlm::media_framework_message) != 0)
    return FALSE;
  static bool started = false;  // messages come on the main thread only
  if (!started) {
    started = true;
    start_warm_up();
  }
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
