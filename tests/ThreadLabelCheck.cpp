// Every test program that starts a thread carries the label "threads", or CI's
// ThreadSanitizer phase never runs it. Linked into each test program of a build without
// sanitizers (theirs take over the thread start themselves), this counts the threads the
// program starts, and a run under ctest of a program not labelled so (ORTNAV_THREADS_LABEL=0,
// which ortnav_folder_tests sets on every test) that started one fails, naming the fix. A program
// run by hand, without the variable, checks nothing. Threads of programs a test starts as other
// processes are not seen here.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

std::atomic<int> g_threadsStarted{0};

using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

class ThreadLabelCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    const char* label = std::getenv("ORTNAV_THREADS_LABEL");
    if (label == nullptr || std::strcmp(label, "0") != 0) return;
    EXPECT_EQ(g_threadsStarted.load(), 0)
        << "this test program starts threads: give it the THREADS mark in its "
           "ortnav_folder_tests call, so that the ThreadSanitizer build runs it";
  }
};

[[maybe_unused]] ::testing::Environment* const g_check =
    ::testing::AddGlobalTestEnvironment(new ThreadLabelCheck);

}  // namespace

// Every start, from the test or from a library, goes through here on to the C library's.
extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                              void* (*start)(void*), void* __restrict arg) noexcept {
  static const auto next = reinterpret_cast<ThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
  if (next == nullptr) return EAGAIN;
  g_threadsStarted.fetch_add(1);
  return next(thread, attr, start, arg);
}
