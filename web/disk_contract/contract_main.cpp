// The Disk contract over the browser's disk and its host in the page: the
// page (contract.js) gives each case a world of its own, stored through the
// page's own storage and bridge, and reads the verdicts.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "host/browser_disk.h"
#include "support/disk_contract.h"

// A fresh world, empty, with the page's host for it in Module.vorlanHost.
EM_ASYNC_JS(void, contract_fresh_world, (),
            { Module.vorlanHost = await Module.contract.freshWorld(); });
// Another writer's file, committed and told to the world's disk.
EM_ASYNC_JS(void, contract_put, (const char* name, int name_len, const char* data, int data_len), {
  await Module.contract.put(HEAPU8.slice(name, name + name_len),
                            HEAPU8.slice(data, data + data_len));
});
EM_JS(void, contract_done, (), { Module.contract.done(); });
EM_JS(void, contract_verdict, (const char* name, const char* failure),
      { Module.contract.verdict(UTF8ToString(name), failure ? UTF8ToString(failure) : null); });

namespace {

class BrowserUnderTest : public DiskUnderTest {
 public:
  BrowserUnderTest() {
    contract_fresh_world();
    disk_ = std::make_unique<BrowserDisk>();
  }
  Disk& disk() override { return *disk_; }
  void Put(const std::string& name, const std::string& data) override {
    contract_put(name.data(), static_cast<int>(name.size()), data.data(),
                 static_cast<int>(data.size()));
  }
  bool MakeFolder(const std::string&) override { return false; }  // a world holds files only

 private:
  std::unique_ptr<BrowserDisk> disk_;
};

}  // namespace

int main() {
  MakeDiskUnderTest make = [] { return std::make_unique<BrowserUnderTest>(); };
  for (const DiskContractCase& c : DiskContractCases()) {
    std::vector<std::string> failures;
    c.run(make, failures);
    for (const std::string& f : failures) contract_verdict(c.name, f.c_str());
    contract_verdict(c.name, nullptr);
  }
  contract_done();
  return 0;
}
