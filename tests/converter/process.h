// Runs a built program as a user would: in a folder, with the environment
// of the test plus a few variables, and its standard output captured.
// Optionally with a limit on the size of the files it writes, which makes
// a write fail as on a full disk (SIGXFSZ ignored: the write answers EFBIG).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;
  std::string out;
};

struct ProcessOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // set in the child
  std::optional<rlim_t> fileSizeLimit;     // bytes
};

inline ProcessResult runProcess(const std::filesystem::path& exe, const std::filesystem::path& cwd,
                                const ProcessOptions& opt = {}) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : opt.env) ::setenv(k.c_str(), v.c_str(), 1);
    if (opt.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim {*opt.fileSizeLimit, *opt.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<std::string> argvText{exe.filename().string()};
    argvText.insert(argvText.end(), opt.args.begin(), opt.args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ProcessResult r;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A temporary folder holding a copy of a fixture folder.
struct FixtureDir {
  std::filesystem::path path;
  explicit FixtureDir(const std::filesystem::path& from = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellor-e2e-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    if (!from.empty())
      std::filesystem::copy(from, path, std::filesystem::copy_options::recursive);
  }
  ~FixtureDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  FixtureDir(const FixtureDir&) = delete;
  FixtureDir& operator=(const FixtureDir&) = delete;

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool has(const std::string& name) const { return std::filesystem::exists(path / name); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Compares `got` with the golden file; VELLOR_UPDATE_GOLDEN=1 rewrites the
// golden instead (review the difference before committing it).
inline std::string goldenMismatch(const std::filesystem::path& golden, const std::string& got) {
  if (const char* u = std::getenv("VELLOR_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << got;
    return {};
  }
  if (!std::filesystem::exists(golden)) return "missing golden file " + golden.string();
  std::string want = readFile(golden);
  if (want == got) return {};
  return "differs from " + golden.string() + "\n--- got ---\n" + got;
}
