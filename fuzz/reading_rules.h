// The text file reading rules written out plainly, for the fuzz targets to
// hold the program's readers against: a line ends at CR (one LF right after
// it is skipped) or at a lone LF; a Ctrl-Z byte or the end ends the data;
// every line asked for after that is empty; a line keeps its first cap bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class PlainLines {
 public:
  explicit PlainLines(std::string_view data) : data_(data.substr(0, data.find('\x1A'))) {}

  std::string Next(std::size_t cap = 80) {
    std::string line;
    while (at_ < data_.size() && data_[at_] != '\r' && data_[at_] != '\n') {
      if (line.size() < cap) line += data_[at_];
      ++at_;
    }
    if (at_ < data_.size()) {
      if (data_[at_] == '\r' && at_ + 1 < data_.size() && data_[at_ + 1] == '\n') ++at_;
      ++at_;
    }
    return line;
  }
  bool Ended() const { return at_ >= data_.size(); }
  std::string_view Rest() const { return data_.substr(at_); }
  void Skip(std::size_t n) { at_ += n; }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

// Stops the fuzz run with a finding.
#define FUZZ_CHECK(cond)                                                                   \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      __builtin_fprintf(stderr, "check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
      __builtin_trap();                                                                    \
    }                                                                                      \
  } while (0)
