// The DOT graph: its nodes and edges, and that Graphviz reads it.
#include "map/dot.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "map/map_test_helpers.h"
#include "map/render.h"
#include "support/test.h"

using maptest::ExitsRoom;
using maptest::ReadOnlyDisk;
using maptest::TempFolder;

namespace {

struct Graph {
  std::map<std::string, std::string> nodes;                           // id, its attributes
  std::set<std::tuple<std::string, std::string, std::string>> edges;  // from, to, label
  std::map<std::tuple<std::string, std::string, std::string>, std::string> edge_attrs;
};

// A quoted DOT id at the start of the text, as written (escapes kept);
// the text is left after it. Empty when the text does not start with one.
std::optional<std::string> TakeQuoted(std::string_view& text) {
  if (text.empty() || text[0] != '"') return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      std::string id(text.substr(1, i - 1));
      text.remove_prefix(i + 1);
      return id;
    }
  }
  return std::nullopt;
}

bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// The node and edge statements, one a line, as MapDot writes them.
Graph Parse(const std::string& dot) {
  Graph g;
  std::istringstream in(dot);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text = line;
    while (TakeWord(text, " ")) {}
    auto from = TakeQuoted(text);
    if (!from || text.size() < 2 || text.substr(text.size() - 2) != "];") continue;
    text.remove_suffix(2);
    if (TakeWord(text, " -> ")) {
      auto to = TakeQuoted(text);
      if (!to || !TakeWord(text, " [")) continue;
      // A straight two-way exit has no label.
      std::optional<std::string> label = "";
      if (TakeWord(text, "label=")) label = TakeQuoted(text);
      if (!label) continue;
      TakeWord(text, ", ");
      auto key = std::make_tuple(*from, *to, *label);
      g.edges.insert(key);
      g.edge_attrs[key] = std::string(text);
    } else if (TakeWord(text, " [label=")) {
      g.nodes[*from] = std::string(text);
    }
  }
  return g;
}

// dot's verdict on the text; skips the test where Graphviz is missing.
#define EXPECT_DOT_READS(text)                                                             \
  do {                                                                                     \
    std::string svg;                                                                       \
    Rendered r = RenderDot(text, "svg", svg);                                              \
    if (r.result == RenderResult::kNoProgram) GTEST_SKIP() << "Graphviz is not installed"; \
    EXPECT_EQ(r.result, RenderResult::kDone) << r.why;                                     \
    EXPECT_NE(svg.find("<svg"), std::string::npos);                                        \
  } while (0)

}  // namespace

// A node's attributes without its pos, and its pos.
std::pair<std::string, std::string> WithoutPos(const std::string& attrs) {
  std::size_t at = attrs.find(", pos=\"");
  if (at == std::string::npos) return {attrs, ""};
  std::size_t end = attrs.find('"', at + 7);
  return {attrs.substr(0, at) + attrs.substr(end + 1), attrs.substr(at + 7, end - at - 7)};
}

