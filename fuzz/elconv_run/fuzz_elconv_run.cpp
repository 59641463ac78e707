// SPDX-License-Identifier: GPL-3.0-or-later
// elconv's whole run on any bulletin, in a real folder: the run ends with
// one of its statuses; a good run leaves whole 56-byte records ending with
// the END record, its count line naming how many went before it; a failed
// run leaves the old element file as it was; no temporary is ever left.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "converter/elconv.h"
#include "records/element_record.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path dir = [] {
    // Under $TMPDIR, which the fuzz script points at a folder of its own
    // and removes after the run (libFuzzer's own exit skips destructors).
    std::string tmpl = (fs::temp_directory_path() / "fuzz-elconv-XXXXXX").string();
    return fs::path(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = folder();
  const std::string old = "old catalogue";
  writeAll(dir / "NASADATA.ORB", data, size);
  writeAll(dir / "SATKEPN.DAT", reinterpret_cast<const std::uint8_t*>(old.data()), old.size());
  std::ostringstream out;
  const int status = converter::runConverter(dir, out);
  const std::string file = readAll(dir / "SATKEPN.DAT");
  if (status == converter::kConverted) {
    if (file.size() % records::kRecordBytes != 0 || file.empty()) std::abort();
    const records::RecordBytes end = records::terminatorRecord();
    if (file.compare(file.size() - records::kRecordBytes, records::kRecordBytes, std::string(end.begin(), end.end())) !=
        0)
      std::abort();
    const std::size_t satellites = file.size() / records::kRecordBytes - 1;
    if (out.str().find("\n" + std::to_string(satellites) + " satellites processed.\n") == std::string::npos)
      std::abort();
  } else {
    if (status < converter::kInputNotOpened || status > converter::kEndRecordNotWritten) std::abort();
    if (file != old) std::abort();
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "NASADATA.ORB" && name != "SATKEPN.DAT") std::abort();  // a temporary or a lock left behind
  }
  return 0;
}
