// SPDX-License-Identifier: GPL-3.0-or-later
// DOS files on Linux: names in the working directory looked up without
// regard to case, new files created under the upper-case name, random-access
// files of fixed records, DOS text (CR LF, Ctrl-Z, 120-byte line buffer),
// report drives A-J mapped to directories. Failures throw DosError.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DosFiles {
  std::filesystem::path workDir = ".";  // the current directory of the default drive C
  // Drive letter (upper case) to directory: C is workDir unless named;
  // others from VELLOR_DRIVE_<L>. An unmapped letter cannot be opened.
  std::map<char, std::filesystem::path> drives;
  // The data files are only read (the command-line modes): a random-access
  // file is opened for reading only and never created, so a folder one may
  // only read serves as well.
  bool readOnly = false;
};

// Work dir = the process's current directory, drives from the environment.
DosFiles dosFilesFromEnvironment();

// The existing entry of `dir` that a DOS name stands for. One name is one
// file, whoever looks it up (the programs and the copy command alike): the
// upper-case form of the name when it exists, else the first entry, in
// byte order of the names, that equals it ignoring case.
std::optional<std::filesystem::path> findDosName(const std::filesystem::path& dir, std::string_view dosName);
// The path a DOS name stands for in `dir`: the existing entry, else the
// upper-case form of the name (as DOS stores a new file).
std::filesystem::path dosPath(const std::filesystem::path& dir, std::string_view dosName);
// A name with an optional drive prefix ("c:SATDATA.TXT") resolved through
// the drive map; throws DosError(68) for an unmapped drive.
std::filesystem::path resolveDosName(const DosFiles& files, std::string_view name);

// Data files are regular files. A FIFO, a device or a link to one where a
// data file should be is refused with "Path/File access error" (75) before
// anything is read from it, and opening it never blocks.

// OPEN name FOR INPUT: CLOSE: throws DosError(53) when the file is missing.
void checkFileExists(const DosFiles& files, std::string_view dosName);

// A random-access file of fixed-length records (OPEN ... AS #n LEN = len).
struct RandomFile {
  int fd = -1;
  int recordLength = 0;
  std::filesystem::path path;
};
// Opens for reading and writing; creates an empty file when missing. With
// files.readOnly: for reading only, and a missing file is DosError(53).
RandomFile openRandomFile(const DosFiles& files, std::string_view dosName, int recordLength);
// Record n counted from 1; bytes past the end of the file read as zero.
void readRecord(RandomFile& f, int n, std::span<std::uint8_t> out);
void writeRecord(RandomFile& f, int n, std::span<const std::uint8_t> bytes);
void closeFile(RandomFile& f);  // harmless when already closed
// All the bytes of the open file, from its start to its end.
std::vector<std::uint8_t> readAllBytes(RandomFile& f);
// The file of `f` replaced whole by `bytes` (a temporary beside it, then a
// rename, as ReplacingWriter does): the file under the name is the old one
// or the new one, never a mix, whenever the program is stopped. Throws
// DosError; the old file then stands.
void replaceAllBytes(const RandomFile& f, std::span<const std::uint8_t> bytes);

// DOS text reading as the C library did in text mode: CR LF and a lone LF
// both arrive as "\n", Ctrl-Z ends the text, and a line is read into a
// buffer of 120 bytes, so a longer line arrives in pieces of 119 characters.
// A file is read a piece of kReadChunkBytes at a time, so a bulletin of any
// size takes the same memory.
constexpr std::size_t kLineBufferBytes = 120;
constexpr std::size_t kReadChunkBytes = 65536;
struct TextReader {
  std::vector<std::uint8_t> buffer;  // the piece read last (a text from bytes: all of it)
  std::size_t pos = 0;               // the next byte of `buffer`
  int fd = -1;                       // the file, -1 for a text from bytes or once it has ended
  bool ended = false;                // Ctrl-Z or end of data seen
  bool readFailed = false;           // the file could not be read to its end (an I/O error)

  TextReader() = default;
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();  // closes the file
};
TextReader textReaderFromBytes(std::vector<std::uint8_t> bytes);
// Opens a regular file for reading; nullopt when it cannot be opened or is
// not a regular file.
std::optional<TextReader> openTextReader(const std::filesystem::path& path);
// The next piece of the file into the buffer (from its start); false at
// the end of the file or on a read error.
bool readNextPiece(TextReader& r);
// fgets(buf, 120, f): false at the end of the text; the line keeps its "\n".
// The characters between line ends are copied a run at a time.
bool readTextLine(TextReader& r, std::string& line);

// The first `maxBytes` bytes of a regular file (BLOAD reads no more than
// its image); nullopt when it cannot be opened or is not a regular file.
std::optional<std::vector<std::uint8_t>> readFileStart(const std::filesystem::path& path, std::size_t maxBytes);