TEST(DotTest, StarterWorldNodesAndEdges) {
  TestWorld t;
  t.Starter();
  std::string dot = MapDot(ReadWorldMap(t.disk));
  ASSERT_EQ(dot.rfind("digraph world {\n", 0), 0u);
  // Laid out here, pinned for whichever program draws it.
  EXPECT_NE(dot.find("layout=neato, inputscale=72"), std::string::npos);
  Graph g = Parse(dot);
  std::set<std::string> ids;
  for (auto& [id, attrs] : g.nodes) ids.insert(id);
  EXPECT_EQ(ids, (std::set<std::string>{"DiningRm", "Heaven", "Hell", "Kitchen", "Livingrm",
                                        "missing/ FIRST R", "missing/ HEAVEN", "missing/BIBLE",
                                        "missing/BOTLAND", "missing/DESK", "missing/FRONHALL",
                                        "missing/HALLCLOS", "missing/PATIO", "missing/UPLAND"}));
  using E = std::tuple<std::string, std::string, std::string>;
  // One edge for each pair of exits; a straight two-way exit has no label.
  // LOOK, with no "*" in the title line, takes the first eight
  // characters; no TAKE answer of the starter world is meant to lead on.
  EXPECT_EQ(g.edges, (std::set<E>{
                         {"DiningRm", "Livingrm", ""},
                         {"DiningRm", "Kitchen", ""},
                         {"Livingrm", "missing/FRONHALL", "S"},
                         {"Livingrm", "missing/DESK", "W"},
                         {"Livingrm", "missing/BOTLAND", "U"},
                         {"Heaven", "Livingrm", "D"},
                         {"DiningRm", "missing/PATIO", "N"},
                         {"DiningRm", "missing/BIBLE", "*"},
                         {"Kitchen", "Livingrm", "S/E"},
                         {"Kitchen", "missing/UPLAND", "E"},
                         {"Livingrm", "missing/ FIRST R", "LOOK"},
                         {"Heaven", "missing/ HEAVEN", "LOOK"},
                     }));
  EXPECT_EQ(WithoutPos(g.nodes.at("Livingrm")).first,
            "\"Livingrm\\nFirst Room for Example\\n(start, GO HOME)\", peripheries=2");
  EXPECT_EQ(WithoutPos(g.nodes.at("Hell")).first, "\"Hell\\nHell {BAD}\\n(DAMN, PRAY)\"");
  EXPECT_EQ(WithoutPos(g.nodes.at("missing/PATIO")).first,
            "\"Patio\\n(no such room)\", color=red, fontcolor=red");
  EXPECT_EQ(WithoutPos(g.nodes.at("missing/HALLCLOS")).first,
            "\"Hallclos\\n(no such room)\\n(XYZZY)\", color=red, fontcolor=red");
  EXPECT_EQ(g.edge_attrs.at(E{"DiningRm", "Livingrm", ""}), "dir=both, tailport=s, headport=n");
  EXPECT_NE(g.edge_attrs.at(E{"Kitchen", "Livingrm", "S/E"}).find("dir=both, color=darkorange"),
            std::string::npos);
  // Straight lines, which Graphviz draws at once (routing them round the
  // boxes takes it minutes); a bent exit leaves Kitchen by its south side
  // and comes into Livingrm by its east side, an up exit by the corner
  // its stub points to.
  EXPECT_NE(dot.find("splines=line"), std::string::npos);
  EXPECT_NE(g.edge_attrs.at(E{"Kitchen", "Livingrm", "S/E"}).find("tailport=s, headport=e"),
            std::string::npos);
  EXPECT_NE(g.edge_attrs.at(E{"Livingrm", "missing/BOTLAND", "U"}).find("tailport=ne, headport=sw"),
            std::string::npos);
  EXPECT_EQ(g.edge_attrs.at(E{"Livingrm", "missing/ FIRST R", "LOOK"}).find("port"),
            std::string::npos);
  EXPECT_NE(g.edge_attrs.at(E{"DiningRm", "missing/BIBLE", "*"}).find("style=dotted"),
            std::string::npos);
  EXPECT_NE(g.edge_attrs.at(E{"Kitchen", "missing/UPLAND", "E"}).find("color=red"),
            std::string::npos);
  // DiningRm is drawn north of Livingrm: above it, pos counting upwards.
  auto y = [&](const std::string& id) {
    std::string pos = WithoutPos(g.nodes.at(id)).second;
    return std::stoi(pos.substr(pos.find(',') + 1));
  };
  EXPECT_GT(y("DiningRm"), y("Livingrm"));
  EXPECT_DOT_READS(dot);
}

