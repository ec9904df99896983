// The one HTTP client of the window, over libcurl: GET only, cookies kept in
// memory for the process, redirects not followed, no proxy, connect and
// transfer time-outs. Every failure raises HttpFailure.
#pragma once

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
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The reply body as received. A status outside 2xx raises with the status
  // line; a transport error with libcurl's text.
  std::string Get(const std::string& url, const std::string& contentType);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace scan
