// The browser's HttpTransport: each batch is one fetch() POST, started from the frame loop and
// answered by the browser later (there is no thread to wait on). The endpoint must allow the page's
// origin (CORS); a refused or failed request keeps the events in the outbox like any failed delivery.
#include "game/services/analytics_transport.h"

#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <cstring>

namespace game {

HttpTransport::HttpTransport(std::string url) : HttpTransport(std::move(url), Limits{}) {}

HttpTransport::HttpTransport(std::string url, Limits limits) : url_(std::move(url)), limits_(limits) {}

HttpTransport::~HttpTransport() {
    // An answer arriving after this must not reach a transport that is gone.
    if (fetch_) emscripten_fetch_close(static_cast<emscripten_fetch_t*>(fetch_));
}

// Only the frame loop's start()/progress() can deliver in a browser.
bool HttpTransport::deliver(const eng::Json&, std::string* error) {
    *error = "a blocking HTTP delivery is not possible in the browser";
    return false;
}

void HttpTransport::fetched(void* fetch) {
    auto* f = static_cast<emscripten_fetch_t*>(fetch);
    auto* self = static_cast<HttpTransport*>(f->userData);
    if (f->status >= 200 && f->status < 300) {
        self->answer_ = Progress::Delivered;
    } else {
        self->answer_ = Progress::Failed;
        // Status 0: no answer at all (offline, refused by CORS, timed out).
        self->error_ = f->status == 0 ? std::string("no answer from the endpoint")
                                      : fmt::format("HTTP status {}", f->status);
    }
    self->fetch_ = nullptr;
    emscripten_fetch_close(f);
}

void HttpTransport::start(const eng::Json& batch) {
    if (fetch_) emscripten_fetch_close(static_cast<emscripten_fetch_t*>(fetch_));
    fetch_ = nullptr;
    body_ = batch.dump();
    error_.clear();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    static const char* const kHeaders[] = {"Content-Type", "application/json", nullptr};
    attr.requestHeaders = kHeaders;
    attr.requestData = body_.data();
    attr.requestDataSize = body_.size();
    attr.timeoutMSecs = static_cast<unsigned long>(limits_.totalSeconds) * 1000;
    attr.userData = this;
    attr.onsuccess = [](emscripten_fetch_t* f) { fetched(f); };
    attr.onerror = [](emscripten_fetch_t* f) { fetched(f); };
    answer_ = Progress::Waiting;
    emscripten_fetch_t* f = emscripten_fetch(&attr, url_.c_str());
    // An answer can come inside the call (a malformed address); the fetch is closed by then.
    fetch_ = answer_ == Progress::Waiting ? f : nullptr;
    if (!f && answer_ == Progress::Waiting) {
        answer_ = Progress::Failed;
        error_ = "the browser refused to start the request";
    }
}

HttpTransport::Progress HttpTransport::progress(std::string* error) {
    if (answer_ == Progress::Failed) *error = error_;
    return answer_;
}

} // namespace game
