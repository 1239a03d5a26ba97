// The soak's data folder (see data_dir.h).
#include "tests/soak/data_dir.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace soak {

namespace fs = std::filesystem;

bool prepareDataDir(const std::string& dir, std::string& error) {
    std::error_code ec;
    const fs::path root(dir);
    const fs::path marker = root / kDataDirMarker;
    // The status is taken without following links, so a link to a folder counts as no folder and
    // is refused below.
    const fs::file_status st = fs::symlink_status(root, ec);
    if (fs::exists(st) && !fs::is_directory(st)) {
        error = dir + " is not a folder";
        return false;
    }
    if (fs::is_directory(st)) {
        bool ours = fs::is_regular_file(fs::symlink_status(marker, ec));
        // This call comes second because it resets ec: a missing marker, normal for an empty
        // folder, must not be reported as a read error.
        bool empty = fs::is_empty(root, ec);
        if (ec) {
            error = "cannot read the folder " + dir + ": " + ec.message();
            return false;
        }
        if (!ours && !empty) {
            error = dir + " holds files the soak did not make; it empties its data folder, so give it a new or "
                          "empty one";
            return false;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
            // The marker stays, so a folder whose emptying stops half-way is still recognised as
            // the soak's next time.
            if (entry.path().filename() == kDataDirMarker) continue;
            fs::remove_all(entry.path(), ec);
            if (ec) break;
        }
    } else {
        fs::create_directories(root, ec);
    }
    // A failed stream write does not set ec, hence the separate check that the marker exists.
    if (!ec) std::ofstream(marker) << "made by zevrando-soak: emptied before every run\n";
    if (ec || !fs::is_regular_file(marker)) {
        error = "cannot make the data folder " + dir + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    return true;
}

}  // namespace soak
