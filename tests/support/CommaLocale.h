#pragma once
// de_DE.UTF-8, a locale that writes and reads numbers with a decimal comma.
// A system without it has it made by localedef, into a folder of the test's
// own that LOCPATH names for this process and the programs it starts.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace trelvo::test {

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    /// The locale, made where needed; available() says whether it could be.
    static const CommaLocale& get()
    {
        static const CommaLocale locale;
        return locale;
    }
    bool available() const { return m_why.empty(); }
    /// Why there is none: no localedef, or no German locale source.
    const std::string& why() const { return m_why; }

    ~CommaLocale()
    {
        if (!m_folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }

private:
    CommaLocale()
    {
        if (works())
            return;
        std::string folder = (std::filesystem::temp_directory_path() / "trelvo-locale-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            m_why = "no folder for a locale of the test's own";
            return;
        }
        m_folder = folder;
        const std::string make = "localedef -i de_DE -f UTF-8 '" + folder + "/" + kName + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            m_why = std::string("no ") + kName + " here, and localedef cannot make one (Debian's locales package)";
            return;
        }
        ::setenv("LOCPATH", folder.c_str(), 1);
        if (!works())
            m_why = std::string("the ") + kName + " that localedef made does not load";
    }
    static bool works()
    {
        const std::string old = std::setlocale(LC_NUMERIC, nullptr);
        const bool loads = std::setlocale(LC_NUMERIC, kName) != nullptr;
        std::setlocale(LC_NUMERIC, old.c_str());
        return loads;
    }

    std::string m_folder;
    std::string m_why;
};

} // namespace trelvo::test
