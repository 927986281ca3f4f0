#include "Output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace solvane::cli {

namespace {

// Linux's own limit on the symbolic links one lookup follows (ELOOP).
constexpr int kMaxSymbolicLinks = 40;

// The descriptor `path` names when it is one of the process's own.
std::optional<int> ownDescriptor(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view folder :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(self)}) {
    if (!path.starts_with(folder)) continue;
    const std::string_view number = path.substr(folder.size());
    int descriptor = -1;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), descriptor);
    if (!number.empty() && error == std::errc() && end == number.data() + number.size() &&
        descriptor >= 0) {
      return descriptor;
    }
  }
  return std::nullopt;
}

bool writeAll(int descriptor, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// What the answer gathers before a write: a few system calls for a long
// calendar, and little memory.
constexpr std::size_t kBufferBytes = std::size_t(1) << 16;

// The signals that end a process whose session goes (SIGHUP), whose user
// types ^C (SIGINT) or whose service manager stops it (SIGTERM): each removes
// the temporary first.
constexpr std::array kEndingSignals{SIGHUP, SIGINT, SIGTERM};

// The temporary being written, for the signal handler: its folder's
// descriptor and its name there (short, so that it fits whatever the
// folder's path); -1 for none. Set and cleared with the signals blocked,
// so that the handler never sees half of it.
volatile std::sig_atomic_t temporaryFolder = -1;
char temporaryName[32];

void removeTemporaryAndEnd(int signal) {
  const int folder = temporaryFolder;
  if (folder >= 0) ::unlinkat(folder, temporaryName, 0);
  // SA_RESETHAND made the default action the signal's again: it ends the
  // process as it would have, once the handler returns.
  ::raise(signal);
}

// The ending signals blocked for a scope.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kEndingSignals) ::sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Six characters of [A-Za-z0-9] for a temporary's name, from the kernel's
// random bytes (mixed with the process and the clock where it has none).
std::string randomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    std::uint64_t mixed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32);
    for (unsigned char& byte : bytes) {
      mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;  // Knuth's MMIX LCG
      byte = static_cast<unsigned char>(mixed >> 56);
    }
  }
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

}  // namespace

// Where the answer goes, opened; see Output.h for each kind.
class AnswerStream::Destination {
 public:
  Destination(const Invocation& invocation, std::string given)
      : invocation_(invocation), given_(std::move(given)) {}

  ~Destination() {
    if (kind_ == Kind::temporary && !finished_) removeTemporary();
    if (ownsDescriptor_ && descriptor_ >= 0) ::close(descriptor_);
    if (folder_ >= 0) ::close(folder_);
  }

  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  void open();
  void write(std::string_view text);
  void finish();

  void intoStream(std::FILE* stream) {
    kind_ = Kind::stream;
    stream_ = stream;
  }

 private:
  enum class Kind { stream, descriptor, temporary, inPlace };

  CommandError failed(std::string_view what, int error) const {
    return usageError("--output", "cannot " + std::string(what) + " " + quotedInput(given_) + ": " +
                                      std::strerror(error));
  }

  // 0, or the errno of why the folder of path_ takes no temporary.
  int makeTemporary(const struct stat* existing);
  void keepModeAndOwner(const struct stat& existing) const;
  void openInPlace(int why);
  void copyInPlace(int why);
  void flush();
  void removeTemporary();
  void catchEndingSignals();
  void restoreEndingSignals();
  void said(std::string_view why, int error) const {
    std::fprintf(invocation_.err,
                 "solvane: --output: %s %.*s (%s): written in place, not replaced\n",
                 quotedInput(given_).c_str(), static_cast<int>(why.size()), why.data(),
                 std::strerror(error));
  }

  const Invocation& invocation_;
  const std::string given_;
  Kind kind_ = Kind::stream;
  std::FILE* stream_ = nullptr;
  int descriptor_ = -1;
  bool ownsDescriptor_ = false;
  std::string path_;       // the file written, its links followed
  int folder_ = -1;        // its folder, where the temporary is
  std::string name_;       // its name in folder_
  std::string temporary_;  // the temporary's name in folder_
  bool existed_ = false;   // whether path_ was a file before
  std::string buffer_;
  std::array<struct sigaction, kEndingSignals.size()> previous_{};
  std::array<bool, kEndingSignals.size()> caught_{};
  bool finished_ = false;
};

void AnswerStream::Destination::catchEndingSignals() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (::sigaction(kEndingSignals[i], nullptr, &previous_[i]) != 0) continue;
    // A signal the process was told to ignore (nohup's SIGHUP) stays so.
    if (!(previous_[i].sa_flags & SA_SIGINFO) && previous_[i].sa_handler == SIG_IGN) continue;
    struct sigaction removing {};
    removing.sa_handler = removeTemporaryAndEnd;
    ::sigemptyset(&removing.sa_mask);
    removing.sa_flags = static_cast<int>(SA_RESETHAND);
    caught_[i] = ::sigaction(kEndingSignals[i], &removing, nullptr) == 0;
  }
}

