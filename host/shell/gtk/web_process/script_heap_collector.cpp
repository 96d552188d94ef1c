// Loaded by WebKit into the page's web process: once a minute, a full collection of the page's
// script heap. The page is one document that plays for hours; what its script lets go of
// (media and audio objects, loader buffers) holds native memory that the script engine's own
// heuristics, which see a heap of about 10 MB, seldom collect, so the process grew by tens of
// megabytes an hour. A full collection of that heap takes a few tens of milliseconds.
#include <JavaScriptCore/JSBase.h>
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdio>

namespace {

constexpr guint collection_period_s = 60;

// The script engine's synchronous full collection, looked up in the library the web process
// already links; without it (another engine build) nothing is collected beyond its own.
using CollectNow = void (*)(JSContextRef);

CollectNow find_collect_now() {
  void* engine = dlopen("libjavascriptcoregtk-4.1.so.0", RTLD_LAZY | RTLD_NOLOAD);
  auto collect =
      engine
          ? reinterpret_cast<CollectNow>(dlsym(engine, "JSSynchronousGarbageCollectForDebugging"))
          : nullptr;
  if (engine) dlclose(engine);  // the web process keeps its own reference
  if (!collect)
    std::fprintf(stderr, "script heap collector: no full collection in this engine; not run\n");
  return collect;
}

struct Collector {
  CollectNow collect_now;
  WebKitWebPage* page;  // the one page, cleared should WebKit ever close it
};

gboolean collect(gpointer data) {
  auto* collector = static_cast<Collector*>(data);
  if (!collector->page) return G_SOURCE_CONTINUE;
  // The page's main frame and its global context, the frame's own (no reference is taken).
  // Both calls are marked deprecated in favour of the GObject script API, which offers no
  // collection; they are the engine's C context, which does.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(collector->page);
  JSGlobalContextRef context = frame ? webkit_frame_get_javascript_global_context(frame) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (context) collector->collect_now(context);
  return G_SOURCE_CONTINUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer data) {
  auto* collector = static_cast<Collector*>(data);
  collector->page = page;
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&collector->page));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  const CollectNow collect_now = find_collect_now();
  if (!collect_now) return;
  auto* collector = new Collector{collect_now, nullptr};  // lives as long as the process
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), collector);
  g_timeout_add_seconds(collection_period_s, collect, collector);
}
