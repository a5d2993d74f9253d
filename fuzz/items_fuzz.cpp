// An item file of any bytes: the store holds the lines up to the first
// empty one (24 at most); written back, the file is those lines and one
// empty line, and reads back the same store.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "play/state.h"
#include "reading_rules.h"
#include "support/fake_console.h"
#include "support/mem_disk.h"
#include "world/items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> want;
  PlainLines plain(bytes);
  while (want.size() < 24) {
    std::string line = plain.Next();
    if (line.empty()) break;
    want.push_back(line);
  }

  FakeConsole con;
  MemDisk disk;
  State s(con, disk);
  disk.files["Itemlist"] = bytes;
  GetItems(s.io, s.world);
  for (std::size_t n = 0; n < 24; ++n)
    FUZZ_CHECK(s.world.Items[n].str() == (n < want.size() ? want[n] : std::string()));

  FUZZ_CHECK(PutItems(s.io, s.world) == 0);
  FUZZ_CHECK(disk.files.size() == 1);
  const std::string& text = disk.files.begin()->second;
  std::string expected;
  for (const std::string& item : want) expected += item + "\r\n";
  expected += "\r\n";
  FUZZ_CHECK(text == expected);

  State t(con, disk);
  GetItems(t.io, t.world);
  for (std::size_t n = 0; n < 24; ++n) FUZZ_CHECK(t.world.Items[n] == s.world.Items[n]);
  return 0;
}
