// Runs a job on a thread of its own, or at once on the calling thread where no thread can be
// started (the browser page has none); the thread is joined when the SideJob goes out of
// scope. The job is copied, so a temporary lambda may be passed; whatever it captures by
// reference must outlive the SideJob.
#pragma once

#include <system_error>
#include <thread>

namespace platform {

class SideJob {
 public:
  template <typename Fn>
  explicit SideJob(Fn job) {
    try {
      thread_ = std::thread(job);
    } catch (const std::system_error&) {
      job();
    }
  }
  ~SideJob() {
    if (thread_.joinable()) thread_.join();
  }
  SideJob(const SideJob&) = delete;
  SideJob& operator=(const SideJob&) = delete;

 private:
  std::thread thread_;
};

}  // namespace platform
