// The checker's working state, shared by the files of its checks:
// check.cpp runs them kind by kind and room by room, check_links.cpp has
// the findings on where links lead, check_exits.cpp those on the ways
// back, check_files.cpp those on the rooms' files and Vorlan.cfg. Only the
// checker's own files include it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/check.h"
#include "map/threads.h"
#include "map/world_map.h"

namespace map_check {

inline std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

class Checker {
 public:
  Checker(const WorldMap& map, const CheckOptions& options) : map_(map), options_(options) {}

  // Kind by kind, in the report's order; within a kind, room by room in
  // the map's order, so that only one room's findings wait to be sorted
  // (bent exits, found from either room of a pair, are sorted whole).
  void Run(const FindingSink& each);

 private:
  // Calls each for every room, with its links in links_ when links is
  // set. A large map is checked on several threads, slice by slice, each
  // slice's findings passed on in the map's order.
  template <typename F>
  void EachRoom(F each, bool links = true) {
    constexpr std::uint32_t kSlice = 1024;
    const std::uint32_t count = map_.Ids();
    auto visit = [&](Checker& c, std::uint32_t lo, std::uint32_t hi) {
      for (std::uint32_t id = lo; id < hi; ++id) {
        if (!map_.IsRoom(id)) continue;
        if (links) map_.LinksOf(id, c.links_);
        c.file_ = map_.File(id);
        each(c, id);
      }
    };
    unsigned threads = MapThreads(8);
    if (count < 4 * kSlice) threads = 1;
    if (threads == 1) return visit(*this, 0, count);
    Flush();
    // A few slices a thread at a time, so that only their findings wait.
    const std::uint32_t batch = kSlice * threads * 4;
    std::vector<std::vector<Finding>> slices(static_cast<std::size_t>(threads) * 4);
    for (std::uint32_t base = 0; base < count; base += batch) {
      std::atomic<std::uint32_t> next{0};
      std::mutex failed;
      std::exception_ptr failure;
      std::vector<Checker> workers(threads, Checker(map_, options_));
      auto run = [&](Checker& c) {
        c.kind_ = kind_;
        c.walked_into_ = walked_into_;
        try {
          for (std::uint32_t s; (s = next.fetch_add(1)) < slices.size();) {
            std::uint32_t lo = base + s * kSlice;
            if (lo >= count) break;
            c.collect_ = &slices[s];
            visit(c, lo, std::min(count, lo + kSlice));
            c.Flush();
          }
        } catch (...) {
          std::lock_guard<std::mutex> lock(failed);
          if (!failure) failure = std::current_exception();
          next = static_cast<std::uint32_t>(slices.size());
        }
      };
      OnThreads(threads, [&](unsigned i) { run(workers[i]); });
      if (failure) std::rethrow_exception(failure);
      for (auto& slice : slices) {
        for (const Finding& f : slice) (*each_)(f);
        slice.clear();
      }
      for (Checker& c : workers)
        bent_.insert(bent_.end(), std::make_move_iterator(c.bent_.begin()),
                     std::make_move_iterator(c.bent_.end()));
    }
  }

  void Add(FindingKind kind, std::string text, std::string_view room = {}, int line = 0) {
    AddAs(KindSeverity(kind), kind, std::move(text), room, line);
  }
  void AddAs(Severity severity, FindingKind kind, std::string text, std::string_view room = {},
             int line = 0);
  void Flush();

  // check_links.cpp: where the links lead.
  void MissingTargets(std::uint32_t id);
  // What will surprise a player though every name is spelled right.
  void Traps(std::uint32_t id);
  // Under --strict: what works but an author may not mean.
  void Notes(std::uint32_t id);
  // The rooms the program goes to by itself, by their first spelling, the
  // commands that go there named together. The starter world has no
  // Hallclos either: a world without it plays as meant.
  void MissingNamed();

  // check_exits.cpp: the ways back.
  // Both kinds in one pass: the bent exits wait for their turn, sorted
  // whole in any case.
  void Returns();
  void ReturnsOf(std::uint32_t id);
  void Bent(std::uint32_t a, std::vector<int> there, std::uint32_t b, std::vector<int> back);

  // check_files.cpp: the files and Vorlan.cfg.
  void Unreached(std::uint32_t id);
  void FileShapes(std::uint32_t id);
  void LongNames(std::uint32_t id);
  void Start();

  const WorldMap& map_;
  const CheckOptions& options_;
  const FindingSink* each_ = nullptr;
  FindingKind kind_ = FindingKind::kMissingExit;
  std::vector<Finding> found_;
  std::vector<Finding> bent_;                       // found with the one-way exits
  std::vector<Finding>* collect_ = nullptr;         // where a thread's findings go
  const std::vector<bool>* walked_into_ = nullptr;  // rooms an exit leads into
  std::vector<Link> links_;                         // of the room at hand
  std::string_view file_;
};

}  // namespace map_check
