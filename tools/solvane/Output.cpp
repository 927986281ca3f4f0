#include "Output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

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

class AnswerFile {
 public:
  AnswerFile(std::string_view given, std::string_view text) : given_(given), text_(text) {}

  CommandError failed(const std::string& what) const {
    return usageError("--output",
                      "cannot " + what + " " + quotedInput(given_) + ": " + std::strerror(errno));
  }

  // A file written beside `path` and renamed to it; `existing` is what is
  // there now (its mode and owner kept), nullptr for nothing. False when
  // something appeared at `path` meanwhile and a new file was meant.
  bool replace(const std::string& path, const struct stat* existing) const {
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) throw failed("create a file beside");
    if (existing) {
      ::fchmod(descriptor, existing->st_mode & 07777);
      // Only a privileged process may give a file away; a group it is in
      // it may set. Failing both, the file is the writer's, as any new one.
      if (::fchown(descriptor, existing->st_uid, existing->st_gid) != 0) {
        [[maybe_unused]] const int ignored =
            ::fchown(descriptor, static_cast<uid_t>(-1), existing->st_gid);
      }
      // fchown may clear the set-id bits; the mode again.
      ::fchmod(descriptor, existing->st_mode & 07777);
    } else {
      // mkstemp makes the file for its owner alone; the answer is no
      // secret: the permissions a new file would have.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(descriptor, 0666 & ~mask);
    }
    const bool written = writeAll(descriptor, text_);
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
      const int error = written ? errno : writeError;
      ::unlink(temporary.c_str());
      errno = error;
      throw failed("write");
    }
    // A new file must not replace one that appeared since it was looked
    // for: renameat2's RENAME_NOREPLACE refuses, and the path is looked at
    // again.
    int renamed = existing ? std::rename(temporary.c_str(), path.c_str())
                           : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(),
                                         RENAME_NOREPLACE);
    // A file system without the flag (some network and FUSE ones): the
    // plain rename, as before there was one.
    if (renamed != 0 && !existing && (errno == EINVAL || errno == ENOSYS)) {
      renamed = std::rename(temporary.c_str(), path.c_str());
    }
    if (renamed != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      if (!existing && error == EEXIST) return false;
      errno = error;
      throw failed("write");
    }
    return true;
  }

  void intoDescriptor(int descriptor) const {
    if (!writeAll(descriptor, text_)) throw failed("write");
  }

  void intoOpened(const std::string& path) const {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) throw failed("open");
    const bool written = writeAll(descriptor, text_);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    if (!written) throw failed("write");
  }

 private:
  std::string_view given_;
  std::string_view text_;
};

}  // namespace

void writeAnswer(const Invocation& invocation, std::string_view text) {
  const std::optional<std::string> given = invocation.options.value("--output");
  if (!given || *given == "-") {
    std::fwrite(text.data(), 1, text.size(), invocation.out);
    return;
  }
  if (given->empty()) throw usageError("--output", "an empty path");
  const AnswerFile file(*given, text);
  std::string path = *given;
  for (int links = 0; links <= kMaxSymbolicLinks;) {
    if (const auto descriptor = ownDescriptor(path)) {
      // The invocation's own streams, so that what it printed before stays
      // in order.
      std::FILE* stream = *descriptor == 1   ? invocation.out
                          : *descriptor == 2 ? invocation.err
                                             : nullptr;
      if (stream) {
        std::fwrite(text.data(), 1, text.size(), stream);
      } else {
        file.intoDescriptor(*descriptor);
      }
      return;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) throw file.failed("open");
      if (file.replace(path, nullptr)) return;
      continue;  // something appeared there: look again
    }
    if (S_ISLNK(status.st_mode)) {
      std::string target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 256, '\0');
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) throw file.failed("follow the link");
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
      file.replace(path, &status);
      return;
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
      file.intoOpened(path);
      return;
    }
    throw usageError("--output", quotedInput(*given) +
                                     (S_ISDIR(status.st_mode) ? " is a directory"
                                                              : " is neither a file, a FIFO nor a "
                                                                "character device") +
                                     ": give a file to write");
  }
  errno = ELOOP;
  throw file.failed("follow the links of");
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

}  // namespace solvane::cli
