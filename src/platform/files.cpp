// SPDX-License-Identifier: GPL-3.0-or-later
// DOS files on Linux. Names are looked up in a directory without regard to
// case, as DOS did; a file that does not exist yet is created under the
// upper-case form of its name. Every failure is a DosError whose code is the
// DOS meaning of the errno (see error.cpp).
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>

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

// Opens a data file without blocking and makes sure it is a regular file:
// a FIFO would block the open, a device would be read for ever or written
// into. The name is looked at before it is opened, so a device is never
// opened at all; the open descriptor is looked at again, in case the name
// changed in between. Throws DosError.
// Mend: on DOS a data file was a file; here a FIFO or device is refused with error 75 and never
// replaced (docs/fidelity.md, FIFOs, devices, links to devices).
int openDataFile(const fs::path& path, int flags, mode_t mode = 0) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throwDosError(kPathFileAccessError, "Not a file: " + path.string());
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) throwErrno(errno, path.string());
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throwDosError(kPathFileAccessError, "Not a file: " + path.string());
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// How many bytes from `run` (at most `reach`) come before the first line
// end, CR or Ctrl-Z: three memchr scans, each over what is left, rather
// than a test of every byte for all three.
std::size_t runLength(const std::uint8_t* run, std::size_t reach) {
  std::size_t n = reach;
  for (int stop : {int{'\n'}, int{'\r'}, int{kCtrlZ}}) {
    const void* at = std::memchr(run, stop, n);
    if (at != nullptr) n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - run);
  }
  return n;
}

}  // namespace

// Mend: on DOS a bulletin was read whole into memory; here in 64 KB pieces (docs/fidelity.md,
// Large bulletins).
bool readNextPiece(TextReader& r) {
  if (r.fd < 0) return false;
  r.buffer.resize(kReadChunkBytes);
  ssize_t got = 0;
  do {
    got = ::read(r.fd, r.buffer.data(), r.buffer.size());
  } while (got < 0 && errno == EINTR);
  r.buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  r.pos = 0;
  if (got > 0) return true;
  r.readFailed = got < 0;
  ::close(r.fd);
  r.fd = -1;
  return false;
}

