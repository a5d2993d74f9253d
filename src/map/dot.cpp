/*
 * Turns a world map into DOT text, choosing between two drawings by the number of rooms: pinned
 * compass cells for smaller maps, DotWriter's unplaced graph for larger ones. DotWriter writes the
 * room boxes first and gathers the link names that open no room, then sorts these into one node
 * per key, and writes the edges last. Text collects in one buffer that is emptied into the stream
 * as it grows. On large maps several threads make the edges, and their text goes straight to the
 * stream, so the buffer has to be emptied before that.
 */
#include "map/dot.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "console/text.h"
#include "map/threads.h"
#include "world/names.h"

void AppendDotInside(std::string& out, std::string_view cp437) {
  std::size_t from = out.size();
  // The text is converted first and escaped in place from the old end on, so what out already held
  // is not escaped a second time. For example a"&b is appended as a\"&amp;b.
  AppendUtf8(out, cp437);
  // Only ASCII needs escaping; no glyph's bytes are ASCII.
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] == '"' || out[i] == '\\') {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), '\\');
      // The insertion pushed the escaped character to i + 1; stepping onto it keeps the loop from
      // escaping it again, which would never end.
      ++i;
    } else if (out[i] == '&') {
      out.insert(i + 1, "amp;");
      // Lands on the ";" just inserted, so the scan goes on after the entity.
      i += 4;
    }
  }
}

namespace {

void AppendQuoted(std::string& out, std::string_view cp437) {
  out += '"';
  AppendDotInside(out, cp437);
  out += '"';
}

// Lines of a label, one under the other.
template <typename Lines>
void AppendLabel(std::string& out, const Lines& lines) {
  out += '"';
  bool first = true;
  for (const auto& line : lines) {
    // The line break is added outside AppendDotInside, which would double its backslash and show
    // it as text.
    if (!first) out += "\\n";
    first = false;
    AppendDotInside(out, line);
  }
  out += '"';
}

// What the lookup makes of a name that opens no room: one node per key. A
// node id with "/" cannot be a room file's name.
std::string_view LostKeyPart(std::string_view name) {
  // Cutting before trimming lets the trim see the end that the cut leaves. The result is a view
  // into name and owns nothing.
  return TrimName(name.substr(0, Text20::kCapacity));  // GetRoom keeps 20 characters
}

int CompareLost(std::string_view a, std::string_view b) {
  return CompareNameKeys(LostKeyPart(a), LostKeyPart(b));
}

void AppendMissingId(std::string& out, std::string_view name) {
  out += "\"missing/";
  AppendDotInside(out, NameKey(LostKeyPart(name)));
  out += '"';
}

// Writes no quotes of its own, since Edges puts several of these labels inside one quoted string.
void AppendEdgeLabel(std::string& out, const Link& link) {
  std::string label;
  switch (link.kind) {
    case LinkKind::kExit:
      label = ExitLetter(link.exit);
      break;
    case LinkKind::kRead:
      label = "READ";
      break;
    case LinkKind::kUnread:
      label = "UNR";
      break;
    case LinkKind::kLook:
      label = link.via.empty() ? "LOOK" : "LOOK " + std::string(link.via);
      break;
    case LinkKind::kTake:
      label = TakeWords(link.via);
      break;
    case LinkKind::kMarker:
      label = std::string(1, link.marker);
      break;
  }
  AppendDotInside(out, label);
}

// Names that open no room, in the order they are first met: 16 bytes
// each, a world may have millions.
struct Lost {
  // Not owned: RoomNodes refills its links for each room while these pointers stay, so the
  // characters must live in storage that outlasts the links.
  const char* name;
  std::uint32_t seen;
  std::uint8_t size;      // a room name is at most 80 characters
  std::uint8_t key_size;  // of its key's part
  std::string_view view() const { return {name, size}; }
  // Starts at the name's first character, which holds only as long as TrimName takes nothing from
  // the front of the part.
  std::string_view key() const { return {name, key_size}; }
  static Lost Of(std::string_view name, std::size_t seen) {
    return {name.data(), static_cast<std::uint32_t>(seen), static_cast<std::uint8_t>(name.size()),
            static_cast<std::uint8_t>(LostKeyPart(name).size())};
  }
};

class DotWriter {
 public:
  DotWriter(const WorldMap& map, std::ostream& out) : map_(map), out_(out) {}

  void Write() {
    buf_ +=
        "digraph world {\n"
        "  graph [fontname=\"Helvetica\", fontsize=11];\n"
        "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
        "  edge [fontname=\"Helvetica\", fontsize=9];\n";
    std::vector<Lost> lost = RoomNodes();
    const StartRoom& start = map_.start;
    bool start_lost = !start.position.empty() && start.room.empty();
    // Added last, it has the highest seen, so when a link gives a name with the same key, the
    // link's spelling is the one kept.
    if (start_lost) lost.push_back(Lost::Of(start.position, lost.size()));
    SortLost(lost);
    LostNodes(lost, start_lost);
    // The names are done with, so their memory is given up before the edge text is built.
    lost.clear();
    lost.shrink_to_fit();
    InSlices([&](std::uint32_t lo, std::uint32_t hi, std::string& out) { Edges(lo, hi, out); });
    buf_ += "}\n";
    Spill(true);
  }

