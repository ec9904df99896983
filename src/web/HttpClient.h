// The one HTTP client of the window, over libcurl: GET only, cookies kept in
// memory for the process, redirects not followed, no proxy whatever the
// environment says, no authentication, connect and transfer time-outs.
// Every failure raises HttpFailure: a status outside 2xx with the reply's
// status line, a reply past the size limit with a message saying so,
// anything else with libcurl's error text.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace scan {

class HttpFailure : public std::runtime_error {
 public:
  explicit HttpFailure(const std::string& message) : std::runtime_error(message) {}
};

class HttpClient {
 public:
  // A silent server must not hang the window for ever.
  static constexpr long kConnectTimeoutMs = 10'000;
  static constexpr long kTransferTimeoutMs = 60'000;
  // The largest reply taken; a larger one is a failed request, stopped as
  // soon as it passes the limit. Replies are a few kilobytes.
  static constexpr size_t kMaxReplyBytes = size_t{16} << 20;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The reply body as received. Every "\" of the url is sent as "/".
  std::string Get(const std::string& url, const std::string& contentType);

  // Both in milliseconds; the transfer time-out covers the whole request.
  void SetTimeouts(long connectMs, long transferMs);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace scan
