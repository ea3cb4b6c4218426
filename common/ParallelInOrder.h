#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Makes results 0 to count - 1 with `make` on threads of its own, each thread taking the next
// result as soon as it is free, and hands them out in order. `make` must only read what the
// caller shares with it, and may raise: Take raises it again, for the result that raised.
// Results made and not taken are dropped; when the object goes, no result is begun any more and
// it waits for those under way. At most `threads` results are being made at one time, so that
// a caller bounds the memory that making one needs; a result made waits for Take, holding only
// itself.
template <class Result>
class ParallelInOrder {
 public:
  ParallelInOrder(std::size_t count, std::size_t threads, std::function<Result(std::size_t index)> make)
      : make_(std::move(make)), made_(count) {
    for (std::promise<Result>& result : made_) waiting_.push_back(result.get_future());
    try {
      for (std::size_t i = 0; i < std::min(threads, count); ++i) threads_.emplace_back([this] { MakeAll(); });
    } catch (const std::system_error&) {
      // The system has no thread to give: the threads there are make everything, or, with
      // none, Take makes each result itself. The results are the same either way.
    }
  }
  ~ParallelInOrder() {
    stopped_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  ParallelInOrder(const ParallelInOrder&) = delete;
  ParallelInOrder& operator=(const ParallelInOrder&) = delete;

  // Returns result `index`, waiting until it is made; raises what making it raised. Each once.
  Result Take(std::size_t index) {
    if (threads_.empty()) return make_(index);
    return waiting_.at(index).get();
  }

 private:
  void MakeAll() {
    for (std::size_t index = next_++; index < made_.size() && !stopped_; index = next_++) {
      try {
        made_[index].set_value(make_(index));
      } catch (...) {
        made_[index].set_exception(std::current_exception());
      }
    }
  }

  std::function<Result(std::size_t index)> make_;
  std::vector<std::promise<Result>> made_;
  std::vector<std::future<Result>> waiting_;
  std::atomic<std::size_t> next_ = 0;
  std::atomic<bool> stopped_ = false;
  std::vector<std::thread> threads_;  // last: started once everything they use exists
};
