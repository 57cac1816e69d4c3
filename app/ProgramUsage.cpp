#include "ProgramUsage.h"

#include "trelvo/Version.h"

#include <cstdio>

namespace trelvo::app {

int answerHelpOrVersion(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot")
            ++i; // its file name, whatever it is (--screenshot=NAME is one argument)
        else if (args[i] == "-h" || args[i] == "--help")
            return std::fputs(kProgramUsage, stdout) < 0 ? 1 : 0;
        else if (args[i] == "--version")
            return std::printf("trelvo %s\n", TRELVO_VERSION) < 0 ? 1 : 0;
    }
    return -1;
}

} // namespace trelvo::app