// The whole of a data file that a reader takes at once (element sets), at
// most `maxBytes` of it, followed by `paddingBytes` blanks that are not part
// of the file (a reader that looks a few bytes past the end may use them;
// DataFileBytes::size() includes them). The bytes are read into memory not
// cleared first: a file of tens of megabytes is not written twice. The data-file rule holds: a folder, a
// FIFO, a device or a link to one is refused before anything is read from
// it. Throws DosError: 53 and the like from errno for a file that cannot be
// opened, 75 for a folder ("... is a folder, not a file"), for anything else
// that is not a regular file ("... is not an ordinary file") and for a file
// larger than `maxBytes` ("... is larger than N MiB"; nothing of it is read
// beyond the limit).
// Memory of a large data file comes straight from the kernel, its pages
// handed over at once rather than one fault at a time.
struct DataFileMemory {
  std::size_t mappedBytes = 0;  // 0: from new[]
  void operator()(char* p) const;
};
struct DataFileBytes {
  std::unique_ptr<char[], DataFileMemory> data;  // the file's bytes, then the padding
  std::size_t fileBytes = 0;
  std::size_t paddingBytes = 0;
  std::string_view file() const { return {data.get(), fileBytes}; }
  std::size_t size() const { return fileBytes + paddingBytes; }
};
DataFileBytes readDataFile(const std::filesystem::path& path, std::size_t maxBytes, std::size_t paddingBytes = 0);

// A file written whole: the bytes go to a temporary file beside the target
// and replace it by rename only on commit, so a failure never leaves a
// half-written file where a good one stood. Text mode turns "\n" into CR LF.
// The bytes go out through a buffer of kWriteBufferBytes (outside text mode
// a run of at least that many goes out at once); `written` counts
// those on the disk, so a caller can tell which of its records a failed
// write cut short.
//
// The temporary is named ".<target>.<pid>.XXXXXX" after its writer's
// process: removeStaleTemporaries takes away those whose writer has gone
// (killed before it could remove them), and nothing else.
constexpr std::size_t kWriteBufferBytes = 65536;
struct ReplacingWriter {
  std::filesystem::path target;
  std::filesystem::path temporary;
  int fd = -1;
  bool textMode = false;
  std::string pending;        // bytes not yet written
  std::uint64_t written = 0;  // bytes in the temporary file
  bool failed = false;        // a write has failed; nothing more is taken
  int error = 0;              // the errno of the first failure (ENOSPC, EFBIG, ...)
};
// Throws DosError: 75 for a target that is not a regular file (a link to
// one is followed: the file it names is replaced), 70 for one the user may
// not write.
ReplacingWriter beginReplace(const std::filesystem::path& target, bool textMode);
// Answers the number of bytes taken: all of them, or 0 once a write has
// failed (a full disk, a file size limit).
std::size_t writeBytes(ReplacingWriter& w, std::string_view bytes);
bool flushReplace(ReplacingWriter& w);  // the buffer to the disk; false on failure
// Flush, fsync and close, the rename still to come: a writer of two files
// that belong together finishes both before it renames either.
bool finishReplace(ReplacingWriter& w);
bool commitReplace(ReplacingWriter& w);  // finish (when not yet done), rename; false on failure
// The new file readable and writable by its owner only (mode 0600), whatever
// the old one's mode: for files that may hold what others must not read.
void keepToOwner(ReplacingWriter& w);
void abandonReplace(ReplacingWriter& w);  // close and remove the temporary file

// Removes from `dir` the temporaries of whole-file replacement whose
// writing process no longer runs.
void removeStaleTemporaries(const std::filesystem::path& dir);

// What each program does before it touches a file: a write past the file
// size limit fails with EFBIG (a short write, reported as such) instead of
// killing the program with SIGXFSZ, and the temporaries of killed runs in
// the working folder are removed.
void prepareFiles(const std::filesystem::path& workDir);

// A lock on a lock file beside a data file that another program replaces
// whole (the element file: catalogue maintenance against elconv). It is
// held only around one read-modify-write, never while a dialogue waits
// for keys. The lock file exists only while the lock is held.
struct FileLock {
  int fd = -1;  // -1: no lock (none taken, or none can be made in the folder)
  std::filesystem::path path;
};
constexpr std::chrono::milliseconds kLockWait{3000};
// Takes the lock `dosName` in `dir`, waiting at most `wait` for another
// holder to give it back; then throws DosError(70), "Permission denied", as
// a file locked by another program was on DOS. A folder where no lock file
// can be made gives an empty lock: no file there can be renamed over the
// data file either.
FileLock takeLock(const std::filesystem::path& dir, std::string_view dosName, std::chrono::milliseconds wait);
void releaseLock(FileLock& lock);  // harmless when not held

// False when something written to standard output could not be written
// (a full disk, a closed pipe): the messages of elconv and bulsel are lost,
// and their exit status says so.
bool standardOutputWritten();

// A sequential output file (OPEN ... FOR OUTPUT), created anew; throws DosError.
struct OutputFile {
  int fd = -1;
  std::filesystem::path path;
};
OutputFile createOutputFile(const std::filesystem::path& path);
void writeOutput(OutputFile& f, std::string_view bytes);  // throws DosError(61) on a full disk
void closeOutput(OutputFile& f);

}  // namespace platform
