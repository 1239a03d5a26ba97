// A fresh folder under the system's temporary folder, named after `stem` and unique to this run,
// removed with everything in it at the end. path() is empty when the folder could not be made.
// Header only: the test programs and the benchmarks share it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zvtest {

class TempDir {
public:
    explicit TempDir(std::string_view stem) {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / (std::string(stem) + "_XXXXXX")).string();
        if (!ec && mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder ("templates/Temp.json").
    std::filesystem::path operator/(std::string_view part) const { return std::filesystem::path(path_) / part; }

private:
    std::string path_;
};

}  // namespace zvtest
