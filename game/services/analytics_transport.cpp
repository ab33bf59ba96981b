#include "game/services/analytics_transport.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace game {

void AnalyticsTransport::start(const eng::Json& batch) {
    answer_.clear();
    delivered_ = deliver(batch, &answer_);
}

AnalyticsTransport::Progress AnalyticsTransport::progress(std::string* error) {
    if (delivered_) return Progress::Delivered;
    *error = answer_;
    return Progress::Failed;
}

bool FileTransport::deliver(const eng::Json& batch, std::string* error) {
    std::string text;
    const eng::Json& events = batch["events"];
    for (const eng::Json& e : events) {
        eng::Json line = e;
        line["install"] = batch["install"];
        // Replaced, never thrown: text from a damaged outbox must not stop the delivery thread.
        text += line.dump(-1, ' ', false, eng::Json::error_handler_t::replace);
        text += '\n';
    }
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    if (!f) {
        *error = fmt::format("cannot open '{}': {}", path_, std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    // Delivered means on disk: the outbox forgets the events next.
    ok = ::fsync(fileno(f)) == 0 && ok;
    if (!ok) *error = fmt::format("cannot write '{}': {}", path_, std::strerror(errno));
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// The browser build has its own HttpTransport, over fetch (web/fetch_transport.cpp).
#ifndef __EMSCRIPTEN__
HttpTransport::HttpTransport(std::string url) : HttpTransport(std::move(url), Limits{}) {}

HttpTransport::HttpTransport(std::string url, Limits limits) : url_(std::move(url)), limits_(limits) {
    // Reference-counted by libcurl; done here, on the thread that makes the transport, because the
    // first initialisation must not race with other threads.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpTransport::~HttpTransport() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_global_cleanup();
}

namespace {

// Called by libcurl during a transfer: non-zero ends it (the game is closing).
int onProgress(void* aborting, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(aborting)->load() ? 1 : 0;
}

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

} // namespace

bool HttpTransport::deliver(const eng::Json& batch, std::string* error) {
    if (aborting_) {
        *error = "closing";
        return false;
    }
    if (!curl_) curl_ = curl_easy_init();
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) {
        *error = "cannot start an HTTP client";
        return false;
    }
    const std::string body = batch.dump(-1, ' ', false, eng::Json::error_handler_t::replace);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, limits_.totalSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // no SIGALRM from the delivery thread
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &aborting_);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discardBody);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "broadside-analytics/1");
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        *error = curl_easy_strerror(rc);
        return false;
    }
    if (status < 200 || status > 299) {
        *error = fmt::format("HTTP {}", status);
        return false;
    }
    return true;
}
#endif

} // namespace game
