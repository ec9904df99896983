#include "web/Exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <tuple>

#include "common/Clock.h"
#include "common/Failure.h"
#include "common/Locations.h"
#include "common/Text.h"

namespace scan {
namespace {

constexpr int kMaxRequests = 5;
constexpr auto kRepeatPause = std::chrono::milliseconds(250);

std::string SystemReason(int error) { return Cp1252FromUtf8(std::strerror(error)); }

bool IsTimeoutReply(const std::string& reply) {
  const std::string upper = UpperCase(reply);
  return Pos("WAIT_TIMEOUT", upper) > 0 || Pos("<![CDATA[TIMEOUT]]>", upper) > 0;
}

// The messages are 8-bit: \351 is the code page's e acute.
[[noreturn]] void FileFailure(const char* what, const std::string& file, int error) {
  throw Failure(std::string(what) + " \"" + file + "\". " + SystemReason(error));
}
constexpr char kCannotCreate[] = "Impossible de cr\351er le fichier";
constexpr char kCannotWrite[] = "Impossible d'\351crire le fichier";

// The target opened for writing, so that a file we may not write, a folder
// or a link loop is refused, not replaced by the rename. -1 when there is no
// file yet.
int OpenTarget(const std::string& file, const std::string& onDisk) {
  // Non-blocking: a pipe without a reader must not hold the window.
  const int fd = open(onDisk.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno != ENOENT) FileFailure(kCannotCreate, file, errno);
  return fd;
}

// The file a chain of symbolic links ends at, so that the link stays and
// the file it names is replaced. The open above has refused a loop.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return path;
}

// An open file, closed on the way out unless closed already; a temporary
// one is removed too unless it was renamed.
struct OpenFile {
  int fd = -1;
  std::string temporary;
  bool renamed = false;
  ~OpenFile() {
    if (fd >= 0) close(fd);
    if (!temporary.empty() && !renamed) unlink(temporary.c_str());
  }
  void Close(const std::string& file) {
    const int closing = fd;
    fd = -1;
    if (close(closing) != 0) FileFailure(kCannotWrite, file, errno);
  }
};

void WriteAll(int fd, const std::string& bytes, const std::string& file) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FileFailure(kCannotWrite, file, errno);
    done += static_cast<size_t>(n);
  }
}

// A device or a pipe the target names takes the bytes in place: there is no
// earlier document in it to keep, and renaming over it would remove it.
void WriteInPlace(OpenFile& out, const std::string& file, const std::string& bytes) {
  fcntl(out.fd, F_SETFL, fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
  WriteAll(out.fd, bytes, file);
  out.Close(file);
}

// The reply goes to a new file beside the target, flushed to disk, then
// renamed over it: a failure at any point leaves the earlier file whole.
void ReplaceByRename(const std::string& file, const std::string& onDisk, const std::string& bytes) {
  static unsigned made = 0;
  const std::string target = LinkTarget(onDisk);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  OpenFile out;
  for (int attempt = 1; out.fd < 0; ++attempt) {
    const std::string name =
        folder + ".spoolscan-" + std::to_string(getpid()) + "-" + std::to_string(made++) + ".tmp";
    out.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd >= 0) {
      out.temporary = name;
    } else if (errno != EEXIST || attempt == 100) {
      FileFailure(kCannotCreate, file, errno);
    }
  }
  WriteAll(out.fd, bytes, file);
  if (fsync(out.fd) != 0) FileFailure(kCannotWrite, file, errno);
  out.Close(file);
  if (rename(out.temporary.c_str(), target.c_str()) != 0) FileFailure(kCannotCreate, file, errno);
  out.renamed = true;
}

// The reply's bytes as written: every "8859-15" read as "8859-1".
std::string AsWritten(const std::string& reply) { return ReplaceAll(reply, "8859-15", "8859-1"); }

void WriteReply(const std::string& file, const std::string& bytes) {
  const std::string onDisk = Utf8FromCp1252(file);
  {
    OpenFile existing;
    existing.fd = OpenTarget(file, onDisk);
    struct stat st {};
    if (existing.fd >= 0 && fstat(existing.fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      return WriteInPlace(existing, file, bytes);
    }
  }
  ReplaceByRename(file, onDisk, bytes);
}

// A local time as file times are packed, to two seconds: year, month, day,
// hour, minute and seconds halved, compared in that order.
using PackedTime = std::tuple<int64_t, int, int, int, int, int>;
PackedTime Packed(const LocalDateTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second / 2};
}

