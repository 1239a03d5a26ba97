// Web client on libcurl's multi interface. Each request is one easy handle added to a single multi
// handle; pump() runs curl_multi_perform once (non-blocking) and collects finished transfers.
// Bodies are capped while they arrive; pictures are sized with stbi_info_from_memory before any
// pixel is decoded, so a hostile header cannot make us allocate a huge image.
// Depends on libcurl, stb_image (implementation comes from Debian's libstb) and the engine log.
#include "engine/web/web.h"

#include <curl/curl.h>
#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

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
    int maxPictureSide = 0;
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

// Fills `out` or returns the reason the bytes are not a usable picture.
std::string decodePicture(const std::string& bytes, int maxSide, Picture& out) {
    static const std::string undecodable = "picture could not be decoded";
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return undecodable;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels) || w <= 0 || h <= 0) return undecodable;
    if (w > maxSide || h > maxSide) {
        return "picture " + std::to_string(w) + "x" + std::to_string(h) + " exceeds " +
               std::to_string(maxSide) + "x" + std::to_string(maxSide);
    }
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return undecodable;
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {  // the full decode must agree with the header
        stbi_image_free(pixels);
        return undecodable;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(pixels);
    return {};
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

struct WebClient::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::size_t pumpBytes = 0;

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
            auto picture = std::make_shared<Picture>();
            error = decodePicture(t->body, t->maxPictureSide, *picture);
            if (error.empty()) r.picture_ = std::move(picture);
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
    t->maxPictureSide = maxPictureSide_;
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
    return static_cast<std::size_t>(std::count_if(impl_->transfers.begin(), impl_->transfers.end(),
                                                  [](const std::unique_ptr<Transfer>& t) { return !t->request->done(); }));
}

void WebClient::cancelAll() {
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
ZV_ENGINE_MODULE(web_settings) {
    WebClient& w = e.web();
    if (Settings::has("web.timeout")) w.setTimeout(Settings::getFloat("web.timeout", 30));
    if (Settings::has("web.maxBody")) w.setMaxBody(static_cast<std::size_t>(Settings::getInt("web.maxBody", 8 << 20)));
    if (Settings::has("web.maxPictureSide")) w.setMaxPictureSide(Settings::getInt("web.maxPictureSide", 4096));
}
}  // namespace engine
