#pragma once
// A tiny HTTP server on 127.0.0.1 for delivery tests: one thread, a plain socket, one request per
// connection. It answers each request with the next status of its script (the last one repeats),
// records what it was sent, and stops by itself after `maxRequests` requests or `lifetime`, so a
// test that goes wrong cannot leave it running.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc_test {

struct HttpRequest {
    std::string requestLine; // "POST /events HTTP/1.1"
    std::string headers;     // the header block as received, lower-cased
    std::string body;
};

class HttpTestServer {
public:
    // Listens on `port` (0: any free one); ready() tells whether that worked.
    HttpTestServer(std::vector<int> statuses, uint16_t port = 0, size_t maxRequests = 50,
                   std::chrono::seconds lifetime = std::chrono::seconds(30))
        : statuses_(std::move(statuses)), maxRequests_(maxRequests), deadline_(Clock::now() + lifetime) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0) return;
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 8) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpTestServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool ready() const { return listener_ >= 0; }
    uint16_t port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    std::vector<HttpRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // A port on which nothing listens (a connection to it is refused), for as long as nobody binds it.
    static uint16_t closedPort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    using Clock = std::chrono::steady_clock;

    void serve() {
        size_t served = 0;
        while (!stop_ && served < maxRequests_ && Clock::now() < deadline_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            HttpRequest r;
            if (readRequest(c, &r)) {
                const int status = statuses_.empty() ? 200 : statuses_[std::min(served, statuses_.size() - 1)];
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(std::move(r));
                }
                const std::string text = status == 200 ? "OK" : "Internal Server Error";
                const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + text +
                                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
                ++served;
            }
            ::close(c);
        }
    }

    // Reads the head, then Content-Length bytes of body; at most 1 MiB and 5 s.
    static bool readRequest(int c, HttpRequest* r) {
        std::string data;
        const auto until = Clock::now() + std::chrono::seconds(5);
        size_t headEnd = std::string::npos;
        size_t want = 0;
        char buf[4096];
        while (Clock::now() < until && data.size() < (1u << 20)) {
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    std::string head = data.substr(0, headEnd);
                    for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    const size_t cl = head.find("content-length:");
                    want = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 15));
                    const size_t lineEnd = data.find("\r\n");
                    r->requestLine = data.substr(0, lineEnd);
                    r->headers = head;
                }
            }
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + want) {
                r->body = data.substr(headEnd + 4, want);
                return true;
            }
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
        }
        return false;
    }

    std::vector<int> statuses_;       // answer of the k-th request; the last repeats
    size_t maxRequests_ = 50;         // stops after this many
    Clock::time_point deadline_;      // stops at this time at the latest
    int listener_ = -1;               // the listening socket
    uint16_t port_ = 0;               // where it listens
    std::atomic<bool> stop_{false};   // set by the destructor
    mutable std::mutex mutex_;        // guards requests_
    std::vector<HttpRequest> requests_; // everything received, in order
    std::thread thread_;              // the serving thread; started last
};

} // namespace svc_test
