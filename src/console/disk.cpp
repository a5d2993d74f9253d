/*
 * Gathers names and reads whole files for any disk by way of its virtual List and OpenRead, and
 * serves strings held in memory through the same InFile calls. Appended works on strings alone,
 * taking its cut from AppendCut.
 */
#include "console/disk.h"

namespace {

class StringFile : public InFile {
 public:
  explicit StringFile(std::string data) : data_(std::move(data)) {}
  int Get() override {
    if (at_ >= data_.size()) return kEnd;
    // Without the cast a 0xFF byte could come out as -1 and pass for kEnd.
    return static_cast<unsigned char>(data_[at_++]);
  }
  int Block(std::string_view& bytes) override {
    if (at_ >= data_.size()) return kEnd;
    bytes = std::string_view(data_).substr(at_);
    at_ = data_.size();
    return 0;
  }
  int error() const override { return 0; }

 private:
  std::string data_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::string> Disk::List() {
  std::vector<std::string> names;
  List([&](std::string_view n) { names.emplace_back(n); });
  return names;
}

Disk::Whole Disk::ReadWhole(const std::string& name, std::size_t most, std::string& data,
                            int& error) {
  data.clear();
  error = 0;
  auto in = OpenRead(name);
  if (!in) return Whole::kNoFile;
  for (;;) {
    int c = in->Get();
    if (c == InFile::kEnd) return Whole::kRead;
    if (c == InFile::kError) {
      error = in->error();
      return Whole::kRead;
    }
    // Tested only once another byte has arrived, so a file of exactly most bytes still gives
    // kRead.
    if (data.size() == most) return Whole::kLarger;
    data += static_cast<char>(c);
  }
}

std::size_t AppendCut(std::string_view last_bytes) {
  if (last_bytes.size() > kAppendCutWindow)
    last_bytes.remove_prefix(last_bytes.size() - kAppendCutWindow);
  return last_bytes.find('\x1A');
}

std::string Appended(std::string file, std::string_view content) {
  std::size_t tail = file.size() > kAppendCutWindow ? file.size() - kAppendCutWindow : 0;
  // The cut counts from tail: in 200 bytes with the first 0x1A at 100, tail is 72, cut is 28, and
  // 100 bytes stay.
  if (std::size_t cut = AppendCut(std::string_view(file).substr(tail)); cut != std::string::npos)
    file.resize(tail + cut);
  file += content;
  return file;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::unique_ptr<InFile> OpenInMemory(std::string data) {
  return std::make_unique<StringFile>(std::move(data));
}
