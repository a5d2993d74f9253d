// The Tests panel's WebAssembly module: the world's walkthroughs played by
// vorlan-test's code. The page puts the world's files in Module.testsFiles
// ([name bytes, content bytes] pairs), the names to play in
// Module.testsOnly (strings) and takes the answer, one JSON text, from
// Module.testsOut. Nothing here waits: a walkthrough plays at once.
#include <emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "tests_panel/tests_core.h"

EM_JS(int, tests_file_count, (), { return Module.testsFiles.length; });
EM_JS(int, tests_file_part_size, (int i, int part), { return Module.testsFiles[i][part].length; });
EM_JS(void, tests_file_part_copy, (int i, int part, char* to),
      { HEAPU8.set(Module.testsFiles[i][part], to); });
EM_JS(int, tests_only_count, (), { return Module.testsOnly.length; });
EM_JS(int, tests_only_size, (int i), { return Module.testsOnly[i].length; });
EM_JS(void, tests_only_copy, (int i, char* to), { HEAPU8.set(Module.testsOnly[i], to); });
EM_JS(void, tests_out, (const char* text, int len),
      { Module.testsOut = new TextDecoder().decode(HEAPU8.subarray(text, text + len)); });

namespace {

std::string Part(int i, int part) {
  std::string out(static_cast<std::size_t>(tests_file_part_size(i, part)), '\0');
  tests_file_part_copy(i, part, out.data());
  return out;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tests_run(int bless) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0, n = tests_file_count(); i < n; ++i) files.emplace_back(Part(i, 0), Part(i, 1));
  std::vector<std::string> only;
  for (int i = 0, n = tests_only_count(); i < n; ++i) {
    std::string name(static_cast<std::size_t>(tests_only_size(i)), '\0');
    tests_only_copy(i, name.data());
    only.push_back(std::move(name));
  }
  std::string json = TestsRunJson(files, only, bless != 0);
  tests_out(json.data(), static_cast<int>(json.size()));
}

}  // extern "C"

int main() {}
