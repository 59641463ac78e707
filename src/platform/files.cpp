// DOS files on Linux. Names are looked up in a directory without regard to
// case, as DOS did; a file that does not exist yet is created under the
// upper-case form of its name. Every failure is a DosError whose code is the
// DOS meaning of the errno (see error.cpp).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "basic/text.h"
#include "platform/error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kCtrlZ = 26;  // end of a DOS text
constexpr int kDriveCount = 10;      // report drives A to J

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// A DOS name here is one file name of the directory: no separators, no NUL,
// not "." or "..". Anything else could reach outside the directory.
bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Writes all of `bytes`; answers how many were written before a failure,
// with the errno of the failure in `err` (ENOSPC for a write of 0 bytes).
std::size_t writeAll(int fd, const char* bytes, std::size_t size, int& err) {
  std::size_t done = 0;
  err = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) {
      err = ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// The permission bits a newly created ordinary file gets (0666 less umask).
mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

void syncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has already happened
  ::close(fd);
}

std::string toText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// How many bytes of `bytes` lie wholly inside the first `written` bytes of
// their text form.
std::size_t sourceBytesWritten(std::string_view bytes, std::size_t written) {
  std::size_t out = 0, count = 0;
  for (char c : bytes) {
    out += (c == '\n') ? 2 : 1;
    if (out > written) break;
    ++count;
  }
  return count;
}

}  // namespace

DosFiles dosFilesFromEnvironment() {
  DosFiles files;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  files.workDir = ec ? fs::path(".") : cwd;
  files.drives['C'] = files.workDir;
  for (int i = 0; i < kDriveCount; ++i) {
    char letter = static_cast<char>('A' + i);
    std::string var = std::string("VELLOR_DRIVE_") + letter;
    const char* dir = std::getenv(var.c_str());
    if (dir != nullptr && *dir != '\0') files.drives[letter] = fs::path(dir);
  }
  return files;
}

std::optional<fs::path> findDosName(const fs::path& dir, std::string_view dosName) {
  if (!isPlainName(dosName)) return std::nullopt;
  std::error_code ec;
  fs::path exact = dir / fs::path(std::string(dosName));
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  // Several names may differ only in case on Linux; the smallest one in
  // byte order is taken, so the choice does not depend on directory order.
  std::optional<fs::path> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!sameIgnoringCase(name, dosName)) continue;
    if (!best || name < best->filename().string()) best = it->path();
  }
  return best;
}

fs::path dosPath(const fs::path& dir, std::string_view dosName) {
  if (!isPlainName(dosName)) throwDosError(kBadFileName, "Bad file name: " + std::string(dosName));
  if (auto existing = findDosName(dir, dosName)) return *existing;
  return dir / fs::path(basic::upperCase(dosName));
}

fs::path resolveDosName(const DosFiles& files, std::string_view name) {
  char drive = 'C';
  if (name.size() >= 2 && name[1] == ':') {
    drive = basic::upperCase(name.substr(0, 1))[0];
    name.remove_prefix(2);
  }
  auto mapped = files.drives.find(drive);
  if (mapped != files.drives.end()) return dosPath(mapped->second, name);
  if (drive == 'C') return dosPath(files.workDir, name);
  throwDosError(kDeviceUnavailable, std::string("Drive not mapped: ") + drive + ":");
}

void checkFileExists(const DosFiles& files, std::string_view dosName) {
  auto found = findDosName(files.workDir, dosName);
  if (!found) throwDosError(kFileNotFound, "File not found: " + std::string(dosName));
  int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwErrno(errno, found->string());
  struct stat st {};
  bool isDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  if (isDir) throwDosError(kPathFileAccessError, "Not a file: " + found->string());
}

RandomFile openRandomFile(const DosFiles& files, std::string_view dosName, int recordLength) {
  if (recordLength <= 0) throwDosError(kIllegalFunctionCall, "Bad record length");
  fs::path path = dosPath(files.workDir, dosName);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno(errno, path.string());
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    throwDosError(kPathFileAccessError, "Not a file: " + path.string());
  }
  return RandomFile{fd, recordLength, path};
}

void readRecord(RandomFile& f, int n, std::span<std::uint8_t> out) {
  if (f.fd < 0) throwDosError(kIllegalFunctionCall, "File not open");
  if (n < 1) throwDosError(kIllegalFunctionCall, "Bad record number");
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::size_t want = std::min(out.size(), static_cast<std::size_t>(f.recordLength));
  off_t offset = static_cast<off_t>(n - 1) * f.recordLength;
  std::size_t done = 0;
  while (done < want) {
    ssize_t got = ::pread(f.fd, out.data() + done, want - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, f.path.string());
    }
    if (got == 0) break;  // past the end: the rest stays zero
    done += static_cast<std::size_t>(got);
  }
}

