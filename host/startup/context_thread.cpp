/*
 * Builds the application context on a thread with a larger stack while the caller waits. The job
 * lives on the caller's stack, so the thread must be joined before it is read or goes away.
 */
#include "startup/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "config/app_context.hpp"

namespace vlm::startup {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<shell::AppContext> context;
  bool failed = false;
};

// An exception leaving a thread's start function would terminate the process, so it becomes a flag
// for the caller.
void* build(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = config::build_app_context();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

shell::AppContext build_context_on_large_stack() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread{};
  // pthread calls return their error number, which strerror takes below.
  if (error == 0) error = pthread_create(&thread, &attributes, build, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  if (job.failed || !job.context) {
    std::fprintf(stderr, "the generated application context failed during its creation\n");
    std::exit(101);
  }
  return std::move(*job.context);
}

}  // namespace vlm::startup