// The local wall-clock time of now moved back by seconds on the calendar,
// as local date arithmetic does (a change of the zone's offset in between
// does not count).
LocalDateTime LocalTimeBefore(std::time_t now, long seconds) {
  std::tm wall = LocalTime(now);
  const std::time_t asUtc = timegm(&wall) - seconds;
  std::tm back{};
  gmtime_r(&asUtc, &back);
  return DateTimeOf(back);
}

// "%", "&" and "=" of a request value, so that no value can change the
// structure of the query; then the control characters, which libcurl
// refuses in an address.
std::string EncodeValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string reserved =
      ReplaceAll(ReplaceAll(ReplaceAll(value, "%", "%25"), "&", "%26"), "=", "%3D");
  std::string encoded;
  encoded.reserve(reserved.size());
  for (const char c : reserved) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string CapitalsAtoZ(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void FetchUrlToFile(HttpClient& http, StatusLabel& label, const std::string& address,
                    const std::string& file, const ReplyCheck& check) {
  const std::string url =
      ReplaceAll(ReplaceAll(ReplaceAll(address, " ", "%20"), "#", "%23"), "+", "%2B");
  std::string reply;
  for (int request = 1;; ++request) {
    if (request > 1) std::this_thread::sleep_for(kRepeatPause);
    label.SetStatusText("try");
    try {
      reply = http.Get(url, "text/html");
    } catch (const HttpFailure& e) {
      label.SetStatusText(std::string("Exception : ") + e.what());
      return;
    }
    if (request < kMaxRequests && IsTimeoutReply(reply)) continue;
    break;
  }
  const std::string bytes = AsWritten(reply);
  if (check) {
    const std::string refusal = check(bytes);
    if (!refusal.empty()) {
      label.SetStatusText("Exception : " + refusal);
      return;
    }
  }
  WriteReply(file, bytes);
}

void FetchIfStale(HttpClient& http, StatusLabel& label, bool ctrlDown, const std::string& address,
                  const std::string& file, const ReplyCheck& check) {
  if (!ctrlDown) {
    struct stat st {};
    if (stat(Utf8FromCp1252(file).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      const auto modified = Packed(LocalDateTimeOf(st.st_mtime));
      const auto halfDayAgo = Packed(LocalTimeBefore(Now(), 12 * 60 * 60));
      if (modified > halfDayAgo) return;
    }
  }
  FetchUrlToFile(http, label, address, file, check);
}

void ReportNewDocument(HttpClient& http, StatusLabel& label, const SpoolDocument& doc,
                       const std::string& baseAddress) {
  struct stat st {};
  if (stat(Utf8FromCp1252(doc.SpoolPath).c_str(), &st) != 0) {
    FileFailure("Impossible de lire la date du fichier", doc.SpoolPath, errno);
  }
  // Local time to two seconds, as file times are kept.
  const LocalDateTime t = LocalDateTimeOf(st.st_mtime);
  char printDate[48], printTime[16];
  std::snprintf(printDate, sizeof printDate, "%02d/%02d/%04lld", t.day, t.month,
                static_cast<long long>(t.year));
  std::snprintf(printTime, sizeof printTime, "%02d:%02d:%02d", t.hour, t.minute,
                t.second - t.second % 2);

  std::string site = doc.TypeDMS == "2" ? "TORVANE-OR" : doc.Site.empty() ? ".." : doc.Site;
  site = CapitalsAtoZ(site);

  const std::string address =
      baseAddress + "ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + EncodeValue(doc.SpoolPath) +
      "&FileName=" + EncodeValue(doc.sFichier) + "&PrintDate=" + EncodeValue(printDate) +
      "&PrintTime=" + EncodeValue(printTime) + "&Site=" + EncodeValue(site);
  FetchUrlToFile(http, label, address, ResultsFile());
}

}  // namespace scan