namespace {

// The temporary of a whole-file replacement: ".<name>.<pid>.<6 characters>".
// Answers the pid, or 0 when `name` is not such a temporary.
pid_t writerOfTemporary(const std::string& name) {
  constexpr std::size_t kSuffixChars = 6;  // what mkstemp puts for XXXXXX
  if (name.size() < 1 + 1 + 1 + 1 + 1 + kSuffixChars || name[0] != '.') return 0;
  std::size_t dot = name.size() - kSuffixChars - 1;
  if (name[dot] != '.') return 0;
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  std::size_t pidDot = name.rfind('.', dot - 1);
  if (pidDot == std::string::npos || pidDot < 2 || dot - pidDot - 1 == 0 || dot - pidDot - 1 > 7) return 0;
  long pid = 0;
  for (std::size_t i = pidDot + 1; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

// Mend: on DOS a report went to drive A to J; here a letter is the folder VELLOR_DRIVE_<L> names,
// C the working directory (docs/fidelity.md, Drives).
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

// Mend: on DOS a name had one file whatever its case; here the upper-case file wins, else the first
// match in byte order (docs/fidelity.md, One name, one file).
std::optional<fs::path> findDosName(const fs::path& dir, std::string_view dosName) {
  if (!isPlainName(dosName)) return std::nullopt;
  std::error_code ec;
  // The name DOS itself would have stored comes first, whatever spelling
  // the program asks for ("nasadata.orb" of the copy command included).
  fs::path upper = dir / fs::path(basic::upperCase(dosName));
  if (fs::symlink_status(upper, ec).type() != fs::file_type::not_found && !ec) return upper;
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
  ::close(openDataFile(*found, O_RDONLY));
}

RandomFile openRandomFile(const DosFiles& files, std::string_view dosName, int recordLength) {
  if (recordLength <= 0) throwDosError(kIllegalFunctionCall, "Bad record length");
  fs::path path = dosPath(files.workDir, dosName);
  // Mend: before, the command-line modes opened the data files for writing, as DOS's random access did;
  // here those that only read open them read-only (docs/fidelity.md, Read-only folders).
  return RandomFile{openDataFile(path, files.readOnly ? O_RDONLY : O_RDWR | O_CREAT, 0666), recordLength, path};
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

std::vector<std::uint8_t> readAllBytes(RandomFile& f) {
  if (f.fd < 0) throwDosError(kIllegalFunctionCall, "File not open");
  std::vector<std::uint8_t> bytes;
  std::uint8_t piece[8192];
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(f.fd, piece, sizeof piece, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throwErrno(errno, f.path.string());
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), piece, piece + got);
    offset += got;
  }
}

void replaceAllBytes(const RandomFile& f, std::span<const std::uint8_t> bytes) {
  ReplacingWriter w = beginReplace(f.path, false);
  writeBytes(w, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (commitReplace(w)) return;
  const int err = w.error != 0 ? w.error : EIO;
  abandonReplace(w);
  throwErrno(err, f.path.string());
}

TextReader::TextReader(TextReader&& other) noexcept
    : buffer(std::move(other.buffer)), pos(other.pos), fd(other.fd), ended(other.ended), readFailed(other.readFailed) {
  other.fd = -1;
}

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    buffer = std::move(other.buffer);
    pos = other.pos;
    fd = other.fd;
    ended = other.ended;
    readFailed = other.readFailed;
    other.fd = -1;
  }
  return *this;
}

TextReader::~TextReader() {
  if (fd >= 0) ::close(fd);
}

TextReader textReaderFromBytes(std::vector<std::uint8_t> bytes) {
  TextReader r;
  r.buffer = std::move(bytes);
  return r;
}

std::optional<TextReader> openTextReader(const fs::path& path) {
  TextReader r;
  try {
    r.fd = openDataFile(path, O_RDONLY);
  } catch (const DosError&) {
    return std::nullopt;
  }
  return r;
}

bool readTextLine(TextReader& r, std::string& line) {
  line.clear();
  if (r.ended) return false;
  while (line.size() < kLineBufferBytes - 1) {
    if (r.pos >= r.buffer.size() && !readNextPiece(r)) {
      r.ended = true;
      break;
    }
    // The run of ordinary characters up to the next line end, CR or Ctrl-Z,
    // as far as the line buffer and this piece of the file reach.
    const std::uint8_t* run = r.buffer.data() + r.pos;
    const std::size_t reach = std::min(r.buffer.size() - r.pos, kLineBufferBytes - 1 - line.size());
    std::size_t n = runLength(run, reach);
    line.append(reinterpret_cast<const char*>(run), n);
    r.pos += n;
    if (n == reach) continue;
    const std::uint8_t stop = run[n];
    if (stop == kCtrlZ) {
      r.ended = true;
      break;
    }
    ++r.pos;
    if (stop == '\n') {
      line.push_back('\n');
      break;
    }
    // Text mode: CR LF arrives as a single LF; a CR on its own is kept.
    if ((r.pos < r.buffer.size() || readNextPiece(r)) && r.buffer[r.pos] == '\n') {
      ++r.pos;
      line.push_back('\n');
      break;
    }
    line.push_back('\r');
  }
  return !line.empty();
}

std::optional<std::vector<std::uint8_t>> readFileStart(const fs::path& path, std::size_t maxBytes) {
  TextReader r;
  try {
    r.fd = openDataFile(path, O_RDONLY);
  } catch (const DosError&) {
    return std::nullopt;
  }
  // Room for the file as its size tells (and a byte more, to see the end
  // in one read), not for all of `maxBytes`: a limit of tens of megabytes
  // would be cleared page by page for a file of a few kilobytes. A file
  // that grows meanwhile is read on, up to the limit.
  struct stat st {};
  std::size_t size = ::fstat(r.fd, &st) == 0 ? static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) : 0;
  std::vector<std::uint8_t> bytes(std::min(maxBytes, std::max<std::size_t>(size + 1, 4096)));
  std::size_t done = 0;
  while (done < maxBytes) {
    if (done == bytes.size()) bytes.resize(std::min(maxBytes, bytes.size() * 2));
    ssize_t got = ::read(r.fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void DataFileMemory::operator()(char* p) const {
  if (mappedBytes > 0) {
    ::munmap(p, mappedBytes);
  } else {
    delete[] p;
  }
}

namespace {

// Bytes not cleared; from 1 MiB on, mapped, with their pages populated
// unless `populate` is false (the reads in parts populate their own).
std::unique_ptr<char[], DataFileMemory> dataFileMemory(std::size_t bytes, bool populate = true) {
  constexpr std::size_t kMapFrom = std::size_t{1} << 20;
  if (bytes >= kMapFrom) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    if (p != MAP_FAILED) return {static_cast<char*>(p), DataFileMemory{bytes}};
  }
  return {new char[bytes], DataFileMemory{}};
}

// A file of this many bytes or more is read in parts side by side: most of
// the time of reading it is the kernel's, handing over and clearing fresh
// pages of memory (3,000 for a file of 12 MB) and copying into them, and
// that is shared out among the parts.
constexpr std::size_t kReadInPartsFrom = std::size_t{4} << 20;
constexpr std::size_t kMostReadParts = 4;

// The first `size` bytes of the file into `into`, in parts side by side;
// false when the file gave fewer (it was cut meanwhile), `err` set on a
// read error.
bool readInParts(int fd, char* into, std::size_t size, int& err) {
  const std::size_t parts = std::min<std::size_t>(kMostReadParts, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int> errors(parts, 0);
  std::vector<char> whole(parts, 0);
  auto read = [&](std::size_t part) {
    std::size_t at = size * part / parts, end = size * (part + 1) / parts;
    while (at < end) {
      ssize_t got = ::pread(fd, into + at, end - at, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) errors[part] = errno;
      if (got <= 0) return;
      at += static_cast<std::size_t>(got);
    }
    whole[part] = 1;
  };
  std::vector<std::thread> helpers;
  for (std::size_t part = 1; part < parts; ++part) helpers.emplace_back(read, part);
  read(0);
  for (std::thread& t : helpers) t.join();
  err = 0;
  for (int e : errors)
    if (e != 0 && err == 0) err = e;
  return std::all_of(whole.begin(), whole.end(), [](char w) { return w != 0; });
}

}  // namespace

DataFileBytes readDataFile(const fs::path& path, std::size_t maxBytes, std::size_t paddingBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throwDosError(kPathFileAccessError, path.string() + " is a folder, not a file");
  int fd = -1;
  try {
    fd = openDataFile(path, O_RDONLY);
  } catch (const DosError& e) {
    if (e.code != kPathFileAccessError) throw;
    throwDosError(kPathFileAccessError, path.string() + " is not an ordinary file (a FIFO, a device or a socket)");
  }
  TextReader owner;  // closes the file on every way out
  owner.fd = fd;
  auto tooLarge = [&] {
    throwDosError(kPathFileAccessError, path.string() + " is larger than " + std::to_string(maxBytes >> 20) + " MiB");
  };
  if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) tooLarge();
  // The size told is where the read starts; a file that grows meanwhile is
  // read on, up to the limit and one byte more to tell that it is over.
  std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), maxBytes) + 1;
  DataFileBytes bytes;
  const std::size_t told = room - 1;  // the size fstat told, within the limit
  const bool inParts = told >= kReadInPartsFrom;
  bytes.data = dataFileMemory(room + paddingBytes, !inParts);
  std::size_t done = 0;
  if (inParts) {
    int err = 0;
    bool whole = readInParts(fd, bytes.data.get(), told, err);
    if (err != 0) throwErrno(err, path.string());
    // A file cut while it was read is read again from its start, in one.
    if (whole) done = told;
    if (::lseek(fd, static_cast<off_t>(done), SEEK_SET) < 0) throwErrno(errno, path.string());
  }
  for (;;) {
    if (done == room) {
      if (done > maxBytes) tooLarge();
      std::size_t larger = std::min(room * 2, maxBytes + 1);
      auto grown = dataFileMemory(larger + paddingBytes);
      std::memcpy(grown.get(), bytes.data.get(), done);
      bytes.data = std::move(grown);
      room = larger;
    }
    ssize_t got = ::read(fd, bytes.data.get() + done, room - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throwErrno(errno, path.string());
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done > maxBytes) tooLarge();
  bytes.fileBytes = done;
  bytes.paddingBytes = paddingBytes;
  std::memset(bytes.data.get() + done, ' ', paddingBytes);
  return bytes;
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
  // Only a regular file is replaced: a device or a FIFO under the name
  // stays what it is (the rename would put a plain file in its place).
  struct stat existing {};
  if (::stat(w.target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    throwDosError(kPathFileAccessError, "Not a file: " + w.target.string());
  // The rename below would replace a file the user may not write, such as
  // one made read-only to keep it: that file cannot be opened for writing,
  // so it cannot be replaced either.
  if (::faccessat(AT_FDCWD, w.target.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, w.target.c_str(), W_OK, AT_EACCESS) != 0)
    throwErrno(errno, w.target.string());
  fs::path dir = w.target.parent_path();
  // The writer's pid in the name: a run killed before it could remove its
  // temporary leaves one that the next run can tell from a live writer's.
  std::string pattern = (dir.empty() ? fs::path(".") : dir) /
                        ("." + w.target.filename().string() + "." + std::to_string(::getpid()) + ".XXXXXX");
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

bool flushReplace(ReplacingWriter& w) {
  if (w.failed || w.fd < 0) return false;
  int err = 0;
  std::size_t done = writeAll(w.fd, w.pending.data(), w.pending.size(), err);
  w.written += done;
  w.pending.erase(0, done);
  w.failed = err != 0;
  if (err != 0) w.error = err;
  return !w.failed;
}

std::size_t writeBytes(ReplacingWriter& w, std::string_view bytes) {
  if (w.failed || w.fd < 0) return 0;
  if (!w.textMode && bytes.size() >= kWriteBufferBytes) {
    // A run as large as the buffer goes to the disk as it stands, after
    // what is pending, rather than copied through the buffer.
    if (!flushReplace(w)) return 0;
    int err = 0;
    w.written += writeAll(w.fd, bytes.data(), bytes.size(), err);
    if (err != 0) {
      w.failed = true;
      w.error = err;
      return 0;
    }
    return bytes.size();
  }
  if (!w.textMode) {
    w.pending.append(bytes);
  } else {
    // A run at a time up to each "\n", which becomes CR LF; a large text
    // goes out a buffer at a time rather than all at once.
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string_view::npos) {
        w.pending.append(bytes.substr(at));
        break;
      }
      w.pending.append(bytes.substr(at, end - at));
      w.pending.append("\r\n");
      at = end + 1;
      if (w.pending.size() >= kWriteBufferBytes && !flushReplace(w)) return 0;
    }
  }
  if (w.pending.size() >= kWriteBufferBytes && !flushReplace(w)) return 0;
  return bytes.size();
}

bool finishReplace(ReplacingWriter& w) {
  if (w.fd < 0) return !w.failed && !w.temporary.empty();
  bool ok = flushReplace(w);
  const auto failed = [&w](bool step) {
    if (!step && w.error == 0) w.error = errno;
    return step;
  };
  ok = failed(::fsync(w.fd) == 0) && ok;
  // A delayed write failure (a full disk on a network drive) shows at close.
  ok = failed(::close(w.fd) == 0) && ok;
  w.fd = -1;
  w.failed = !ok;
  return ok;
}

bool commitReplace(ReplacingWriter& w) {
  if (w.temporary.empty()) return false;
  bool ok = finishReplace(w);
  if (ok && ::rename(w.temporary.c_str(), w.target.c_str()) != 0) {
    if (w.error == 0) w.error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(w.temporary.c_str());
    w.temporary.clear();
    return false;
  }
  syncDirectory(w.target.parent_path());
  w.temporary.clear();
  return true;
}

void keepToOwner(ReplacingWriter& w) {
  if (w.fd >= 0) ::fchmod(w.fd, S_IRUSR | S_IWUSR);
}

void abandonReplace(ReplacingWriter& w) {
  if (w.fd >= 0) ::close(w.fd);
  w.fd = -1;
  if (!w.temporary.empty()) ::unlink(w.temporary.c_str());
  w.temporary.clear();
}

OutputFile createOutputFile(const fs::path& path) {
  // The report is only written, never read back: a device (a printer port,
  // /dev/null) is the user's choice and is written to. Only the open must
  // not block: a FIFO without a reader is "Device unavailable" (68).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno(errno, path.string());
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

// Mend: on DOS there was no temporary to leave behind; here a killed run's is removed at the next
// start (docs/fidelity.md, Leftovers of killed runs).
void removeStaleTemporaries(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    pid_t writer = writerOfTemporary(it->path().filename().string());
    if (writer == 0 || !processIsGone(writer)) continue;
    std::error_code typeEc;
    if (it->symlink_status(typeEc).type() != fs::file_type::regular) continue;
    ::unlink(it->path().c_str());
  }
}

// Mend: on DOS there was no file size limit; here SIGXFSZ (ulimit -f) is ignored, so the write fails
// as on a full disk (docs/fidelity.md, A file size limit).
void prepareFiles(const fs::path& workDir) {
  ::signal(SIGXFSZ, SIG_IGN);
  removeStaleTemporaries(workDir);
}

// Mend: on DOS one program ran at a time; here maintenance and elconv take turns on SATKEPN.LCK
// (docs/fidelity.md, elconv during catalogue maintenance).
FileLock takeLock(const fs::path& dir, std::string_view dosName, std::chrono::milliseconds wait) {
  const fs::path path = dosPath(dir, dosName);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return FileLock{};  // no lock can be made here, and no rename can be done either
    }
    if (fd < 0) throwErrno(errno, path.string());
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder removes the lock file as it gives the lock back; a lock
      // taken on a file already removed locks nothing, so try again.
      struct stat held {
      }, named{};
      if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev)
        return FileLock{fd, path};
      ::close(fd);
      continue;
    }
    int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK && err != EINTR) throwErrno(err, path.string());
    if (std::chrono::steady_clock::now() >= deadline)
      throwDosError(kPermissionDenied, "In use by another program: " + path.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void releaseLock(FileLock& lock) {
  if (lock.fd < 0) return;
  ::unlink(lock.path.c_str());  // while still held, so no one takes a lock on a file about to go
  ::close(lock.fd);
  lock.fd = -1;
}

// Mend: on DOS elconv and bulsel ended with 0 when their messages were lost; here that run fails
// (docs/fidelity.md, Standard output).
bool standardOutputWritten() {
  std::cout.flush();
  bool ok = std::cout.good();
  ok = std::fflush(stdout) == 0 && ok;
  return ok && !std::ferror(stdout);
}

}  // namespace platform
