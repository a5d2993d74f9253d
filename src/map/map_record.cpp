#include "map/map_record.h"

#include <algorithm>

#include "console/text.h"
#include "world/markers.h"

namespace map_record {

namespace {

// The record lines a room keeps, 0-based: the title, the first line of the
// description, the exits. Of the Itemlist its upper-cased form is kept, for
// the objects.
constexpr int kKept[] = {0, 1, 5, 6, 7, 8, 9, 10};

// TAKE answer flags.
constexpr unsigned char kMeant = 1;      // begins a word of the Itemlist
constexpr unsigned char kFromItems = 2;  // the answer is a piece of the Itemlist, not the title

// A letter or digit; bytes from 128 on are the code page's letters.
bool IsWordByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}
constexpr std::size_t kMarkerWordSize = 8;

// Every TAKE answer that leads somewhere the title line names: a piece
// of the upper-cased Itemlist that the title line spells in capitals.
// The room is the eight characters after the piece's first letter where
// the title first holds it; of the answers that give the same eight, the
// shortest (the first such) stands for them all.
struct Answer {
  std::size_t at, size;
  unsigned char flags;
  std::string eight;
};

std::vector<Answer> TakeAnswers(std::string_view t, const std::string& items) {
  std::vector<Answer> answers;
  auto add = [&](std::size_t at, std::size_t size, unsigned char flags, std::string eight) {
    if (eight.empty()) return;  // the player stays
    for (Answer& a : answers)
      if (a.eight == eight) {
        a.flags |= flags & kMeant;
        if (size < a.size && (flags & kFromItems) == (a.flags & kFromItems)) {
          a.at = at;
          a.size = size;
        }
        return;
      }
    answers.push_back({at, size, flags, std::move(eight)});
  };
  // An answer the author meant: an object's name (whole words of the
  // Itemlist), or its first letter; not a word's other beginnings (LA of
  // LAMP), a letter inside a word, or the blank answer.
  auto meant = [&](std::string_view answer) -> unsigned char {
    if (!IsWordByte(answer[0])) return 0;
    for (std::size_t at = items.find(answer); at != std::string::npos;
         at = items.find(answer, at + 1)) {
      std::size_t end = at + answer.size();
      bool starts = at == 0 || !IsWordByte(items[at - 1]);
      bool ends = end == items.size() || !IsWordByte(items[end]) || !IsWordByte(answer.back());
      if (starts && (answer.size() == 1 || ends)) return kMeant;
    }
    return 0;
  };
  for (std::size_t p = 0; p < t.size(); ++p) {
    for (std::size_t n = 1; p + n <= t.size(); ++n) {
      std::string_view answer = t.substr(p, n);
      if (items.find(answer) == std::string::npos) break;  // nor any longer one
      if (t.find(answer) < p) continue;                    // held earlier: its room is found there
      // Every longer answer from here the Itemlist holds gives the same
      // room: the shortest stands for them, meant when any of them is.
      unsigned char flags = 0;
      for (std::size_t m = n; p + m <= t.size() && !flags; ++m) {
        std::string_view longer = t.substr(p, m);
        if (items.find(longer) == std::string::npos) break;
        flags = meant(longer);
      }
      add(p, n, flags, UpperCase(t.substr(p + 1, 8)));
      break;
    }
  }
  // The answers the title line does not hold, and the blank answer, lead
  // to its first eight characters and to its second to ninth: rarely a
  // room, and never what the author meant.
  if (!items.empty()) {
    std::size_t other = 0;
    while (other < items.size() && t.find(items[other]) != std::string::npos) ++other;
    if (other < items.size()) add(other, 1, kFromItems, UpperCase(t.substr(0, 8)));
    add(0, 0, kFromItems, UpperCase(t.substr(std::min<std::size_t>(1, t.size()), 8)));
  }
  return answers;
}

}  // namespace

RecordView Parse(unsigned char* r) {
  RecordView v;
  unsigned char* record = r;
  v.header = *r;
  r += kRecordPrefix;
  auto text = [&](std::size_t n) {
    std::string_view s(reinterpret_cast<const char*>(r), n);
    r += n;
    return s;
  };
  for (int n : kKept) {
    std::size_t size = *r++;
    v.lines[n] = text(size);
  }
  if (v.header & kStarWord) v.star = text(kMarkerWordSize);
  if (v.header & kAtWord) v.at = text(kMarkerWordSize);
  std::size_t size = *r++;
  v.items = text(size);
  v.objects = *r++;
  v.object_at = r;
  v.targets = record + TargetsOffset(record);
  return v;
}

