/*
 * Sends GET requests over one libcurl handle kept for the life of the client, so cookies carry
 * over from one request to the next. The constructor applies the lasting options and registers the
 * two callbacks; Get sets the per-request ones, performs the transfer and judges the outcome. The
 * callbacks fill the same Impl that Get reads, so Get clears it before each transfer. One client
 * must not run two requests at once, since they would share that state.
 */
#include "web/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

namespace scan {
namespace {

void GlobalInit() {
  static const bool done = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
  (void)done;
}

// Keeps the last status line of the reply, without its line end.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  const std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") {
    std::string& status = *static_cast<std::string*>(user);
    status.assign(line);
    while (!status.empty() && (status.back() == '\r' || status.back() == '\n')) status.pop_back();
  }
  return size * count;
}

}  // namespace

struct HttpClient::Impl {
  CURL* easy = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  std::string body;
  bool tooLarge = false;
  std::string statusLine;
  long connectMs = kConnectTimeoutMs;
  long transferMs = kTransferTimeoutMs;
};

namespace {

// Stops the transfer as soon as the reply passes the limit, so that no
// more than the limit is ever held.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  HttpClient::Impl& s = *static_cast<HttpClient::Impl*>(user);
  const size_t n = size * count;
  // The body never exceeds the limit, so the subtraction cannot wrap. With 10 bytes of room left,
  // a piece of 10 is taken and one of 11 stops the transfer.
  if (n > HttpClient::kMaxReplyBytes - s.body.size()) {
    s.tooLarge = true;
    return 0;  // anything short of n aborts the transfer
  }
  s.body.append(data, n);
  return n;
}

std::string TooLargeMessage() {
  return "R\xE9ponse trop volumineuse : plus de " +
         std::to_string(HttpClient::kMaxReplyBytes >> 20) + " Mo";
}

}  // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->easy = curl_easy_init();
  // A throw here skips the destructor; the unique_ptr still frees Impl, and there is no handle to
  // clean up.
  if (impl_->easy == nullptr) throw HttpFailure("curl_easy_init failed");
  CURL* easy = impl_->easy;
  // Settings that hold for the handle's whole life. The cookie engine with
  // an empty file name keeps cookies in memory only.
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "spoolscan");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl_->error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  // libcurl keeps these raw pointers, so Impl sits on the heap at an address that stays the same.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, impl_.get());
  // A reply announced larger than the limit is refused before its body.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(HttpClient::kMaxReplyBytes));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &impl_->statusLine);
}

HttpClient::~HttpClient() {
  if (impl_->easy != nullptr) curl_easy_cleanup(impl_->easy);
}

void HttpClient::SetTimeouts(long connectMs, long transferMs) {
  impl_->connectMs = connectMs;
  impl_->transferMs = transferMs;
}

std::string HttpClient::Get(const std::string& url, const std::string& contentType) {
  Impl& s = *impl_;
  std::string sent = url;
  std::replace(sent.begin(), sent.end(), '\\', '/');

  curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html, */*");
  headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());

  s.body.clear();
  s.tooLarge = false;
  s.statusLine.clear();
  s.error[0] = '\0';
  curl_easy_setopt(s.easy, CURLOPT_URL, sent.c_str());
  curl_easy_setopt(s.easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(s.easy, CURLOPT_CONNECTTIMEOUT_MS, s.connectMs);
  curl_easy_setopt(s.easy, CURLOPT_TIMEOUT_MS, s.transferMs);
  const CURLcode result = curl_easy_perform(s.easy);
  // The handle keeps a pointer to the list, so it is detached before the list is freed.
  curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);

  long code = 0;
  curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &code);
  // Code 0 means that no status arrived, which is a transport failure rather than a refused
  // request.
  const bool statusFailed = code != 0 && (code < 200 || code > 299);
  const bool tooLarge = s.tooLarge || result == CURLE_FILESIZE_EXCEEDED;
  if (tooLarge) s.body = std::string();  // what arrived is not kept
  // A reply both too large and outside 2xx, say a 500, passes on to the status check below, so the
  // caller sees the status line instead of the size message.
  if (result != CURLE_OK && !(tooLarge && statusFailed)) {
    if (tooLarge) throw HttpFailure(TooLargeMessage());
    throw HttpFailure(s.error[0] != '\0' ? std::string(s.error) : curl_easy_strerror(result));
  }
  if (code < 200 || code > 299) {
    throw HttpFailure(s.statusLine.empty() ? "HTTP status " + std::to_string(code) : s.statusLine);
  }
  // s is a reference, so the move has to be spelled out to avoid copying the body; the next Get
  // clears what is left.
  return std::move(s.body);
}

}  // namespace scan
