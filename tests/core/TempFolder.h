/*
 * Ties a directory to an object's lifetime: tests build file paths with operator/, and the
 * destructor deletes the tree.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace trelvo::testing {

/// A fresh folder in the system's temporary folder, removed with all it holds.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X's in place, so the buffer must be writable and holds the real
        // name afterwards.
        std::string dir = (std::filesystem::temp_directory_path() / "trelvo-test-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr)
            std::abort();
        m_path = dir;
    }
    ~TempFolder()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace trelvo::testing
