/*
 * Runs an httplib server on a background thread and answers from its pre-routing handler, without
 * registering a route. A request is recorded and given its reply in one locked step, held as long
 * as that reply asks, then answered with a body in slices or chunks. The test's thread and the
 * server's threads share State: its mutex guards the queue, the settings, the record and the stop
 * flag, while the byte counter is atomic. Shutdown raises the flag and wakes held requests before
 * it stops the server and joins the thread.
 */
#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace scan::test {
namespace {

constexpr char kHost[] = "127.0.0.1";
// A held request gives up on its own after this, should a test forget it.
constexpr auto kLongestHold = std::chrono::seconds(60);

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test comes first, since the subtraction would wrap round for a tail longer than s.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

// Tells a header sent with an empty value from an absent one; Header returns an empty string for
// both.
bool RecordedRequest::HasHeader(const std::string& name) const {
  for (const auto& header : headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

Reply Reply::Text(std::string body, int status) {
  Reply r;
  r.body = std::move(body);
  r.status = status;
  return r;
}

Reply Reply::Redirect(std::string location, int status) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

Reply Reply::WithCookie(std::string body, std::string setCookie) {
  Reply r = Text(std::move(body));
  r.headers.emplace_back("Set-Cookie", std::move(setCookie));
  return r;
}

Reply Reply::Slow(std::string body, int delayMs) {
  Reply r = Text(std::move(body));
  r.delayMs = delayMs;
  return r;
}

// A count of 0 equals the default and so means no streaming: the client gets an empty body.
Reply Reply::Stream(size_t bytes) {
  Reply r;
  r.streamBytes = bytes;
  return r;
}

Reply Reply::Never() {
  Reply r;
  r.never = true;
  return r;
}

// Lives on the heap behind a pointer, so the references that the handler and the thread capture
// stay valid, and httplib stays out of the header.
struct HttpServer::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::deque<Reply> queued;
  bool hasParameters = false;
  std::string parameters;
  Reply fallback = Reply::Text("<?xml version=\"1.0\"?><result>ok</result>");
  std::vector<RecordedRequest> requests;
  std::atomic<size_t> streamed{0};

  // Records the request and picks its reply.
  Reply Take(const httplib::Request& req) {
    RecordedRequest seen;
    seen.method = req.method;
    seen.target = req.target;
    seen.version = req.version;
    for (const auto& header : req.headers) seen.headers.push_back(header);

    // One lock covers both recording and choosing, so with parallel requests the queued replies
    // still go out in the order of the record.
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(std::move(seen));
    // The queue wins even over the parameter document: with one reply queued, a first GetXml=1
    // request gets that reply and a second one the document.
    if (!queued.empty()) {
      Reply next = std::move(queued.front());
      queued.pop_front();
      return next;
    }
    if (hasParameters && EndsWith(req.target, "ReportSPL?GetXml=1")) {
      return Reply::Text(parameters);
    }
    return fallback;
  }

  // Takes the mutex itself, so it must not be called with the lock held, as in Take or Hold.
  bool Stopping() const {
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
  }

  // Waits for the reply's delay, or until the server stops; false when the
  // server is stopping.
  bool Hold(const Reply& reply) {
    // The waits below let go of the mutex, so other requests and the test's own calls go on
    // meanwhile. The predicate covers a wake-up without cause and a stop raised before the wait
    // began.
    std::unique_lock<std::mutex> lock(mutex);
    if (reply.never) {
      stopped.wait_for(lock, kLongestHold, [this] { return stopping; });
    } else if (reply.delayMs > 0) {
      stopped.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
    }
    // A reply marked never gives false even when its longest hold runs out, so its client then
    // gets the 503.
    return !stopping && !reply.never;
  }
};

HttpServer::HttpServer() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.server.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
    const Reply reply = s.Take(req);
    if (!s.Hold(reply)) {
      res.status = 503;
      // Handled ends httplib's own routing, so any method and path that reaches this handler is
      // answered here.
      return httplib::Server::HandlerResponse::Handled;
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    // Tested before the body, so a reply with both set streams its filler and ignores the body.
    if (reply.streamBytes > 0) {
      // The provider runs after this handler has returned and reply is gone, so it captures the
      // count by value.
      const size_t total = reply.streamBytes;
      res.set_chunked_content_provider(
          reply.contentType, [&s, total](size_t offset, httplib::DataSink& sink) {
            static const std::string chunk(64 * 1024, 'x');
            // kEndless is the largest size_t, so in practice such a stream ends by the stop flag
            // or a failed write. A total of 100000 goes out as 65536 and then 34464 bytes.
            if (offset >= total || s.Stopping()) {
              sink.done();
              return true;
            }
            const size_t n = std::min(chunk.size(), total - offset);
            if (!sink.write(chunk.data(), n)) return false;  // the client has gone
            s.streamed += n;
            return true;
          });
      return httplib::Server::HandlerResponse::Handled;
    }
    if (reply.body.empty()) {
      res.set_content(reply.body, reply.contentType.c_str());
      return httplib::Server::HandlerResponse::Handled;
    }
    // Written a slice at a time, so that what reached the socket is known:
    // a client that refuses the reply early stops the writes.
    auto body = std::make_shared<const std::string>(reply.body);
    // The provider outlives this handler's reply, so it shares ownership of a copy of the body.
    // length is what remains to be sent, and a slice takes at most 64 KiB of it.
    res.set_content_provider(body->size(), reply.contentType,
                             [&s, body](size_t offset, size_t length, httplib::DataSink& sink) {
                               const size_t n = std::min<size_t>(length, 64 * 1024);
                               if (!sink.write(body->data() + offset, n))
                                 return false;  // the client has gone
                               s.streamed += n;
                               return true;
                             });
    return httplib::Server::HandlerResponse::Handled;
  });
  // Binding comes before the thread starts, so the port is known here and a failure can be thrown
  // to the test.
  s.port = s.server.bind_to_any_port(kHost);
  if (s.port <= 0) throw std::runtime_error("test HTTP server: cannot bind 127.0.0.1");
  s.thread = std::thread([&s] { s.server.listen_after_bind(); });
  while (!s.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServer::~HttpServer() {
  {
    // Setting the flag under the mutex keeps a waiter from missing the wake-up between its check
    // of the flag and its sleep.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  // This makes listen_after_bind return, without which the join would not end.
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

int HttpServer::Port() const { return state_->port; }

std::string HttpServer::BaseAddress() const {
  return "http://" + std::string(kHost) + ":" + std::to_string(state_->port) +
         "/drevikBin/drevik.dll/";
}

void HttpServer::Queue(Reply reply) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->queued.push_back(std::move(reply));
}

void HttpServer::ServeParameterDocument(std::string xml) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->hasParameters = true;
  state_->parameters = std::move(xml);
}

void HttpServer::SetFallback(Reply reply) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->fallback = std::move(reply);
}

std::vector<RecordedRequest> HttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Returns a copy made under the lock, so a test can walk it while more requests arrive.
  return state_->requests;
}

size_t HttpServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests.size();
}

// Bytes are added after each successful write, so the count can briefly trail what the client has
// already read.
size_t HttpServer::BytesStreamed() const { return state_->streamed; }

void HttpServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Only the record is emptied; queued replies, the fallback and the byte count stay.
  state_->requests.clear();
}

RefusingPort::RefusingPort() {
  // Bound but never listening: the kernel refuses every connection, and no
  // other program can take the port meanwhile.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("RefusingPort: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the kernel pick a free one, and getsockname then writes the choice back into addr.
  addr.sin_port = 0;
  inet_pton(AF_INET, kHost, &addr.sin_addr);
  socklen_t len = sizeof addr;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The destructor does not run when the constructor throws, so the socket is closed here.
    close(fd_);
    throw std::runtime_error("RefusingPort: bind failed");
  }
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) close(fd_);
}

std::string RefusingPort::BaseAddress() const {
  return "http://" + std::string(kHost) + ":" + std::to_string(port_) + "/drevikBin/drevik.dll/";
}

}  // namespace scan::test
