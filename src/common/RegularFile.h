// Opening a file for reading only when it is a regular file. A device, a
// pipe or a socket, or a link to one, has no end to read to, and opening one
// can block or have effects of its own: the entry's type is checked before
// the open, so such an entry is not opened. One swapped in between the check
// and the open is opened, without blocking, and refused by a second check on
// the open descriptor.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace scan {

class RegularFile {
 public:
  enum class Refusal { kNone, kSystemError, kNotRegular, kTooLarge };

  // Opens the path (as on disk: UTF-8) read-only, without blocking and never
  // as a controlling terminal, when it names a regular file of at most
  // maxBytes; otherwise the file is not open and refusal() says why.
  RegularFile(const std::string& onDiskPath, uint64_t maxBytes);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Whether the path named an entry at all: its type could be read.
  bool Found() const { return found_; }
  int fd() const { return fd_; }
  // What fstat gave for the open file.
  const struct stat& Status() const { return st_; }

  Refusal refusal() const { return refusal_; }
  int error() const { return error_; }  // errno, for kSystemError
  // The reason of a refusal other than kTooLarge, in 8-bit text: the
  // system's description of the error ("Is a directory" for a folder), or
  // "Ce n'est pas un fichier ordinaire.".
  std::string Reason() const;

 private:
  bool Refuse(Refusal refusal, int error = 0);
  bool Acceptable(const struct stat& st, uint64_t maxBytes);

  int fd_ = -1;
  bool found_ = false;
  struct stat st_ {};
  Refusal refusal_ = Refusal::kNone;
  int error_ = 0;
};

// Reads an open file to its end, expecting about `expected` bytes and never
// taking more than limit + 1. kPastLimit when the file holds more than limit
// bytes, as when it grew past the limit since its size was taken; kFailed
// sets error to the read's errno.
enum class ReadOutcome { kWhole, kPastLimit, kFailed };
ReadOutcome ReadWithin(int fd, size_t expected, size_t limit, std::string& bytes, int& error);

}  // namespace scan
