// Exporting and showing recorded runs (see replay.h).
#include "app/replay.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "game/play/ghost_run.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. The folder check comes first because on Linux a folder can
// open as a stream and fail only once it is read. A missing path is not a folder, so it falls
// through to the failed open. An empty file still gives true with empty `bytes`, leaving the
// verdict to the decoder in prepare().
bool readFile(const std::string& path, std::string& bytes, std::string& problem) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        problem = path + " is a folder, not a run file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

}  // namespace

// The stored bytes are checked with readGhost but written out as they are, not encoded again.
// Every check on the store returns before the target is touched.
int exportRun(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    const auto& x = options.exported;
    const std::string dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    Prefs prefs;
    if (!prefs.open(dir)) {
        err << "zevrando: the stored progress in " << dir << " cannot be read\n";
        return 1;
    }
    const std::string key = game::GhostRun::ghostKey(x.level, x.vehicleClass);
    const std::string* blob = prefs.getBlob(key);
    if (!blob) {
        err << "zevrando: no run of level " << x.level << " in vehicle class " << x.vehicleClass << " is stored in " << dir
            << "\n";
        return 1;
    }
    if (!game::GhostRun::readGhost(*blob, x.level, x.vehicleClass, key)) {
        err << "zevrando: the stored run of level " << x.level << " in vehicle class " << x.vehicleClass
            << " is damaged and was not written\n";
        return 1;
    }
    // Written beside the target and moved into place, so a failed write leaves no half file.
    const std::string tmp = x.file + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(blob->data(), static_cast<std::streamsize>(blob->size()));
        // Closing flushes what is still buffered, so a full disk shows in the stream state tested
        // below, before the rename.
        f.close();
        std::error_code ec;
        // The comma expression runs the rename and then yields `ec`. It is skipped when the write
        // failed, so an existing target is replaced only by a complete file.
        if (!f || (fs::rename(tmp, x.file, ec), ec)) {
            fs::remove(tmp, ec);
            err << "zevrando: cannot write " << x.file << "\n";
            return 2;
        }
    }
    out << "zevrando: the run of level " << x.level << " in vehicle class " << x.vehicleClass << " written to " << x.file
        << " (" << blob->size() << " bytes)" << std::endl;
    return 0;
}

// The replay file is a static of GhostRun, so it is cleared here or a later run in the same
// process would still see it. An empty `folder_` means prepare() made no folder, and nothing is
// removed.
ReplaySetUp::~ReplaySetUp() {
    game::GhostRun::replayFile.clear();
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// The run is decoded and its ranges checked before anything is created, so a refused file leaves
// `options` and the disk as they were.
bool ReplaySetUp::prepare(RunnerOptions& options, std::ostream& err) {
    std::string bytes, problem;
    if (!readFile(options.replay, bytes, problem)) {
        err << "zevrando: " << problem << "\n";
        return false;
    }
    std::string why;
    std::optional<game::GhostRecording> run = game::GhostRecording::decode(bytes, why);
    if (!run) {
        err << "zevrando: " << options.replay << " is not a run this game can show (" << why << ")\n";
        return false;
    }
    if (run->vehicleClass < 1 || run->vehicleClass > 3 || run->level < 1) {
        err << "zevrando: " << options.replay << " is a run of level " << run->level << " in vehicle class "
            << run->vehicleClass << ", which this game does not have\n";
        return false;
    }
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "zevrando-replay-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so afterwards `pattern` holds the real
    // folder name. Only then is it kept for the destructor to delete.
    if (!mkdtemp(pattern.data())) {
        err << "zevrando: cannot make a folder for the replay under " << fs::temp_directory_path(ec).string() << "\n";
        return false;
    }
    folder_ = pattern;
    {
        Prefs p;
        p.open(folder_);
        p.setInt("Level", run->level);
        p.setInt("CarMode", run->vehicleClass);
        // A vehicle number below 1 is raised to 1, so a run holding 0 starts with vehicle 1.
        p.setInt("Vehicle", std::max(1, run->vehicle));
    }
    options.dataDir = folder_;
    game::GhostRun::replayFile = options.replay;
    return true;
}

// Works on a copy because prepare() rewrites the data folder. `setUp` is declared before `runner`,
// so the runner is destroyed first and its engine shuts down before the folder is deleted.
int runReplayHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    RunnerOptions o = options;
    ReplaySetUp setUp;
    if (!setUp.prepare(o, err)) return 2;
    ScenarioRunner runner(o, out, err);
    std::string error;
    if (!runner.setUp(error)) {
        err << "zevrando: " << error << '\n';
        return 2;
    }
    runner.start(false);
    // A replay no longer than the longest run a level allows, with its continues.
    const long limit = static_cast<long>(3600 * o.fps);
    // At 60 fps the limit is 216000 frames, one hour of game time. Stepping one frame at a time
    // lets a quit request end the loop at once.
    for (long f = 0; f < limit && !Application::quitRequested(); ++f) runner.runFrames(1);
    game::GhostRun* g = game::GhostRun::instance.get();
    if (!g || !g->replayEnded) {
        err << "zevrando: the replay of " << options.replay << " did not play to its end\n";
        return 1;
    }
    char line[200];
    std::snprintf(line, sizeof line, "zevrando: replay ended after %.3f s at (%.3f, %.3f, %.3f)", g->replayTime,
                  g->replayEndPosition.x, g->replayEndPosition.y, g->replayEndPosition.z);
    out << line << std::endl;
    return 0;
}

}  // namespace engine
