#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/LocatedException.h"

// One thing a check found, tied to the file it concerns.
struct Finding {
  std::string file;     // relative to the simulator directory, e.g. "DATABASE\WPTNAME.DBI"
  std::string message;  // what is wrong or worth knowing, without the file's name
};

// What a check of the installation found: problems (the installation is not sound) and notes
// (worth knowing, but nothing is wrong), each in the order found.
class Findings {
 public:
  void Problem(std::string file, std::string message) { Problems(std::move(file), std::move(message), 1); }
  // Adds one line that stands for `count` problems of `file`, such as the rest of a long list.
  void Problems(std::string file, std::string message, std::int64_t count) {
    problems_.push_back({std::move(file), std::move(message)});
    problemCount_ += count;
  }
  void Note(std::string file, std::string message) {
    notes_.push_back({std::move(file), std::move(message)});
  }
  // Adds everything `other` found after what these hold, in its order.
  void Append(const Findings& other) {
    problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
    problemCount_ += other.problemCount_;
    notes_.insert(notes_.end(), other.notes_.begin(), other.notes_.end());
  }

  // Runs `action` and returns true; when it raises, adds the error as a problem of `file` and
  // returns false. A check lists what it cannot read among its other findings, so one bad file
  // does not hide the state of the others.
  template <class Action>
  bool Attempt(const std::string& file, Action action) {
    try {
      action();
      return true;
    } catch (const LocatedException& error) {
      Problem(file, ProblemText(error));
      return false;
    }
  }

  const std::vector<Finding>& Problems() const { return problems_; }
  // Returns how many problems were found, those that a line stands for included.
  std::int64_t ProblemCount() const { return problemCount_; }
  const std::vector<Finding>& Notes() const { return notes_; }

 private:
  // Returns "missing" for a file that is not there, else the error's message and code.
  static std::string ProblemText(const LocatedException& error);

  std::vector<Finding> problems_;
  std::int64_t problemCount_ = 0;  // at least problems_.size()
  std::vector<Finding> notes_;
};
