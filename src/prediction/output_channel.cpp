// SPDX-License-Identifier: GPL-3.0-or-later
#include "prediction/output_channel.h"

#include <utility>

#include "platform/error.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace prediction {

namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr char kBell = 7, kLineFeed = 10, kFormFeed = 12, kCarriageReturn = 13;

// The screen stream: text shows at the cursor; the control codes act as
// the DOS console device acts on them instead of showing their glyphs.
void writeToScreen(platform::Pc& pc, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) >= 32) ++run;
    if (run > i) {
      platform::printText(pc.screen, text.substr(i, run - i));
      i = run;
      continue;
    }
    char c = text[i++];
    if (c == kCarriageReturn) {
      platform::endLine(pc.screen);
      if (i < text.size() && text[i] == kLineFeed) ++i;  // CR LF is one line end
    } else if (c == kLineFeed) {
      platform::endLine(pc.screen);
    } else if (c == kBell) {
      platform::beep(pc);
    } else if (c == kFormFeed) {
      platform::cls(pc.screen);
    } else {
      platform::printText(pc.screen, std::string_view(&c, 1));
    }
  }
}

// Column bookkeeping of a device or file: printable bytes advance it, a
// carriage return or line feed starts the row again, other codes do not move it.
void advanceColumn(int& column, std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == kCarriageReturn || c == kLineFeed)
      column = 1;
    else if (u >= 32)
      ++column;
  }
}

}  // namespace

OutputChannel screenChannel() {
  OutputChannel ch;
  ch.kind = ChannelKind::Screen;
  ch.open = true;
  return ch;
}

OutputChannel fileChannel(platform::OutputFile file, char drive) {
  OutputChannel ch;
  ch.kind = ChannelKind::File;
  ch.drive = drive;
  ch.pageBreak = std::string(kFourLineFeeds);
  ch.file = std::move(file);
  ch.open = true;
  return ch;
}

OutputChannel printerChannel(std::function<void(std::string_view)> printJob) {
  OutputChannel ch;
  ch.kind = ChannelKind::Printer;
  ch.pageBreak = std::string(kFormFeedBell);
  ch.printJob = std::move(printJob);
  ch.open = true;
  return ch;
}

OutputChannel collectingChannel(std::function<void(std::string_view)> take) {
  // The printer kind holds the whole report until it is closed; only the
  // page break differs from the printer's.
  OutputChannel ch = printerChannel(std::move(take));
  ch.pageBreak = std::string(kFourLineFeeds);
  return ch;
}

void writeText(platform::Pc& pc, OutputChannel& ch, std::string_view text) {
  if (ch.kind == ChannelKind::Screen) {
    writeToScreen(pc, text);
    return;
  }
  ch.pending.append(text);
  advanceColumn(ch.column, text);
  if (ch.kind == ChannelKind::File && ch.pending.size() >= kFlushBytes) flushChannel(ch);
}

void writeLine(platform::Pc& pc, OutputChannel& ch, std::string_view text) {
  if (ch.kind == ChannelKind::Screen) {
    writeToScreen(pc, text);
    writeToScreen(pc, kLineEnd);
    return;
  }
  // After the line end the column is 1 whatever the text held, so the
  // text needs no column count of its own.
  ch.pending.append(text);
  ch.pending.append(kLineEnd);
  ch.column = 1;
  if (ch.kind == ChannelKind::File && ch.pending.size() >= kFlushBytes) flushChannel(ch);
}

int columnOf(const platform::Pc& pc, const OutputChannel& ch) {
  return ch.kind == ChannelKind::Screen ? pc.screen.cursorCol : ch.column;
}

void tabTo(platform::Pc& pc, OutputChannel& ch, int col) {
  int now = columnOf(pc, ch);
  if (now > col) {
    writeText(pc, ch, kLineEnd);
    now = 1;
  }
  if (col > now) writeText(pc, ch, std::string(static_cast<std::size_t>(col - now), ' '));
}

void flushChannel(OutputChannel& ch) {
  if (ch.kind != ChannelKind::File || ch.pending.empty()) return;
  // The buffer keeps its room for the next 64 KB; what failed to be
  // written is dropped all the same.
  try {
    platform::writeOutput(ch.file, ch.pending);
  } catch (...) {
    ch.pending.clear();
    throw;
  }
  ch.pending.clear();
}

void closeChannel(OutputChannel& ch) {
  if (!ch.open) return;
  ch.open = false;
  if (ch.kind == ChannelKind::File) {
    try {
      flushChannel(ch);
    } catch (...) {
      platform::closeOutput(ch.file);
      throw;
    }
    platform::closeOutput(ch.file);
  } else if (ch.kind == ChannelKind::Printer) {
    std::string job;
    job.swap(ch.pending);
    if (ch.printJob) ch.printJob(job);
  }
}

}  // namespace prediction
