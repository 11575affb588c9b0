#pragma once

// What a long run is doing, for a person watching a terminal: a line a
// step, "dotloom-render: drawing Many Triangles ... 12 s", its seconds
// counted up in place while the step lasts and its time at the end. Quiet
// when not shown: a file, a pipe or a small picture gets nothing.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Progress {
 public:
  explicit Progress(bool shown) : m_shown(shown) {}
  ~Progress() { done(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Ends the step before and begins this one.
  void step(const std::string& what);
  // Ends the step in progress, if any.
  void done();

 private:
  void count();  // the counting thread's loop, until the step ends

  using Clock = std::chrono::steady_clock;
  const bool m_shown;
  std::string m_what;
  Clock::time_point m_start;
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_ending = false;
  std::thread m_counter;
};
