#include "tools/render/progress.h"

#include <cstdio>

void Progress::step(const std::string& what) {
  done();
  if (!m_shown) return;
  m_what = "dotloom-render: " + what + " ...";
  m_start = Clock::now();
  m_ending = false;
  std::fputs(m_what.c_str(), stderr);
  std::fflush(stderr);
  m_counter = std::thread([this] { count(); });
}

void Progress::done() {
  if (!m_counter.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ending = true;
  }
  m_ended.notify_one();
  m_counter.join();
  const std::chrono::duration<double> took = Clock::now() - m_start;
  std::fprintf(stderr, "\r%s done in %.1f s\n", m_what.c_str(), took.count());
  std::fflush(stderr);
}

void Progress::count() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (int seconds = 1;; ++seconds) {
    if (m_ended.wait_until(lock, m_start + std::chrono::seconds(seconds),
                           [this] { return m_ending; }))
      return;
    std::fprintf(stderr, "\r%s %d s", m_what.c_str(), seconds);
    std::fflush(stderr);
  }
}
