// Web client on libcurl's multi interface. Each request is one easy handle added to a single multi
// handle; pump() runs curl_multi_perform once (non-blocking) and collects finished transfers.
// Bodies are capped while they arrive; a picture's bytes go to the client's decode thread, and
// its request ends at the pump after the decode, so no frame ever decodes.
// Depends on libcurl, engine/web/picture.h and the engine log.
#include "engine/web/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "engine/platform/log.h"

namespace engine {

namespace {

bool curlReady() {
    // curl_global_init is not safe to race with itself; a function-local static runs it once.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

const char* methodName(WebRequest::Kind kind) {
    return kind == WebRequest::Kind::PostForm ? "POST" : "GET";
}

std::string describeUrlRequest(WebRequest::Kind kind, const std::string& url) {
    return std::string("web ") + methodName(kind) + " " + url;
}

std::string formatSeconds(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

// Names under the reserved "invalid" top-level domain never resolve, so they are not even asked
// for: a lookup of one can still hang for seconds on a resolver that does not know the rule.
bool isReservedInvalid(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (!host.empty() && host.back() == '.') host.pop_back();
    constexpr std::string_view tld = ".invalid";
    return host == "invalid" || (host.size() > tld.size() && host.compare(host.size() - tld.size(), tld.size(), tld) == 0);
}

// Empty when the URL may be fetched, otherwise the reason it may not.
std::string checkUrl(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return "could not parse the URL";
    std::string problem;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        problem = "not a valid URL";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
            problem = "not a valid URL";
        } else {
            std::string s = scheme;
            curl_free(scheme);
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
            if (s != "http" && s != "https")
                problem = "scheme \"" + s + "\" refused: only http and https URLs are allowed";
        }
        char* host = nullptr;
        if (problem.empty() && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
            if (isReservedInvalid(host)) problem = std::string("could not resolve host: ") + host;
            curl_free(host);
        }
    }
    curl_url_cleanup(parsed);
    return problem;
}

struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    std::string body;
    std::size_t cap = 0;
    double timeoutSeconds = 0;
    PictureLimits limits;
    bool overCap = false;
    bool outOfMemory = false;
    // Bytes all transfers took during the current pump (the client's count); past kPumpBudget a
    // transfer pauses until the next pump.
    std::size_t* pumpBytes = nullptr;
    bool paused = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// A fast server could otherwise fill whole body caps inside one pump and stall that frame: all
// transfers together take at most this much a pump. A paused transfer keeps its data in libcurl
// and goes on at the next pump.
constexpr std::size_t kPumpBudget = 1u << 20;

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (*t->pumpBytes >= kPumpBudget) {
        t->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    *t->pumpBytes += n;
    if (n > t->cap || t->body.size() > t->cap - n) {
        t->overCap = true;
        return 0;  // anything short of n aborts the transfer with CURLE_WRITE_ERROR
    }
    try {
        t->body.append(data, n);
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

std::string describeCurlError(CURLcode code, const Transfer& t) {
    const std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out after " + formatSeconds(t.timeoutSeconds) + " s";
        case CURLE_COULDNT_CONNECT: {
            long osError = 0;
            curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osError);
            if (osError == ECONNREFUSED) return "connection refused";
            return "could not connect: " + detail;
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            return "could not resolve host: " + detail;
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects";
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "redirected to a URL that is not http or https: " + detail;
        default:
            return detail;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void WebRequest::fail(std::string error) {
    markDone();
    error_ = std::move(error);
    Log::warn(describeUrlRequest(kind_, url_) + " failed: " + error_);
}

void WebRequest::cancel() {
    if (done_) return;
    markDone();
    error_ = "cancelled";
    Log::info(describeUrlRequest(kind_, url_) + " cancelled");
}

// The decode thread's mailbox. Shared with the thread, which is never joined: a client going away
// (or the program ending) never waits for a decode; the thread finishes the one in hand and ends.
struct DecodeQueue {
    struct Job {
        std::uint64_t id;
        std::string bytes;
        PictureLimits limits;
    };
    struct Result {
        std::uint64_t id;
        std::string bytes;
        std::shared_ptr<const Picture> picture;
        std::string error;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Result> results;
    bool stop = false;
    bool running = false;

    static void work(std::shared_ptr<DecodeQueue> q) {
        std::unique_lock lock(q->mutex);
        for (;;) {
            q->wake.wait(lock, [&] { return q->stop || !q->jobs.empty(); });
            if (q->stop) return;
            Job job = std::move(q->jobs.front());
            q->jobs.pop_front();
            lock.unlock();
            Result r{job.id, {}, nullptr, {}};
            r.picture = decodePicture(job.bytes, job.limits, r.error);
            r.bytes = std::move(job.bytes);
            lock.lock();
            q->results.push_back(std::move(r));
        }
    }
};

struct WebClient::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::size_t pumpBytes = 0;
    std::shared_ptr<PixelBudget> held = std::make_shared<PixelBudget>(32LL << 20);
    std::shared_ptr<DecodeQueue> decodes = std::make_shared<DecodeQueue>();
    std::unordered_map<std::uint64_t, std::shared_ptr<WebRequest>> decoding;  // by job id
    std::uint64_t nextJob = 1;

    void decodeLater(const std::shared_ptr<WebRequest>& r, std::string bytes, const PictureLimits& limits) {
        const std::uint64_t id = nextJob++;
        decoding.emplace(id, r);
        {
            std::lock_guard lock(decodes->mutex);
            decodes->jobs.push_back({id, std::move(bytes), limits});
            if (!decodes->running) {
                decodes->running = true;
                std::thread(DecodeQueue::work, decodes).detach();
            }
        }
        decodes->wake.notify_one();
    }

    // Ends the requests whose decode finished since the last pump.
    void collectDecodes() {
        if (decoding.empty()) return;
        std::vector<DecodeQueue::Result> done;
        {
            std::lock_guard lock(decodes->mutex);
            done.swap(decodes->results);
        }
        for (DecodeQueue::Result& d : done) {
            auto it = decoding.find(d.id);
            if (it == decoding.end()) continue;
            std::shared_ptr<WebRequest> r = std::move(it->second);
            decoding.erase(it);
            if (r->done_) continue;  // cancelled meanwhile
            r->text_ = std::move(d.bytes);
            if (d.picture) {
                r->picture_ = std::move(d.picture);
                r->markDone();
            } else {
                r->fail("picture " + d.error);
            }
        }
    }

    void cancelDecodes() {
        for (auto& [id, r] : decoding) r->cancel();
        decoding.clear();
        std::lock_guard lock(decodes->mutex);
        decodes->jobs.clear();
        decodes->results.clear();
    }

    void drop(Transfer* t) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        transfers.erase(std::find_if(transfers.begin(), transfers.end(),
                                     [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; }));
    }

    void finish(Transfer* t, CURLcode code) {
        WebRequest& r = *t->request;
        if (r.done_) return;  // cancelled while the last bytes were arriving
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        r.status_ = status;
        std::string error;
        if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
            error = "body larger than " + std::to_string(t->cap) + " bytes";
            t->body.clear();  // a cut-off body is worth nothing to anyone
        } else if (t->outOfMemory) {
            error = "out of memory while receiving the body";
            t->body.clear();
        } else if (code != CURLE_OK) {
            error = describeCurlError(code, *t);
        } else if (status < 200 || status >= 300) {
            error = "HTTP " + std::to_string(status);
        } else if (r.kind_ == WebRequest::Kind::GetPicture) {
            decodeLater(t->request, std::move(t->body), t->limits);
            return;
        }
        r.text_ = std::move(t->body);
        if (error.empty())
            r.markDone();
        else
            r.fail(std::move(error));
    }
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {
    if (curlReady()) impl_->multi = curl_multi_init();
    if (!impl_->multi) Log::error("web client: libcurl could not be initialised; every request will fail");
}

WebClient::~WebClient() {
    // No logging here: a client may outlive the log when both are statics.
    for (auto& t : impl_->transfers) {
        WebRequest& r = *t->request;
        if (!r.done_) {
            r.markDone();
            r.error_ = "cancelled";
        }
        curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    impl_->transfers.clear();
    for (auto& [id, r] : impl_->decoding)
        if (!r->done_) {
            r->markDone();
            r->error_ = "cancelled";
        }
    impl_->decoding.clear();
    {
        std::lock_guard lock(impl_->decodes->mutex);
        impl_->decodes->stop = true;
        impl_->decodes->jobs.clear();
    }
    impl_->decodes->wake.notify_all();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void WebClient::setTimeout(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 86400.0) {
        Log::warn("web client: time-out " + formatSeconds(seconds) + " s refused, keeping " +
                  formatSeconds(timeoutSeconds_) + " s");
        return;
    }
    timeoutSeconds_ = seconds;
}

void WebClient::setMaxBody(std::size_t bytes) {
    if (bytes == 0) {
        Log::warn("web client: a body cap of 0 bytes refused, keeping " + std::to_string(maxBody_));
        return;
    }
    maxBody_ = bytes;
}

void WebClient::setMaxPicturePixels(std::int64_t pixels) {
    if (pixels <= 0) {
        Log::warn("web client: a picture of " + std::to_string(pixels) + " pixels at most refused, keeping " +
                  std::to_string(maxPicturePixels_));
        return;
    }
    maxPicturePixels_ = pixels;
}

void WebClient::setMaxHeldPixels(std::int64_t pixels) {
    if (pixels <= 0) {
        Log::warn("web client: holding " + std::to_string(pixels) + " pixels at most refused, keeping " +
                  std::to_string(impl_->held->most()));
        return;
    }
    impl_->held->setMost(pixels);
}

std::int64_t WebClient::maxHeldPixels() const { return impl_->held->most(); }
std::int64_t WebClient::heldPixels() const { return impl_->held->held(); }

void WebClient::setMaxPictureSide(int pixels) {
    if (pixels <= 0) {
        Log::warn("web client: a picture side of " + std::to_string(pixels) + " refused, keeping " +
                  std::to_string(maxPictureSide_));
        return;
    }
    maxPictureSide_ = pixels;
}

std::shared_ptr<WebRequest> WebClient::postForm(const std::string& url,
                                                const std::vector<std::pair<std::string, std::string>>& fields) {
    return start(WebRequest::Kind::PostForm, url, formEncode(fields));
}

std::shared_ptr<WebRequest> WebClient::getPicture(const std::string& url) {
    return start(WebRequest::Kind::GetPicture, url, {});
}

std::shared_ptr<WebRequest> WebClient::start(WebRequest::Kind kind, const std::string& url, std::string body) {
    std::shared_ptr<WebRequest> request(new WebRequest(kind, url));
    if (const std::string problem = checkUrl(url); !problem.empty()) {
        request->fail(problem);
        return request;
    }
    if (!impl_->multi) {
        request->fail("web client unavailable");
        return request;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        request->fail("could not create a transfer");
        return request;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->request = request;
    t->cap = maxBody_;
    t->pumpBytes = &impl_->pumpBytes;
    t->timeoutSeconds = timeoutSeconds_;
    t->limits = PictureLimits{maxPictureSide_, maxPicturePixels_, impl_->held};
    const long ms = std::max(1L, static_cast<long>(std::llround(timeoutSeconds_ * 1000.0)));

    bool setUp = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    setUp = setUp && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    setUp = setUp && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Dropping a transfer whose name lookup still runs must not wait for the resolver thread
    // (which can hang for the resolver's whole time-out): it is left to finish on its own.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#else
#error "libcurl 7.87 or later is needed (CURLOPT_QUICK_EXIT)"
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    // Refuses up front when the server announces a length over the cap; onBody covers the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(
                                                           std::min<std::size_t>(maxBody_, static_cast<std::size_t>(LLONG_MAX))));
    if (kind == WebRequest::Kind::PostForm) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        setUp = setUp && curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (!setUp || curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->fail("could not set up the transfer");
        return request;
    }
    Journal::record(describeUrlRequest(kind, url));
    request->work_ = OutsideWork::begin();
    impl_->transfers.push_back(std::move(t));
    return request;
}

void WebClient::pump() {
    impl_->collectDecodes();
    if (!impl_->multi) return;
    // Requests cancelled by their owners since the last frame.
    for (std::size_t i = impl_->transfers.size(); i-- > 0;) {
        Transfer* t = impl_->transfers[i].get();
        if (t->request->done()) impl_->drop(t);
    }
    if (impl_->transfers.empty()) return;

    impl_->pumpBytes = 0;
    for (const std::unique_ptr<Transfer>& t : impl_->transfers) {
        if (t->paused) {
            t->paused = false;
            curl_easy_pause(t->easy, CURLPAUSE_CONT);  // may hand over the held data right here
        }
    }
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;  // msg is invalid once its handle is removed
        Transfer* t = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        impl_->finish(t, code);
        impl_->drop(t);
    }
}

std::size_t WebClient::active() const {
    const auto transferring = std::count_if(impl_->transfers.begin(), impl_->transfers.end(),
                                            [](const std::unique_ptr<Transfer>& t) { return !t->request->done(); });
    const auto decoding = std::count_if(impl_->decoding.begin(), impl_->decoding.end(),
                                        [](const auto& d) { return !d.second->done(); });
    return static_cast<std::size_t>(transferring + decoding);
}

void WebClient::cancelAll() {
    impl_->cancelDecodes();
    while (!impl_->transfers.empty()) {
        Transfer* t = impl_->transfers.back().get();
        t->request->cancel();
        impl_->drop(t);
    }
}

namespace {

void percentEncodeByte(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}

bool isAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void formEncodeInto(std::string& out, std::string_view s) {
    for (unsigned char c : s) {
        if (isAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            percentEncodeByte(out, c);
    }
}

}  // namespace

std::string WebClient::formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first) out += '&';
        first = false;
        formEncodeInto(out, name);
        out += '=';
        formEncodeInto(out, value);
    }
    return out;
}

std::string WebClient::encodePathSegment(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
            percentEncodeByte(out, c);
    }
    return out;
}

}  // namespace engine

