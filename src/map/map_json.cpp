/*
 * Builds the map's JSON by hand in a string buffer and passes it to a stream in pieces. MapJson
 * lays out and checks the map and hands the results to WriteMapJson, which writes the head, the
 * start, the rooms, the edges, the findings and last the counts by severity. AppendRoom and
 * AppendEdge fill one array element each and close its brace, while the opening brace and the
 * comma before it come from the loop that calls them.
 */
#include "map/map_json.h"

#include <sstream>

#include "console/text.h"

namespace {

const char* Bool(bool b) {
  return b ? "true" : "false";
}

std::string Number(long n) {
  return NumberText(n);
}

void AppendRoom(std::string& buf, std::size_t i, const LayoutNode& n) {
  buf += "\"id\": " + Number(static_cast<long>(i)) + ", \"file\": " + JsonString(n.file);
  buf += ", \"title\": ";
  buf += n.missing ? std::string("null") : JsonString(n.title);
  buf += ", \"x\": " + Number(n.x) + ", \"y\": " + Number(n.y) +
         ", \"component\": " + Number(n.component);
  buf += ", \"start\": ";
  buf += Bool(n.start);
  buf += ", \"reached\": ";
  buf += Bool(n.reached);
  buf += ", \"missing\": ";
  buf += Bool(n.missing);
  buf += ", \"own_file\": ";
  buf += Bool(n.own_file);
  buf += ", \"named_by\": [";
  for (std::size_t k = 0; k < n.named_by.size(); ++k) {
    if (k) buf += ", ";
    buf += JsonString(n.named_by[k]);
  }
  buf += "]}";
}

void AppendEdge(std::string& buf, const LayoutEdge& e) {
  buf += "\"from\": " + Number(e.from) + ", \"to\": " + Number(e.to) + ", \"kind\": \"" +
         EdgeKindWord(e.kind) + "\"";
  buf += ", \"exit\": ";
  // Zero is a real exit; a negative number means none and gives null.
  buf += e.exit >= 0 ? "\"" + std::string(ExitLetter(e.exit)) + "\"" : std::string("null");
  buf += ", \"back\": ";
  buf += e.back >= 0 ? "\"" + std::string(ExitLetter(e.back)) + "\"" : std::string("null");
  buf += ", \"straight\": ";
  buf += Bool(e.straight);
  buf += ", \"missing\": ";
  buf += Bool(e.missing);
  buf += ", \"label\": [";
  // Splits the label at its line breaks: two lines give two strings, and an empty label still
  // gives one empty string. On the last piece end is npos, and substr cuts the oversized count to
  // what is left.
  std::size_t at = 0;
  for (bool first = true;; first = false) {
    std::size_t end = e.label.find('\n', at);
    if (!first) buf += ", ";
    buf += JsonString(std::string_view(e.label).substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  buf += "]}";
}

}  // namespace

void WriteMapJson(const WorldMap& map, const MapLayout& layout,
                  const std::vector<Finding>& findings, std::ostream& out) {
  std::string buf;
  // Short buffers wait for the next call unless all is true, which keeps buf near 65536 bytes plus
  // one element on a large map.
  auto spill = [&](bool all) {
    if (!all && buf.size() < (std::size_t{1} << 16)) return;
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  };
  buf += "{\n  \"format\": \"vorlan-map\",\n  \"version\": 1,\n";
  buf +=
      "  \"width\": " + Number(layout.width) + ",\n  \"height\": " + Number(layout.height) + ",\n";
  const StartRoom& start = map.start;
  buf += "  \"start\": {\"settings_file\": ";
  buf += Bool(start.settings_file);
  buf += ", \"position\": ";
  buf += start.settings_file ? JsonString(start.position) : std::string("null");
  buf += ", \"room\": ";
  buf += start.room.empty() ? std::string("null") : JsonString(start.room);
  buf += "},\n  \"rooms\": [";
  for (std::size_t i = 0; i < layout.nodes.size(); ++i) {
    buf += i ? ",\n    {" : "\n    {";
    AppendRoom(buf, i, layout.nodes[i]);
    spill(false);
  }
  // An empty array closes at once as [], a filled one on a new line after its last element.
  buf += layout.nodes.empty() ? "],\n  \"edges\": [" : "\n  ],\n  \"edges\": [";
  for (std::size_t i = 0; i < layout.edges.size(); ++i) {
    buf += i ? ",\n    {" : "\n    {";
    AppendEdge(buf, layout.edges[i]);
    spill(false);
  }
  buf += layout.edges.empty() ? "],\n  \"findings\": [" : "\n  ],\n  \"findings\": [";
  FindingCounts counts;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    // Tallied in this pass because the counts are written after the findings.
    counts.Add(f.severity);
    buf += i ? ",\n    {" : "\n    {";
    buf += "\"group\": \"" + std::string(FindingGroup(f.kind)) + "\", \"severity\": \"" +
           SeverityWord(f.severity) +
           "\", \"room\": " + (f.room.empty() ? std::string("null") : JsonString(f.room)) +
           ", \"line\": " + (f.line ? Number(f.line) : std::string("null")) +
           ", \"text\": " + JsonString(f.text) + "}";
    spill(false);
  }
  buf += findings.empty() ? "],\n" : "\n  ],\n";
  buf += CountsJson(counts) + "\n}\n";
  // Writes the remainder, which may be far below the threshold and would otherwise be lost.
  spill(true);
}

std::string MapJson(const WorldMap& map, const CheckOptions& options) {
  std::ostringstream out;
  WriteMapJson(map, LayOut(map), CheckWorld(map, options), out);
  return out.str();
}
