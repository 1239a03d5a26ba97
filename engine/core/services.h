// What the frame needs of the persistent store and of the web client. Their own modules
// (engine/prefs, engine/web) make them and hand them to each new engine, so core links neither
// SQLite nor libcurl: it only commits, pumps and cancels through these.
#pragma once

namespace engine {

class StoreService {
public:
    virtual ~StoreService() = default;
    virtual void commit() = 0;
};

class WebService {
public:
    virtual ~WebService() = default;
    virtual void pump() = 0;        // once a frame, never blocking
    virtual void cancelAll() = 0;   // at shutdown
};

}  // namespace engine