 private:
  // Each room's box; the names its links give that open no room, each
  // once a room.
  std::vector<Lost> RoomNodes() {
    std::vector<Link> links;
    // Counted first, so that a million of them are held only once.
    std::size_t lost_count = 1;
    for (std::uint32_t id = 0; id < map_.Ids(); ++id) {
      if (!map_.IsRoom(id)) continue;
      map_.LinksOf(id, links);
      for (const Link& link : links) lost_count += link.target.empty() && !link.quiet;
    }
    std::vector<Lost> lost;
    // An upper bound, as repeats within a room are counted too; the count starts at 1 to leave
    // space for the lost start name that Write adds.
    lost.reserve(lost_count);
    for (std::uint32_t id = 0; id < map_.Ids(); ++id) {
      if (!map_.IsRoom(id)) continue;
      RoomNode(id);
      map_.LinksOf(id, links);
      // Only this room's own names are searched for a repeat, so the cost does not grow with the
      // whole list. Repeats between rooms stay in until SortLost.
      std::size_t room_first = lost.size();
      for (const Link& link : links) {
        if (!link.target.empty() || link.quiet) continue;
        bool known = false;
        for (std::size_t i = room_first; i < lost.size() && !known; ++i)
          known = CompareNameKeys(lost[i].key(), LostKeyPart(link.name)) == 0;
        if (!known) lost.push_back(Lost::Of(link.name, lost.size()));
      }
    }
    return lost;
  }

  void RoomNode(std::uint32_t id) {
    std::string_view file = map_.File(id);
    std::string named;
    // The first name brings the opening bracket and later ones a comma: start and GO HOME become
    // "(start, GO HOME)".
    for (auto& by : map_.NamedBy(id)) named += (named.empty() ? "(" : ", ") + by;
    if (!named.empty()) named += ")";
    buf_ += "  ";
    AppendQuoted(buf_, file);
    buf_ += " [label=";
    std::string_view line2 = map_.Line(id, 2);
    if (named.empty())
      AppendLabel(buf_, std::array<std::string_view, 2>{file, line2});
    else
      AppendLabel(buf_, std::array<std::string_view, 3>{file, line2, named});
    if (id == map_.StartId()) buf_ += ", peripheries=2";
    if (!map_.Reached(id)) buf_ += ", style=filled, fillcolor=lightgrey";
    buf_ += "];\n";
    Spill(false);
  }

  // By key, the name first met first; then each key once.
  static void SortLost(std::vector<Lost>& lost) {
    std::sort(lost.begin(), lost.end(), [](const Lost& a, const Lost& b) {
      int c = CompareNameKeys(a.key(), b.key());
      // std::sort may reorder equal keys, so seen decides between them. std::unique then keeps the
      // first of each run: of two spellings with one key, seen 3 and 7, the one seen 3 stays.
      return c != 0 ? c < 0 : a.seen < b.seen;
    });
    lost.erase(std::unique(lost.begin(), lost.end(),
                           [](const Lost& a, const Lost& b) {
                             return CompareNameKeys(a.key(), b.key()) == 0;
                           }),
               lost.end());
  }

  void LostNodes(const std::vector<Lost>& lost, bool start_lost) {
    if (lost.empty()) return;
    buf_ +=
        "  subgraph cluster_missing {\n"
        "    label=\"no such room\"; color=red; fontcolor=red;\n";
    for (const Lost& l : lost) {
      // The box shows the name at full length, while its id is made from the cut key.
      std::string_view shown = TrimName(l.view());
      if (shown.empty()) shown = "(blank)";
      buf_ += "    ";
      AppendMissingId(buf_, l.view());
      buf_ += " [label=";
      // Compared by key, because SortLost may have kept a link's spelling in place of the start's
      // own.
      if (start_lost && CompareLost(l.view(), map_.start.position) == 0)
        AppendLabel(buf_, std::array<std::string_view, 2>{shown, "(start)"});
      else
        AppendQuoted(buf_, shown);
      buf_ += ", color=red, fontcolor=red];\n";
      Spill(false);
    }
    buf_ += "  }\n";
  }

