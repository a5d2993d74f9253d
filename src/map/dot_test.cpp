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
      if (!to || !TakeWord(text, " [label=")) continue;
      auto label = TakeQuoted(text);
      if (!label) continue;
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
    TempFolder out("svg");                                                                 \
    Rendered r = RenderDot(text, "svg", (out.path / "map.svg").string());                  \
    if (r.result == RenderResult::kNoProgram) GTEST_SKIP() << "Graphviz is not installed"; \
    EXPECT_EQ(r.result, RenderResult::kDone) << r.why;                                     \
    EXPECT_NE(maptest::Slurp(out.path / "map.svg").find("<svg"), std::string::npos);       \
  } while (0)

}  // namespace

TEST(DotTest, StarterWorldNodesAndEdges) {
  TestWorld t;
  t.Starter();
  std::string dot = MapDot(ReadWorldMap(t.disk));
  ASSERT_EQ(dot.rfind("digraph world {\n", 0), 0u);
  Graph g = Parse(dot);
  std::set<std::string> ids;
  for (auto& [id, attrs] : g.nodes) ids.insert(id);
  // TAKE builds its room from the title line: "Computer" and "Jesus" are
  // not in theirs in capitals, so TAKE takes the line's first eight
  // characters; Kitchen's food leads back into the kitchen. LOOK, with no
  // "*" in the title line, takes the same eight characters.
  EXPECT_EQ(ids, (std::set<std::string>{"DiningRm", "Heaven", "Hell", "Kitchen", "Livingrm",
                                        "missing/ FIRST R", "missing/ HEAVEN", "missing/BIBLE",
                                        "missing/BOTLAND", "missing/DESK", "missing/FRONHALL",
                                        "missing/PATIO", "missing/UPLAND"}));
  using E = std::tuple<std::string, std::string, std::string>;
  EXPECT_EQ(g.edges, (std::set<E>{
                         {"Livingrm", "DiningRm", "N"},
                         {"Livingrm", "missing/FRONHALL", "S"},
                         {"Livingrm", "Kitchen", "E"},
                         {"Livingrm", "missing/DESK", "W"},
                         {"Livingrm", "missing/BOTLAND", "U"},
                         {"Heaven", "Livingrm", "D"},
                         {"DiningRm", "missing/PATIO", "N"},
                         {"DiningRm", "Livingrm", "S"},
                         {"DiningRm", "Kitchen", "E"},
                         {"DiningRm", "missing/BIBLE", "*"},
                         {"Kitchen", "Livingrm", "S"},
                         {"Kitchen", "missing/UPLAND", "E"},
                         {"Kitchen", "DiningRm", "W"},
                         {"Livingrm", "missing/ FIRST R", "LOOK\\nTAKE COMPUTER"},
                         {"Heaven", "missing/ HEAVEN", "LOOK\\nTAKE JESUS"},
                         {"Kitchen", "Kitchen", "LOOK\\nTAKE FOOD"},
                     }));
  EXPECT_EQ(g.nodes.at("Livingrm"),
            "\"Livingrm\\nYou are in a large Room with short brown carpeting\\n(start, GO "
            "HOME)\", peripheries=2");
  EXPECT_EQ(g.nodes.at("Hell"),
            "\"Hell\\nYou are standing in the lake of fire in the presence\\n(DAMN, PRAY)\"");
  EXPECT_EQ(g.nodes.at("missing/PATIO"), "\"Patio\", color=red, fontcolor=red");
  EXPECT_NE(g.edge_attrs.at(E{"DiningRm", "missing/BIBLE", "*"}).find("style=dotted"),
            std::string::npos);
  EXPECT_NE(g.edge_attrs.at(E{"Kitchen", "missing/UPLAND", "E"}).find("color=red"),
            std::string::npos);
  // The missing rooms stand apart, in a cluster of their own.
  auto cluster = dot.find("subgraph cluster_missing {");
  ASSERT_NE(cluster, std::string::npos);
  EXPECT_LT(cluster, dot.find("\"missing/PATIO\" [label"));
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
  // or UNR turns the page too, and the Itemlist "READ" makes TAKE read it;
  // TAKE BREAD takes the first eight characters of a title line without it.
  EXPECT_EQ(g.edges, (std::set<E>{{"Hall", "Book", "N"},
                                  {"Book", "Page2", "READ\\nLOOK READ\\nTAKE READ"},
                                  {"Book", "Hall", "UNR\\nLOOK UNR"},
                                  {"Page2", "Hall", "READ\\nLOOK READ"},
                                  {"Page2", "missing/PAGE2 *H", "UNR\\nLOOK UNR\\nTAKE BREAD"}}));
  EXPECT_NE(
      g.edge_attrs.at(E{"Book", "Page2", "READ\\nLOOK READ\\nTAKE READ"}).find("style=dashed"),
      std::string::npos);
  EXPECT_EQ(g.edge_attrs.at(E{"Hall", "Book", "N"}), "");
  EXPECT_NE(g.nodes.at("Hall").find("style=filled, fillcolor=lightgrey"), std::string::npos);
  EXPECT_EQ(g.nodes.at("missing/ATTIC"), "\"Attic\\n(start)\", color=red, fontcolor=red");
  EXPECT_DOT_READS(dot);
}

TEST(DotTest, RoomTextsCannotBreakTheGraph) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nA\"b\r\n";
  // Quotes, backslashes that would be DOT escapes, code page 437 letters
  // and control bytes, in names and in the description.
  disk.files["A\"b"] = maptest::RoomText({"Title", "say \"hi\\n\" \\ caf\x82 \x01\x7f;}", "", "",
                                          "", "x\\\"y", "", "", "", "", "A\"b"});
  std::string dot = MapDot(ReadWorldMap(disk));
  Graph g = Parse(dot);
  EXPECT_EQ(
      g.nodes.at("A\\\"b"),
      "\"A\\\"b\\nsay \\\"hi\\\\n\\\" \\\\ caf\xC3\xA9 \xE2\x98\xBA\xE2\x8C\x82;}\\n(start)\", "
      "peripheries=2");
  EXPECT_TRUE(g.edges.count({"A\\\"b", "A\\\"b", "D"}));
  EXPECT_TRUE(g.edges.count({"A\\\"b", "missing/X\\\\\\\"Y", "N"}));
  EXPECT_DOT_READS(dot);
}

TEST(DotTest, RenderingReportsAMissingOrFailingProgram) {
  TempFolder out("svg");
  std::string file = (out.path / "map.svg").string();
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
  EXPECT_FALSE(maptest::fs::exists(file));
  // A text dot cannot read.
  Rendered bad = RenderDot("digraph { -> }", "svg", file);
  if (bad.result == RenderResult::kNoProgram) GTEST_SKIP() << "Graphviz is not installed";
  EXPECT_EQ(bad.result, RenderResult::kFailed);
}
