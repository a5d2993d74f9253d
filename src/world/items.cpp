#include "world/items.h"

#include "world/text_file.h"

void GetItems(Io& io, World& w) {
  io.Trace("GetItems");
  auto file = OpenWorldFile(io.disk, w.names, "Itemlist");
  if (!file) return;
  TextReader reader(*file, "GetItems");
  // The store holds 24 texts; a longer list keeps its first 24.
  for (auto& item : w.Items) {
    item = &item == &w.Items.back() ? reader.ReadLastLine(80) : reader.ReadLine(80);
    if (item.empty()) break;
  }
}

int PutItems(Io& io, World& w) {
  io.Trace("PutItems");
  std::string text;
  bool ended = false;
  for (auto& item : w.Items) {
    text += item.view();
    text += "\r\n";
    if ((ended = item.empty())) break;
  }
  if (!ended) text += "\r\n";  // a full store still ends with its mark
  int err = ReplaceWorldFile(io.disk, w.names, "ITEMLIST", text);
  if (err) io.con.WriteLine("WARNING!!! Error in writing Itemlist");
  return err;
}
