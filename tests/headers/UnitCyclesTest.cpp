// The units of the model, the shared units and the platform layer (a unit: a source and its
// header of the same name, or a header alone) depend on each other without a cycle: unit A
// depends on unit B when A's header or source includes B's header. A cycle is named with every
// unit on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using TGraph = std::map<std::string, std::set<std::string>>;

// The unit of a file: its path from the source folder without the extension.
std::string UnitOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

TGraph UnitGraph(const std::vector<std::string>& folders) {
  const fs::path root = QUILLON_SOURCE_DIR;
  TGraph graph;
  std::map<std::string, std::vector<fs::path>> files;
  for (const std::string& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      files[UnitOf(relative)].push_back(entry.path());
      graph[UnitOf(relative)];
    }
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\.h")");
  for (const auto& [unit, paths] : files)
    for (const fs::path& path : paths) {
      std::ifstream in(path);
      std::string line;
      std::smatch match;
      while (std::getline(in, line))
        if (std::regex_search(line, match, include) && match[1] != unit && graph.count(match[1]) != 0)
          graph[unit].insert(match[1]);
    }
  return graph;
}

// A cycle through the graph, as its units in order; empty when there is none.
std::vector<std::string> FindCycle(const TGraph& graph) {
  std::map<std::string, int> state;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::vector<std::string> cycle;
  const auto visit = [&](const auto& self, const std::string& unit) -> bool {
    state[unit] = 1;
    path.push_back(unit);
    for (const std::string& next : graph.at(unit)) {
      if (state[next] == 1) {
        cycle.assign(std::find(path.begin(), path.end(), next), path.end());
        return true;
      }
      if (state[next] == 0 && self(self, next)) return true;
    }
    path.pop_back();
    state[unit] = 2;
    return false;
  };
  for (const auto& [unit, deps] : graph)
    if (state[unit] == 0 && visit(visit, unit)) return cycle;
  return {};
}

}  // namespace

TEST(Units, NoCycleAmongTheUnits) {
  const TGraph graph = UnitGraph({"swf", "common", "platform"});
  ASSERT_GT(graph.count("swf/SWFTagRegistry"), 0u);
  EXPECT_GT(graph.at("swf/tags/TagFamilies").count("swf/tags/Sprite"), 0u) << "the graph sees the includes";
  const std::vector<std::string> cycle = FindCycle(graph);
  std::string text;
  for (const std::string& unit : cycle) text += unit + " -> ";
  EXPECT_TRUE(cycle.empty()) << "a cycle of " << cycle.size() << " units: " << text << cycle.front();
}

// The check finds a cycle where there is one.
TEST(Units, ACycleIsFound) {
  const TGraph graph = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}};
  EXPECT_EQ(FindCycle(graph), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(FindCycle({{"a", {"b"}}, {"b", {}}}).empty());
}