void AnswerStream::Destination::restoreEndingSignals() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (caught_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    caught_[i] = false;
  }
}

int AnswerStream::Destination::makeTemporary(const struct stat* existing) {
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path_.substr(0, slash);
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (name_.empty()) return EISDIR;
  folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return errno;
  {
    const EndingSignalsHeld held;
    catchEndingSignals();
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
      temporary_ = ".solvane-" + randomSuffix();
      descriptor_ = ::openat(folder_, temporary_.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (descriptor_ < 0 && errno != EEXIST) break;
    }
    if (descriptor_ < 0) {
      const int error = errno;
      restoreEndingSignals();
      return error;
    }
    std::memcpy(temporaryName, temporary_.c_str(), temporary_.size() + 1);
    temporaryFolder = folder_;
  }
  ownsDescriptor_ = true;
  kind_ = Kind::temporary;
  if (existing) {
    keepModeAndOwner(*existing);
  } else {
    // The temporary is its owner's alone; the answer is no secret: the
    // permissions a new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
  }
  return 0;
}

void AnswerStream::Destination::keepModeAndOwner(const struct stat& existing) const {
  ::fchmodat(folder_, temporary_.c_str(), existing.st_mode & 07777, 0);
  // Only a privileged process may give a file away; a group it is in it
  // may set. Failing both, the file is the writer's, as any new one.
  if (::fchownat(folder_, temporary_.c_str(), existing.st_uid, existing.st_gid,
                 AT_SYMLINK_NOFOLLOW) != 0) {
    [[maybe_unused]] const int ignored = ::fchownat(
        folder_, temporary_.c_str(), static_cast<uid_t>(-1), existing.st_gid, AT_SYMLINK_NOFOLLOW);
  }
  // fchown may clear the set-id bits; the mode again.
  ::fchmodat(folder_, temporary_.c_str(), existing.st_mode & 07777, 0);
}

void AnswerStream::Destination::openInPlace(int why) {
  descriptor_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (descriptor_ < 0) throw failed("write", errno);
  ownsDescriptor_ = true;
  kind_ = Kind::inPlace;
  said("is in a folder that takes no new file", why);
}

void AnswerStream::Destination::open() {
  std::string path = given_;
  for (int links = 0; links <= kMaxSymbolicLinks;) {
    if (const auto descriptor = ownDescriptor(path)) {
      // The invocation's own streams, so that what it printed before stays
      // in order.
      if (*descriptor == 1 || *descriptor == 2) {
        intoStream(*descriptor == 1 ? invocation_.out : invocation_.err);
        return;
      }
      kind_ = Kind::descriptor;
      descriptor_ = *descriptor;
      return;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) throw failed("open", errno);
      path_ = path;
      if (const int error = makeTemporary(nullptr)) throw failed("create", error);
      return;
    }
    if (S_ISLNK(status.st_mode)) {
      std::string target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 256, '\0');
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) throw failed("follow the link", errno);
      target.resize(static_cast<std::size_t>(length));
      if (!target.starts_with('/')) {
        const std::size_t slash = path.rfind('/');
        target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
      }
      path = target;
      ++links;
      continue;
    }
    if (S_ISREG(status.st_mode)) {
      // What a shell's `>` would refuse, refused: the rename would replace
      // a file the process may not write (a read-only one, another user's,
      // which would become its).
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) throw failed("write", errno);
      path_ = path;
      existed_ = true;
      const int error = makeTemporary(&status);
      if (error == EACCES || error == EPERM) {
        openInPlace(error);
      } else if (error != 0) {
        throw failed("write", error);
      }
      return;
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
      descriptor_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (descriptor_ < 0) throw failed("open", errno);
      ownsDescriptor_ = true;
      kind_ = Kind::descriptor;
      return;
    }
    throw usageError("--output", quotedInput(given_) +
                                     (S_ISDIR(status.st_mode) ? " is a directory"
                                                              : " is neither a file, a FIFO nor a "
                                                                "character device") +
                                     ": give a file to write");
  }
  throw failed("follow the links of", ELOOP);
}

void AnswerStream::Destination::flush() {
  if (buffer_.empty()) return;
  if (!writeAll(descriptor_, buffer_)) throw failed("write", errno);
  buffer_.clear();
}

void AnswerStream::Destination::write(std::string_view text) {
  if (kind_ == Kind::stream) {
    std::fwrite(text.data(), 1, text.size(), stream_);
    return;
  }
  if (buffer_.size() + text.size() > kBufferBytes) {
    flush();
    if (text.size() >= kBufferBytes) {
      if (!writeAll(descriptor_, text)) throw failed("write", errno);
      return;
    }
  }
  if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
  buffer_ += text;
}

