// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/access_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Returns the token kept at a path, making one when the file is absent. accessTokenIn tries to
// open the file first: an existing one goes through readToken, which checks type and mode before
// content, and only a missing one leads to randomHex and an exclusive create. Failures come back
// as nullopt with the reason in why.
constexpr std::size_t kTokenBytes = 32;

std::optional<std::string> randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  std::size_t got = 0;
  while (got < bytes) {
    // May deliver fewer bytes than asked or be interrupted by a signal, so each turn continues at
    // got.
    ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : raw) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

bool isToken(const std::string& s) {
  if (s.size() != 2 * kTokenBytes) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::string> readToken(int fd, const std::string& name, std::string& why) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = name + " is not an ordinary file";
    return std::nullopt;
  }
  // Any group or other bit refuses the file: 0640 fails, 0600 and 0400 pass.
  if ((st.st_mode & 077) != 0) {
    why = name + " may be read by others: chmod 600 " + name;
    return std::nullopt;
  }
  // Room for the 64 digits and a "\r\n" ending, 66 bytes.
  char buf[2 * kTokenBytes + 2] = {};
  ssize_t n = read(fd, buf, sizeof buf);
  std::string text = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!isToken(text)) {
    why = name + " holds no token (64 hex digits): remove it and start again";
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<std::string> accessTokenIn(const std::filesystem::path& path, std::string& why) {
  const std::string name = path.string();
  // O_NONBLOCK keeps a FIFO at this path from blocking the open; fstat then rejects it. With
  // O_NOFOLLOW a symbolic link fails here.
  int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    std::optional<std::string> t = readToken(fd, name, why);
    close(fd);
    return t;
  }
  if (errno != ENOENT) {
    why = name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::optional<std::string> token = randomHex(kTokenBytes);
  if (!token) {
    why = "no random bytes for the access token";
    return std::nullopt;
  }
  // O_EXCL: a file made meanwhile by another start is read, not replaced.
  fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return accessTokenIn(path, why);
    why = name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::string line = *token + "\n";
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = close(fd) == 0;
  // A partial file left behind would be refused at the next start, so it is removed and a new
  // token can be made.
  if (!written || !closed) {
    unlink(name.c_str());
    why = name + ": the token could not be written";
    return std::nullopt;
  }
  return token;
}

}  // namespace platform