  // The edges of the rooms lo to hi.
  void Edges(std::uint32_t lo, std::uint32_t hi, std::string& out) const {
    // The commands that lead from a room to the same room in the same way
    // share one edge, their names one under the other.
    struct Edge {
      std::uint32_t to;
      std::string_view lost;  // the name, when it opens no room
      const char* style;
    };
    // These lists belong to one call and are reused from room to room; calls running on several
    // threads share only the map, which they read.
    std::vector<Edge> edges;
    std::vector<std::size_t> edge_of;  // of each link
    std::vector<Link> links;
    for (std::uint32_t id = lo; id < hi; ++id) {
      if (!map_.IsRoom(id)) continue;
      map_.LinksOf(id, links);
      edges.clear();
      edge_of.clear();
      // Has to come before the loop below, since edge_of is matched to links by position.
      std::erase_if(links, [](const Link& l) { return l.quiet && l.target.empty(); });
      for (const Link& link : links) {
        const char* style = link.kind == LinkKind::kExit     ? nullptr
                            : link.kind == LinkKind::kMarker ? "dotted"
                                                             : "dashed";
        auto same = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) {
          // Exits have no style and so never share an edge. Styles are compared as pointers, which
          // works because they all come from the one expression above.
          if (!style || e.style != style || e.to != link.to) return false;
          // All lost targets have the same kNoRoom, so only their keys tell them apart.
          return link.to != kNoRoom || CompareLost(e.lost, link.name) == 0;
        });
        // When nothing matches, this is edges.size(), the very index the new edge gets on the next
        // line. It must be taken before push_back, which may invalidate the iterator.
        edge_of.push_back(static_cast<std::size_t>(same - edges.begin()));
        if (same == edges.end()) edges.push_back({link.to, link.name, style});
      }
      std::string_view file = map_.File(id);
      for (std::size_t e = 0; e < edges.size(); ++e) {
        const Edge& edge = edges[e];
        out += "  ";
        AppendQuoted(out, file);
        out += " -> ";
        if (edge.to == kNoRoom)
          AppendMissingId(out, edge.lost);
        else
          AppendQuoted(out, map_.File(edge.to));
        out += " [label=\"";
        bool first = true;
        // Gathers the links that share this edge, in link order: with edge_of 0, 1, 0 the first
        // edge is labelled by links 0 and 2.
        for (std::size_t i = 0; i < links.size(); ++i) {
          if (edge_of[i] != e) continue;
          if (!first) out += "\\n";
          first = false;
          AppendEdgeLabel(out, links[i]);
        }
        out += '"';
        if (edge.style) (out += ", style=") += edge.style;
        if (edge.to == kNoRoom) out += ", color=red, fontcolor=red";
        out += "];\n";
      }
    }
  }

  // Writes what make makes of the rooms lo to hi, for all rooms: a large
  // map slice by slice on several threads, each slice's text written in
  // the map's order.
  template <typename F>
  void InSlices(F make) {
    constexpr std::uint32_t kSlice = 2048;
    const std::uint32_t count = map_.Ids();
    unsigned threads = MapThreads(8);
    // Below 8192 ids a single call fills the common buffer and no threads are started.
    if (count < 4 * kSlice) {
      make(0, count, buf_);
      return;
    }
    // The slices bypass buf_, so nodes still waiting in it would otherwise land after the edges.
    Spill(true);
    std::vector<std::string> slices(static_cast<std::size_t>(threads) * 4);
    // Limits how much text is held at once: 8 threads give 32 slices, a batch of 65536 ids.
    const std::uint32_t batch = kSlice * static_cast<std::uint32_t>(slices.size());
    for (std::uint32_t base = 0; base < count; base += batch) {
      std::atomic<std::uint32_t> next{0};
      std::mutex failed;
      std::exception_ptr failure;
      auto run = [&]() {
        try {
          // Each slice number is handed out once, so no two threads write to the same string. With
          // base 65536, slice 3 covers ids 71680 up to but not including 73728.
          for (std::uint32_t s; (s = next.fetch_add(1)) < slices.size();) {
            std::uint32_t lo = base + s * kSlice;
            if (lo >= count) break;
            make(lo, std::min(count, lo + kSlice), slices[s]);
          }
        } catch (...) {
          std::lock_guard<std::mutex> lock(failed);
          // Only the first exception is kept, to be rethrown on the calling thread once the
          // workers are done.
          if (!failure) failure = std::current_exception();
          // Leaves no slice to take, so the other threads stop after the one they are on.
          next = static_cast<std::uint32_t>(slices.size());
        }
      };
      OnThreads(threads, [&](unsigned) { run(); });
      if (failure) std::rethrow_exception(failure);
      // Written by slice number, so the order does not depend on which thread finished first.
      for (std::string& slice : slices) {
        out_.write(slice.data(), static_cast<std::streamsize>(slice.size()));
        slice.clear();
      }
    }
  }

  void Spill(bool all) {
    // Small pieces wait until 64 KiB have gathered; all writes out whatever is left, as needed at
    // the end and before the slices.
    if (!all && buf_.size() < (std::size_t{1} << 16)) return;
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

  const WorldMap& map_;
  std::ostream& out_;
  std::string buf_;
};

}  // namespace

void WriteDot(const WorldMap& map, std::ostream& out) {
  // Counts rooms, not ids, and a map of exactly kCompassRooms still gets the compass picture.
  if (map.RoomCount() <= kCompassRooms) return WriteCompassDot(LayOut(map), out);
  WriteUnplacedDot(map, out);
}

void WriteUnplacedDot(const WorldMap& map, std::ostream& out) {
  DotWriter(map, out).Write();
}

std::string MapDot(const WorldMap& map) {
  std::ostringstream out;
  WriteDot(map, out);
  return out.str();
}