void writeRecord(RandomFile& f, int n, std::span<const std::uint8_t> bytes) {
  if (f.fd < 0) throwDosError(kIllegalFunctionCall, "File not open");
  if (n < 1) throwDosError(kIllegalFunctionCall, "Bad record number");
  if (bytes.size() > static_cast<std::size_t>(f.recordLength))
    throwDosError(kIllegalFunctionCall, "Record longer than the record length");
  std::vector<std::uint8_t> record(static_cast<std::size_t>(f.recordLength), 0);
  std::copy(bytes.begin(), bytes.end(), record.begin());
  off_t offset = static_cast<off_t>(n - 1) * f.recordLength;
  std::size_t done = 0;
  while (done < record.size()) {
    ssize_t put = ::pwrite(f.fd, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, f.path.string());
    }
    if (put == 0) throwErrno(ENOSPC, f.path.string());
    done += static_cast<std::size_t>(put);
  }
}

void closeFile(RandomFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

TextReader textReaderFromBytes(std::vector<std::uint8_t> bytes) {
  TextReader r;
  r.data = std::move(bytes);
  return r;
}

std::optional<TextReader> openTextReader(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // a directory or an unreadable device
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return textReaderFromBytes(std::move(bytes));
}

bool readTextLine(TextReader& r, std::string& line) {
  line.clear();
  if (r.ended) return false;
  while (line.size() < kLineBufferBytes - 1) {
    if (r.pos >= r.data.size() || r.data[r.pos] == kCtrlZ) {
      r.ended = true;
      break;
    }
    char c = static_cast<char>(r.data[r.pos++]);
    // Text mode: CR LF arrives as a single LF; a CR on its own is kept.
    if (c == '\r' && r.pos < r.data.size() && r.data[r.pos] == '\n') c = static_cast<char>(r.data[r.pos++]);
    line.push_back(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

ReplacingWriter beginReplace(const fs::path& target, bool textMode) {
  ReplacingWriter w;
  w.target = target;
  std::error_code ec;
  // A symbolic link keeps pointing at the file it named: the new file goes
  // beside that file and replaces it.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) w.target = resolved;
  }
  w.textMode = textMode;
  if (fs::is_directory(w.target, ec)) throwDosError(kPathFileAccessError, "Not a file: " + w.target.string());
  // The rename below would replace a file the user may not write, such as
  // one made read-only to keep it: that file cannot be opened for writing,
  // so it cannot be replaced either.
  if (::faccessat(AT_FDCWD, w.target.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, w.target.c_str(), W_OK, AT_EACCESS) != 0)
    throwErrno(errno, w.target.string());
  fs::path dir = w.target.parent_path();
  std::string pattern = (dir.empty() ? fs::path(".") : dir) / ("." + w.target.filename().string() + ".XXXXXX");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) throwErrno(errno, w.target.string());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // The new file keeps the old one's permissions, or those of any new file.
  struct stat st {};
  mode_t mode = ::stat(w.target.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
  ::fchmod(fd, mode);
  w.fd = fd;
  w.temporary = fs::path(name.data());
  return w;
}

std::size_t writeBytes(ReplacingWriter& w, std::string_view bytes) {
  if (w.fd < 0) return 0;
  int err = 0;
  if (!w.textMode) return writeAll(w.fd, bytes.data(), bytes.size(), err);
  std::string text = toText(bytes);
  std::size_t done = writeAll(w.fd, text.data(), text.size(), err);
  return done == text.size() ? bytes.size() : sourceBytesWritten(bytes, done);
}

bool commitReplace(ReplacingWriter& w) {
  if (w.fd < 0) return false;
  bool ok = ::fsync(w.fd) == 0;
  ok = (::close(w.fd) == 0) && ok;
  w.fd = -1;
  if (ok) ok = ::rename(w.temporary.c_str(), w.target.c_str()) == 0;
  if (!ok) {
    ::unlink(w.temporary.c_str());
    return false;
  }
  syncDirectory(w.target.parent_path());
  w.temporary.clear();
  return true;
}

void abandonReplace(ReplacingWriter& w) {
  if (w.fd >= 0) ::close(w.fd);
  w.fd = -1;
  if (!w.temporary.empty()) ::unlink(w.temporary.c_str());
  w.temporary.clear();
}

OutputFile createOutputFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno(errno, path.string());
  return OutputFile{fd, path};
}

void writeOutput(OutputFile& f, std::string_view bytes) {
  if (f.fd < 0) throwDosError(kIllegalFunctionCall, "File not open");
  int err = 0;
  writeAll(f.fd, bytes.data(), bytes.size(), err);
  if (err != 0) throwErrno(err, f.path.string());
}

void closeOutput(OutputFile& f) {
  if (f.fd < 0) return;
  int fd = f.fd;
  f.fd = -1;
  // A delayed write failure (a full disk on a network drive) shows at close.
  if (::close(fd) != 0 && errno != EINTR) throwErrno(errno, f.path.string());
}

}  // namespace platform
