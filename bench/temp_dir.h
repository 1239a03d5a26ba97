// A fresh folder under the system's temporary folder, removed with everything in it at the end
// (path() is empty when it could not be made). Header only, for the benchmark programs.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench {

class TempDir {
public:
    explicit TempDir(const char* stem) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