void MakeLinks(const RecordView& v, std::vector<Link>& out) {
  for (int exit = 0; exit < 6; ++exit) {
    std::string_view name = v.lines[5 + exit];
    if (name.empty()) continue;  // no exit: the player stays
    Link link;
    link.exit = exit;
    link.name = name;
    out.push_back(link);
  }
  bool page = v.header & kPage;
  // LOOK goes to the "*" word whenever the Itemlist holds the answer, so
  // without a "*" to the title line's first eight characters.
  if (v.header & kStarWord) {
    Link link;
    link.kind = page ? LinkKind::kRead : !v.items.empty() ? LinkKind::kLook : LinkKind::kMarker;
    link.marker = '*';
    link.name = v.star;
    out.push_back(link);
  }
  if (v.header & kAtWord) {
    Link link;
    link.kind = page ? LinkKind::kUnread : LinkKind::kMarker;
    link.marker = '@';
    link.name = v.at;
    out.push_back(link);
  }
  if (page) {
    // LOOK's answer stays the command line for the parser's later rows,
    // so an answer that begins with READ or UNR turns the page.
    Link read;
    read.kind = LinkKind::kLook;
    read.via = "READ";
    read.marker = '*';
    read.name = v.star;
    out.push_back(read);
    Link unread = read;
    unread.via = "UNR";
    unread.marker = '@';
    unread.name = v.at;
    out.push_back(unread);
  }
  if (v.header & kTakeTurns) {
    // Every answer the Itemlist holds: the page turns whatever TAKE did.
    Link link;
    link.kind = LinkKind::kTake;
    link.via = v.items;
    link.name = BeginsWith(v.items, "READ") ? v.star : v.at;
    out.push_back(link);
    return;
  }
  const unsigned char* o = v.object_at;
  for (int i = 0; i < v.objects; ++i, o += 4 + o[3]) {
    Link link;
    link.kind = LinkKind::kTake;
    link.via = (o[2] & kFromItems ? v.items : v.lines[0]).substr(o[0], o[1]);
    link.quiet = !(o[2] & kMeant);
    link.name = std::string_view(reinterpret_cast<const char*>(o + 4), o[3]);
    out.push_back(link);
  }
}

std::string MakeRecord(const std::array<std::string, 12>& lines) {
  std::string r(kRecordPrefix, '\0');
  for (int n : kKept) {
    r += static_cast<char>(lines[n].size());
    r += lines[n];
  }
  const std::string& title = lines[0];
  std::string items = UpperCase(lines[11]);
  bool page = Contains(items, "READ");
  bool star = page || Contains(title, "*") || !items.empty();
  bool at = page || Contains(title, "@");
  unsigned char header = (page ? kPage : 0) | (star ? kStarWord : 0) | (at ? kAtWord : 0);
  r[0] = static_cast<char>(header);
  unsigned char exits = 0;
  for (int exit = 0; exit < 6; ++exit)
    if (!lines[5 + exit].empty()) exits |= static_cast<unsigned char>(1u << exit);
  r[1] = static_cast<char>(exits);
  int link_count = 0;
  for (int exit = 0; exit < 6; ++exit) link_count += !lines[5 + exit].empty();
  link_count += star + at + (page ? 2 : 0);
  if (star) r += MarkerWord(title, '*');
  if (at) r += MarkerWord(title, '@');
  r += static_cast<char>(items.size());
  r += items;
  std::vector<Answer> answers = TakeAnswers(title, items);
  std::string objects;
  int count = 0;
  for (const Answer& a : answers) {
    objects += static_cast<char>(a.at);
    objects += static_cast<char>(a.size);
    objects += static_cast<char>(a.flags);
    objects += static_cast<char>(a.eight.size());
    objects += a.eight;
    ++count;
  }
  r += static_cast<char>(count);
  r += objects;
  // A page's TAKE turns it as READ or UNR would: one link for all answers.
  link_count += std::max(count, page ? 1 : 0);
  const std::size_t targets = r.size();
  r[2] = static_cast<char>(targets & 0xFF);
  r[3] = static_cast<char>(targets >> 8);
  r.append(static_cast<std::size_t>(link_count) * 4, '\xFF');
  return r;
}

}  // namespace map_record
