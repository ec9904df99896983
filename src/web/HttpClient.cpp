// Placeholder until the HTTP client lands.
#include "web/HttpClient.h"

namespace scan {
struct HttpClient::Impl {};
HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;
std::string HttpClient::Get(const std::string&, const std::string&) {
  throw HttpFailure("not available");
}
}  // namespace scan
