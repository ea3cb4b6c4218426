#include "common/ForEachPiece.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// More threads than this gain little on what is split here, which moves much memory for little
// work: the memory bus is the limit.
constexpr std::size_t kMostThreads = 4;

}  // namespace

void ForEachPiece(std::size_t count, std::size_t smallest,
                  const std::function<void(std::size_t begin, std::size_t end)>& work) {
  const std::size_t processors = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
  const std::size_t pieces =
      std::min({kMostThreads, processors, std::max<std::size_t>(count / std::max<std::size_t>(smallest, 1), 1)});
  if (pieces == 1) {
    work(0, count);
    return;
  }
  std::vector<std::exception_ptr> raised(pieces);
  const auto run = [&](std::size_t piece) {
    try {
      work(count * piece / pieces, count * (piece + 1) / pieces);
    } catch (...) {
      raised[piece] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t piece = 1;
  try {
    for (; piece < pieces; ++piece) threads.emplace_back(run, piece);
  } catch (const std::system_error&) {
    // No more threads to be had: the calling thread works through the pieces left.
  }
  run(0);
  for (std::size_t left = piece; left < pieces; ++left) run(left);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& exception : raised)
    if (exception) std::rethrow_exception(exception);
}
