/*
 * Opens a path after stat has shown an acceptable entry, then repeats the test with fstat on the
 * descriptor, which can no longer change to another entry. Failures go through Refuse, so a
 * refused object holds no descriptor. ReadWithin applies a limit of its own while reading, since a
 * file can grow after its size was taken.
 */
#include "common/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/Text.h"

namespace scan {

RegularFile::RegularFile(const std::string& onDiskPath, uint64_t maxBytes) {
  struct stat st {};
  if (stat(onDiskPath.c_str(), &st) != 0) {
    Refuse(Refusal::kSystemError, errno);
    return;
  }
  found_ = true;
  if (!Acceptable(st, maxBytes)) return;
  // Non-blocking, should the entry have been swapped for a pipe since.
  fd_ = open(onDiskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) {
    Refuse(Refusal::kSystemError, errno);
    return;
  }
  if (fstat(fd_, &st_) != 0) {
    Refuse(Refusal::kSystemError, errno);
    return;
  }
  // The result can be dropped: on a refusal, Refuse has already closed the descriptor and IsOpen
  // turns false.
  Acceptable(st_, maxBytes);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) close(fd_);
}

// errno arrives here as a copy, so the close below cannot overwrite the reported error.
bool RegularFile::Refuse(Refusal refusal, int error) {
  refusal_ = refusal;
  error_ = error;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return false;
}

bool RegularFile::Acceptable(const struct stat& st, uint64_t maxBytes) {
  // A folder is given the system's error number, so that Reason describes it in the system's
  // words.
  if (S_ISDIR(st.st_mode)) return Refuse(Refusal::kSystemError, EISDIR);
  if (!S_ISREG(st.st_mode)) return Refuse(Refusal::kNotRegular);
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
    return Refuse(Refusal::kTooLarge);
  }
  return true;
}

std::string RegularFile::Reason() const {
  if (refusal_ == Refusal::kNotRegular) return "Ce n'est pas un fichier ordinaire.";
  return Cp1252FromUtf8(std::strerror(error_));
}

ReadOutcome ReadWithin(int fd, size_t expected, size_t limit, std::string& bytes, int& error) {
  // One byte past the limit is enough to tell: with a limit of 10, an 11th byte means kPastLimit.
  const size_t most = limit + 1;
  // One byte of room past the size, so that the read meeting the end needs
  // no growth.
  bytes.resize(std::min(most, expected + 1));
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got == most) break;
      bytes.resize(std::min(most, got + 65536));
    }
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      bytes.resize(got);
      return ReadOutcome::kFailed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return got > limit ? ReadOutcome::kPastLimit : ReadOutcome::kWhole;
}

}  // namespace scan
