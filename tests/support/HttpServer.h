// A small web application stand-in for tests: a real HTTP server on
// 127.0.0.1 at a free port, run in a background thread while the object
// lives. It records every request with its request target exactly as sent
// (nothing decoded) and its headers, serves the parameter document, and
// answers with whatever replies a test queues: time-out texts, errors,
// redirects, cookies, slow replies and replies that never come.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scan::test {

struct RecordedRequest {
  std::string method;
  std::string target;   // the request target as sent: path and query, raw bytes
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;

  // The first value of a header (name in any letter case); empty when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/xml";
  std::vector<std::pair<std::string, std::string>> headers;  // Location, Set-Cookie, ...
  int delayMs = 0;                                           // waits this long before answering
  bool never = false;  // holds the request without answering until the server stops
  // Streams the body as chunks without a length: this many bytes, or
  // without end when the count is kEndless, until the client goes away.
  static constexpr size_t kEndless = static_cast<size_t>(-1);
  size_t streamBytes = 0;

  static Reply Text(std::string body, int status = 200);
  static Reply Redirect(std::string location, int status = 302);
  static Reply WithCookie(std::string body, std::string setCookie);
  static Reply Slow(std::string body, int delayMs);
  static Reply Never();
  static Reply Stream(size_t bytes);
};

class HttpServer {
 public:
  HttpServer();  // listening once constructed
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Port() const;
  // "http://127.0.0.1:<port>/drevikBin/drevik.dll/", as edtHost would hold.
  std::string BaseAddress() const;

  // Queued replies answer the next requests, one each, in order. When none is
  // queued, a request whose target ends with "ReportSPL?GetXml=1" gets the
  // parameter document (when one is served) and every other request the
  // fallback reply (at first a 200 with a short XML text).
  void Queue(Reply reply);
  void ServeParameterDocument(std::string xml);
  void SetFallback(Reply reply);

  std::vector<RecordedRequest> Requests() const;
  size_t RequestCount() const;
  // Bytes of reply bodies, streamed or of a set length, the server has
  // handed to its socket so far.
  size_t BytesStreamed() const;
  void ClearRequests();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A local port on which nothing listens, held while the object lives: a
// connection to it is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return port_; }
  std::string BaseAddress() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace scan::test
