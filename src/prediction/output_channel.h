// SPDX-License-Identifier: GPL-3.0-or-later
// Where a prediction report goes: the file SATDATA.TXT (channel 1), the
// printer LPT1: (channel 2) or the screen stream SCRN: (channel 3). Each
// channel keeps its own column for TAB, as BASIC keeps one per open file.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/pc.h"

namespace prediction {

enum class ChannelKind { File, Printer, Screen };

constexpr std::string_view kFormFeedBell = "\x0c\x07";   // printer page break
constexpr std::string_view kFourLineFeeds = "\n\n\n\n";  // file and screen page break
constexpr std::string_view kLineEnd = "\r\n";

struct OutputChannel {
  ChannelKind kind = ChannelKind::Screen;
  char drive = 'C';  // file kind: the drive letter exactly as typed
  std::string pageBreak{kFormFeedBell};
  int column = 1;       // file and printer: 1-based column of the next byte
  std::string pending;  // file: bytes not yet written; printer: the whole job
  platform::OutputFile file;
  // Printer kind: takes the whole report as one job when the channel closes.
  std::function<void(std::string_view bytes)> printJob;
  bool open = false;
};

OutputChannel screenChannel();
OutputChannel fileChannel(platform::OutputFile file, char drive);
OutputChannel printerChannel(std::function<void(std::string_view bytes)> printJob);
// A channel whose bytes are exactly those SATDATA.TXT would get (the file's
// page break), handed to `take` whole when the channel closes: the report
// of the command line's predict, for standard output or any file.
OutputChannel collectingChannel(std::function<void(std::string_view bytes)> take);

// PRINT #n, text; (no line end). Control codes go out as they are; on the
// screen a line feed or CR LF ends the row, bell beeps, form feed clears.
void writeText(platform::Pc& pc, OutputChannel& ch, std::string_view text);
void writeLine(platform::Pc& pc, OutputChannel& ch, std::string_view text = {});  // text, CR LF
// TAB(col): blanks up to `col`, or a line end and blanks when already past it.
void tabTo(platform::Pc& pc, OutputChannel& ch, int col);
int columnOf(const platform::Pc& pc, const OutputChannel& ch);

// Writes out what is buffered (file kind); a failing write throws DosError.
void flushChannel(OutputChannel& ch);
// CLOSE #n: the file is flushed and closed, the printer job is sent. A
// failure throws DosError after the file descriptor is released.
void closeChannel(OutputChannel& ch);

}  // namespace prediction