void AnswerStream::Destination::removeTemporary() {
  const EndingSignalsHeld held;
  ::unlinkat(folder_, temporary_.c_str(), 0);
  temporaryFolder = -1;
  restoreEndingSignals();
}

// The rename refused (another user's file in a sticky folder, where only
// its owner may replace it), the file written may still be written into:
// the temporary copied in, as `>` would.
void AnswerStream::Destination::copyInPlace(int why) {
  const int from = ::openat(folder_, temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) throw failed("write", why);
  const int to = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    throw failed("write", error);
  }
  said("may not be replaced", why);
  std::string chunk(kBufferBytes, '\0');
  int error = 0;
  while (true) {
    const ssize_t n = ::read(from, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (!writeAll(to, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
      error = errno;
      break;
    }
  }
  ::close(from);
  if (::close(to) != 0 && error == 0) error = errno;
  if (error != 0) throw failed("write", error);
}

void AnswerStream::Destination::finish() {
  if (kind_ == Kind::stream) return;
  flush();
  const int descriptor = descriptor_;
  const bool owned = ownsDescriptor_;
  descriptor_ = -1;
  ownsDescriptor_ = false;  // closed once, though finish() runs again below
  if (owned && ::close(descriptor) != 0) throw failed("write", errno);
  if (kind_ != Kind::temporary) return;

  int renamed = 0;
  {
    const EndingSignalsHeld held;
    // A new file must not replace one that appeared since it was looked
    // for: renameat2's RENAME_NOREPLACE refuses; a file system without the
    // flag (some network and FUSE ones) has the plain rename, as before
    // there was one.
    renamed = existed_ ? ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str())
                       : ::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(),
                                     RENAME_NOREPLACE);
    if (renamed != 0 && !existed_ && (errno == EINVAL || errno == ENOSYS)) {
      renamed = ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str());
    }
    if (renamed == 0) {
      temporaryFolder = -1;
      finished_ = true;
      restoreEndingSignals();
      return;
    }
  }
  const int error = errno;
  struct stat now {};
  if (!existed_ && error == EEXIST &&
      ::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode)) {
    // Another writer made the file meanwhile (two runs at once): replaced
    // as a file that was there, if it may be written.
    if (::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0) throw failed("write", errno);
    keepModeAndOwner(now);
    existed_ = true;
    finish();
    return;
  }
  if (existed_ && (error == EPERM || error == EACCES)) {
    copyInPlace(error);
    return;  // the destructor removes the temporary
  }
  throw failed("write", error);
}

AnswerStream::AnswerStream(const Invocation& invocation) {
  const std::optional<std::string> given = invocation.options.value("--output");
  destination_ = std::make_unique<Destination>(invocation, given.value_or("-"));
  if (!given || *given == "-") {
    destination_->intoStream(invocation.out);
    return;
  }
  if (given->empty()) throw usageError("--output", "an empty path");
  destination_->open();
}

AnswerStream::~AnswerStream() = default;

void AnswerStream::write(std::string_view text) { destination_->write(text); }

void AnswerStream::finish() { destination_->finish(); }

void writeAnswer(const Invocation& invocation, std::string_view text) {
  AnswerStream stream(invocation);
  stream.write(text);
  stream.finish();
}

void refuseImageOutput(const Invocation& invocation, std::string_view writes) {
  const std::optional<std::string> path = invocation.options.value("--output");
  if (!path || path->size() < 4) return;
  std::string tail(path->substr(path->size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (tail != ".png") return;
  std::string why = "solvane writes " + std::string(writes) + ", not PNG: " + quotedInput(*path) +
                    " would be misnamed";
  if (writes == "SVG")
    why += "; for a PNG, convert the SVG: rsvg-convert -o " + quotedInput(*path) + " chart.svg";
  throw usageError("--output", why);
}

std::string_view formatOf(const ParsedOptions& options,
                          std::initializer_list<std::string_view> formats) {
  const std::optional<std::string> format = options.value("--format");
  const bool json = std::find(formats.begin(), formats.end(), "json") != formats.end();
  if (json && options.has("--json")) {
    if (format && *format != "json") {
      throw usageError("--json", "conflicts with --format " + quotedInput(*format));
    }
    return "json";
  }
  if (!format) return *formats.begin();
  for (const std::string_view name : formats) {
    if (name == *format) return name;
  }
  std::string names;
  for (const std::string_view name : formats) {
    if (!names.empty()) names += name == *(formats.end() - 1) ? " or " : ", ";
    names += name;
  }
  std::string why = "unknown format ";
  why += quotedInput(*format);
  why += " (";
  why += names;
  why += ')';
  throw usageError("--format", why);
}

}  // namespace solvane::cli
