// A settings file of any bytes: the counter is the first word read as a
// 16-bit signed decimal (error 106 when it is not one), the start position
// the next line; written back, the file reads back the counter raised by one.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/run_end.h"
#include "play/state.h"
#include "reading_rules.h"
#include "shell/settings.h"
#include "support/fake_console.h"
#include "support/mem_disk.h"

namespace {

struct Expected {
  bool bad = false;
  std::int16_t counter = 0;
  std::string position;
};

Expected Plain(std::string_view bytes) {
  Expected e;
  std::string_view data = bytes.substr(0, bytes.find('\x1A'));
  std::size_t i = 0;
  while (i < data.size() && static_cast<unsigned char>(data[i]) <= ' ') ++i;
  if (i == data.size()) return e;  // no word at all: 0, and no position line
  std::size_t end = i;
  while (end < data.size() && static_cast<unsigned char>(data[end]) > ' ') ++end;
  std::string_view word = data.substr(i, end - i);
  bool negative = false;
  if (word[0] == '+' || word[0] == '-') {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) {
    e.bad = true;
    return e;
  }
  unsigned value = 0;
  for (char c : word) value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFFu;
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  e.counter = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  PlainLines rest(data.substr(end));
  rest.Next(0);  // the rest of the counter's line
  e.position = rest.Next(80);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Expected want = Plain(bytes);
  FakeConsole con;
  MemDisk disk;
  State s(con, disk);
  disk.files["Vorlan.cfg"] = bytes;
  try {
    GetConfig(s);
  } catch (const RunEnd& end) {
    FUZZ_CHECK(want.bad && end.code == 106 && end.error == "Runtime error 106 at GetConfig.");
    return 0;
  }
  FUZZ_CHECK(!want.bad);
  FUZZ_CHECK(s.settings.AttemptNo == want.counter);
  FUZZ_CHECK(s.world.Position.str() == want.position);

  PutConfig(s);
  FUZZ_CHECK(disk.files.size() == 1);
  State t(con, disk);
  GetConfig(t);
  FUZZ_CHECK(t.settings.AttemptNo ==
             static_cast<std::int16_t>(static_cast<std::uint16_t>(want.counter) + 1u));
  FUZZ_CHECK(t.world.Position == s.world.Position);
  return 0;
}