// Every engine's client takes the request limits of the settings.
#include "engine/core/engine.h"
#include "engine/platform/settings.h"

namespace engine {
namespace {
// A cap of 0 or less would mean no cap at all: refused where the settings arrive.
ZV_ON_REGISTER(web_limits) {
    Settings::declare("web.timeout", "30", SettingRule::number(0, 86400));
    Settings::declare("web.maxBody", "8388608", SettingRule::integer(1, INT_MAX));
    Settings::declare("web.maxPictureSide", "4096", SettingRule::integer(1, 4096));
    Settings::declare("web.maxPicturePixels", "4194304", SettingRule::integer(1, INT_MAX));
    Settings::declare("web.maxHeldPixels", "33554432", SettingRule::integer(1, INT_MAX));
}
}  // namespace

// Each engine gets its web client, pumped first thing in the input phase.
ZV_ENGINE_MODULE(web) {
    auto client = std::make_unique<WebClient>();
    WebClient* w = client.get();
    e.provideWeb(std::move(client));
    e.addHook(Phase::Input, "web", [w] { w->pump(); });
}

ZV_ENGINE_MODULE(web_settings) {
    WebClient& w = e.web();
    if (Settings::has("web.timeout")) w.setTimeout(Settings::getFloat("web.timeout", 30));
    if (Settings::has("web.maxBody")) w.setMaxBody(static_cast<std::size_t>(Settings::getInt("web.maxBody", 8 << 20)));
    if (Settings::has("web.maxPictureSide")) w.setMaxPictureSide(Settings::getInt("web.maxPictureSide", 4096));
    if (Settings::has("web.maxPicturePixels")) w.setMaxPicturePixels(Settings::getInt("web.maxPicturePixels", 2048 * 2048));
    if (Settings::has("web.maxHeldPixels")) w.setMaxHeldPixels(Settings::getInt("web.maxHeldPixels", 32 << 20));
}
}  // namespace engine
