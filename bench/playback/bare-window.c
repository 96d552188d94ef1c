/* The smallest WebKitGTK window, as a yardstick for the player's start-up: one window, one web
 * view with the player's rendering policy, and a static page whose only script pings
 * http://127.0.0.1:PORT/ (the bench logs when that connection arrives).
 *   bare-window PORT */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bare-window PORT\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 960, 640);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  char page[256];
  snprintf(page, sizeof page,
           "<!doctype html><title>bare</title><p>bare</p>"
           "<script>new Image().src = 'http://127.0.0.1:%s/first';</script>",
           argv[1]);
  webkit_web_view_load_html(view, page, "http://127.0.0.1/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
