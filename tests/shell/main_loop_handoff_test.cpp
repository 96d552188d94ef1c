// Replies made on worker threads reach the main loop in the order each thread posted them.
#include <gtest/gtest.h>

#include <thread>

#include "config/app_context.hpp"
#include "shell/gtk/gtk_app.hpp"

namespace vlm::shell::gtk {
namespace {

// Two workers each post 2000 numbered tasks while the main thread runs the loop, and each task
// appends its number to its worker's vector. The vectors and counters need no lock as long as the
// tasks run on the main thread alone, which off_main checks.
TEST(MainLoopHandoff, TasksFromWorkersRunOnTheMainThreadInOrder) {
  const AppContext context = config::build_app_context();
  GtkApp app(context, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const auto main_thread = std::this_thread::get_id();

  constexpr int per_worker = 2000;
  std::vector<int> seen[2];
  int off_main = 0;
  int done = 0;
  auto worker = [&](int index) {
    for (int i = 0; i < per_worker; ++i) {
      app.run_on_main([&, index, i] {
        if (std::this_thread::get_id() != main_thread) ++off_main;
        seen[index].push_back(i);
        if (++done == 2 * per_worker) g_main_loop_quit(loop);
      });
    }
  };
  std::thread first(worker, 0), second(worker, 1);
  // If tasks go missing, this ends the loop after 20 s, so the test fails on its counts instead of
  // hanging.
  g_timeout_add_seconds(
      20,
      [](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  first.join();
  second.join();
  g_main_loop_unref(loop);

  EXPECT_EQ(done, 2 * per_worker);
  EXPECT_EQ(off_main, 0);
  // Each vector must read 0 to 1999; how the two workers interleave is left open.
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<size_t>(per_worker));
    for (int i = 0; i < per_worker; ++i) ASSERT_EQ(order[i], i);
  }
}

}  // namespace
}  // namespace vlm::shell::gtk