TEST(DotTest, PagesUnreachedRoomsAndALostStart) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nAttic\r\n";
  disk.files["Book"] = ExitsRoom("Book *Page2        @Hall", {}, "READ");
  disk.files["Page2"] = ExitsRoom("Page2 *Hall", {}, "Bread");
  disk.files["Hall"] = ExitsRoom("Hall", {"Book"});
  WorldMap map = ReadWorldMap(disk);
  std::string dot = MapDot(map);
  Graph g = Parse(dot);
  using E = std::tuple<std::string, std::string, std::string>;
  // The commands that lead the same way share an edge: LOOK answered READ
  // or UNR turns the page too, and the Itemlist "READ" makes TAKE read it.
  EXPECT_EQ(g.edges, (std::set<E>{{"Hall", "Book", "N"},
                                  {"Book", "Page2", "READ\\nLOOK READ\\nTAKE READ"},
                                  {"Book", "Hall", "UNR\\nLOOK UNR"},
                                  {"Page2", "Hall", "READ\\nLOOK READ"},
                                  {"Page2", "missing/PAGE2 *H", "UNR\\nLOOK UNR"}}));
  EXPECT_NE(
      g.edge_attrs.at(E{"Book", "Page2", "READ\\nLOOK READ\\nTAKE READ"}).find("style=dashed"),
      std::string::npos);
  EXPECT_EQ(g.edge_attrs.at(E{"Hall", "Book", "N"}), "tailport=n, headport=s");
  EXPECT_NE(g.nodes.at("Hall").find("style=filled, fillcolor=lightgrey"), std::string::npos);
  EXPECT_EQ(WithoutPos(g.nodes.at("missing/ATTIC")).first,
            "\"Attic\\n(no such room)\\n(start)\", peripheries=2, color=red, fontcolor=red");
  EXPECT_DOT_READS(dot);
}

TEST(DotTest, RoomTextsCannotBreakTheGraph) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nA\"b\r\n";
  // Quotes, backslashes that would be DOT escapes, code page 437 letters
  // and control bytes, in names and in the title line.
  disk.files["A\"b"] = maptest::RoomText(
      {"say \"hi\\n\" \\ caf\x82 \x01\x7f;}", "", "", "", "", "x\\\"y", "", "", "", "", "A\"b"});
  std::string dot = MapDot(ReadWorldMap(disk));
  Graph g = Parse(dot);
  EXPECT_EQ(
      WithoutPos(g.nodes.at("A\\\"b")).first,
      "\"A\\\"b\\nsay \\\"hi\\\\n\\\" \\\\ caf\xC3\xA9 \xE2\x98\xBA\xE2\x8C\x82;}\\n(start)\", "
      "peripheries=2");
  EXPECT_TRUE(g.edges.count({"A\\\"b", "A\\\"b", "D"}));
  EXPECT_TRUE(g.edges.count({"A\\\"b", "missing/X\\\\\\\"Y", "N"}));
  EXPECT_DOT_READS(dot);
}

TEST(DotTest, RenderingReportsAMissingOrFailingProgram) {
  std::string file;
  EXPECT_EQ(RenderDot("digraph{}", "svg", file, "/nonexistent/dot").result,
            RenderResult::kNoProgram);
  EXPECT_EQ(RenderDot("digraph{}", "svg", file, "vorlan-no-such-program").result,
            RenderResult::kNoProgram);
  // A program that fails, and one that stops reading at once: the render
  // fails instead of looking done, and this process lives on.
  Rendered failed = RenderDot("digraph{}", "svg", file, "false");
  EXPECT_EQ(failed.result, RenderResult::kFailed);
  EXPECT_NE(failed.why.find("exit code 1"), std::string::npos) << failed.why;
  Rendered closed = RenderDot(std::string(1 << 20, ' '), "svg", file, "true");
  EXPECT_EQ(closed.result, RenderResult::kFailed);
  EXPECT_TRUE(file.empty());
  // A text dot cannot read.
  Rendered bad = RenderDot("digraph { -> }", "svg", file);
  if (bad.result == RenderResult::kNoProgram) GTEST_SKIP() << "Graphviz is not installed";
  EXPECT_EQ(bad.result, RenderResult::kFailed);
}
