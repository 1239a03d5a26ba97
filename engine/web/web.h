// Web requests: form POSTs read back as text and picture GETs decoded to RGBA.
// Transfers run on libcurl's multi interface and advance only inside WebClient::pump(), which the
// frame loop calls once a frame and which never waits, so a slow server never stalls a frame.
// Pictures are decoded on the client's worker thread (engine/web/picture.h); the request ends at
// the pump after its decode.
// Depends on libcurl, engine/web/picture.h and engine/platform/log.h (log and journal lines).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/services.h"
#include "engine/routine/routine.h"
#include "engine/time/outside_work.h"
#include "engine/web/picture.h"

namespace engine {

// One request, shared between the client that drives it and the caller that waits on it.
// Everything here is read and written on the main thread only.
class WebRequest {
public:
    enum class Kind { PostForm, GetPicture };

    Kind kind() const { return kind_; }
    const std::string& url() const { return url_; }
    bool done() const { return done_; }                  // finished, successfully or not
    bool ok() const { return done_ && error_.empty(); }  // 2xx, body within cap, picture decoded
    long status() const { return status_; }              // HTTP status, 0 when no response
    const std::string& text() const { return text_; }    // response body (kept for pictures too)
    const std::string& error() const { return error_; }  // empty when ok
    std::shared_ptr<const Picture> picture() const { return picture_; }  // GetPicture and ok only

    // Ends the request at once as failed ("cancelled"); the client drops the transfer on its next
    // pump. Does nothing once the request is done.
    void cancel();

private:
    friend class WebClient;
    WebRequest(Kind kind, std::string url) : kind_(kind), url_(std::move(url)) {}
    void fail(std::string error);
    void markDone() {
        done_ = true;
        work_.end();
    }

    Kind kind_;
    std::string url_;
    bool done_ = false;
    long status_ = 0;
    std::string text_;
    std::string error_;
    std::shared_ptr<const Picture> picture_;
    OutsideWork::Ticket work_;  // open from the moment the transfer is set up until done
};

class WebClient : public WebService {
public:
    WebClient();
    ~WebClient() override;  // transfers still in flight end as "cancelled"
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Settings apply to requests made after the call. Values that make no sense are refused with
    // a warning and the old value stays.
    void setTimeout(double seconds);     // whole transfer, connection included; default 30
    void setMaxBody(std::size_t bytes);  // default 8 MiB
    void setMaxPictureSide(int pixels);  // default 4096
    void setMaxPicturePixels(std::int64_t pixels);  // one picture; default 2048 x 2048
    // All pictures of this client alive at once (decoded and not yet dropped); default 32 Mi.
    void setMaxHeldPixels(std::int64_t pixels);
    double timeout() const { return timeoutSeconds_; }
    std::size_t maxBody() const { return maxBody_; }
    int maxPictureSide() const { return maxPictureSide_; }
    std::int64_t maxPicturePixels() const { return maxPicturePixels_; }
    std::int64_t maxHeldPixels() const;
    std::int64_t heldPixels() const;

    // Only http and https URLs are accepted; anything else gives a request that is already done
    // and failed. Nothing goes out until pump() is called.
    std::shared_ptr<WebRequest> postForm(const std::string& url,
                                         const std::vector<std::pair<std::string, std::string>>& fields);
    std::shared_ptr<WebRequest> getPicture(const std::string& url);

    void pump() override;         // non-blocking; call once a frame
    std::size_t active() const;   // requests started and not yet done
    void cancelAll() override;

    // application/x-www-form-urlencoded, as browsers send forms (space as '+', UTF-8 bytes as %XX).
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
    // Percent-encoding for one URL path segment; only RFC 3986 unreserved characters stay.
    static std::string encodePathSegment(std::string_view s);

private:
    struct Impl;
    std::shared_ptr<WebRequest> start(WebRequest::Kind kind, const std::string& url, std::string body);

    std::unique_ptr<Impl> impl_;
    double timeoutSeconds_ = 30.0;
    std::size_t maxBody_ = 8u * 1024u * 1024u;
    int maxPictureSide_ = 4096;
    std::int64_t maxPicturePixels_ = 2048LL * 2048LL;
};

// In a routine: `co_await engine::waitFor(request);` resumes once the request is done.
inline WaitUntil waitFor(std::shared_ptr<WebRequest> request) {
    return WaitUntil{[r = std::move(request)] { return !r || r->done(); }};
}

}  // namespace engine
