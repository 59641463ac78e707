// SPDX-License-Identifier: GPL-3.0-or-later
// bulsel's selection on any name list and any bulletin, in a real folder.
// The input is the name list, a NUL byte, then the bulletin; a first byte
// of 'P' makes NASADATA.ORB a bulletin prepared before, so the selection
// runs from NASADATA.SAV. The run ends with 0 or 1; a good run writes the
// header line first; a failed run leaves the prepared bulletin as it was;
// no temporary is ever left.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "converter/bulletin.h"
#include "preparer/bulsel.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path dir = [] {
    // Under $TMPDIR, which the fuzz script points at a folder of its own
    // and removes after the run (libFuzzer's own exit skips destructors).
    std::string tmpl = (fs::temp_directory_path() / "fuzz-bulsel-XXXXXX").string();
    return fs::path(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = folder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string names = input.substr(0, cut);
  const std::string bulletin = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  const bool prepared = !input.empty() && input[0] == 'P';
  const std::string previous = std::string(converter::kPreparedHeaderLine) + "\r\nPREVIOUS\r\n";
  writeAll(dir / "satnames.ORB", names);
  writeAll(dir / "NASADATA.ORB", prepared ? previous : bulletin);
  writeAll(dir / "NASADATA.SAV", bulletin);
  std::ostringstream out;
  const int status = preparer::prepareBulletin(dir, out);
  const std::string orb = readAll(dir / "NASADATA.ORB");
  if (status == 0) {
    const std::string header = std::string(converter::kPreparedHeaderLine) + "\r\n";
    if (orb.compare(0, header.size(), header) != 0) std::abort();
  } else {
    if (status != 1) std::abort();
    if (orb != (prepared ? previous : bulletin)) std::abort();
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "NASADATA.ORB" && name != "NASADATA.SAV" && name != "satnames.ORB") std::abort();
  }
  return 0;
}
