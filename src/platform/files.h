// DOS files on Linux: names in the working directory looked up without
// regard to case, new files created under the upper-case name, random-access
// files of fixed records, DOS text (CR LF, Ctrl-Z, 120-byte line buffer),
// report drives A-J mapped to directories. Failures throw DosError.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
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
};

// Work dir = the process's current directory, drives from the environment.
DosFiles dosFilesFromEnvironment();

// The existing entry of `dir` whose name equals `dosName` ignoring case.
std::optional<std::filesystem::path> findDosName(const std::filesystem::path& dir,
                                                 std::string_view dosName);
// The path a DOS name stands for in `dir`: the existing entry, else the
// upper-case form of the name (as DOS stores a new file).
std::filesystem::path dosPath(const std::filesystem::path& dir, std::string_view dosName);
// A name with an optional drive prefix ("c:SATDATA.TXT") resolved through
// the drive map; throws DosError(68) for an unmapped drive.
std::filesystem::path resolveDosName(const DosFiles& files, std::string_view name);

// OPEN name FOR INPUT: CLOSE: throws DosError(53) when the file is missing.
void checkFileExists(const DosFiles& files, std::string_view dosName);

// A random-access file of fixed-length records (OPEN ... AS #n LEN = len).
struct RandomFile {
  int fd = -1;
  int recordLength = 0;
  std::filesystem::path path;
};
// Opens for reading and writing; creates an empty file when missing.
RandomFile openRandomFile(const DosFiles& files, std::string_view dosName, int recordLength);
// Record n counted from 1; bytes past the end of the file read as zero.
void readRecord(RandomFile& f, int n, std::span<std::uint8_t> out);
void writeRecord(RandomFile& f, int n, std::span<const std::uint8_t> bytes);
void closeFile(RandomFile& f);  // harmless when already closed

// DOS text reading as the C library did in text mode: CR LF and a lone LF
// both arrive as "\n", Ctrl-Z ends the text, and a line is read into a
// buffer of 120 bytes, so a longer line arrives in pieces of 119 characters.
struct TextReader {
  std::vector<std::uint8_t> data;
  std::size_t pos = 0;
  bool ended = false;  // Ctrl-Z or end of data seen
};
constexpr std::size_t kLineBufferBytes = 120;
TextReader textReaderFromBytes(std::vector<std::uint8_t> bytes);
// Opens and reads the whole file; nullopt when it cannot be opened.
std::optional<TextReader> openTextReader(const std::filesystem::path& path);
// fgets(buf, 120, f): false at the end of the text; the line keeps its "\n".
bool readTextLine(TextReader& r, std::string& line);

// A file written whole: the bytes go to a temporary file beside the target
// and replace it by rename only on commit, so a failure never leaves a
// half-written file where a good one stood. Text mode turns "\n" into CR LF.
struct ReplacingWriter {
  std::filesystem::path target;
  std::filesystem::path temporary;
  int fd = -1;
  bool textMode = false;
};
ReplacingWriter beginReplace(const std::filesystem::path& target, bool textMode);
// Answers the number of bytes written (fewer on a failure such as a full disk).
std::size_t writeBytes(ReplacingWriter& w, std::string_view bytes);
bool commitReplace(ReplacingWriter& w);  // fsync, close, rename; false on failure
void abandonReplace(ReplacingWriter& w);  // close and remove the temporary file

// A sequential output file (OPEN ... FOR OUTPUT), created anew; throws DosError.
struct OutputFile {
  int fd = -1;
  std::filesystem::path path;
};
OutputFile createOutputFile(const std::filesystem::path& path);
void writeOutput(OutputFile& f, std::string_view bytes);  // throws DosError(61) on a full disk
void closeOutput(OutputFile& f);

}  // namespace platform
