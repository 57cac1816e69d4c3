// Writes what a platform compiles from the control's member table:
//   trelvo-members EMITTER OUTPUT...    one file for each of the emitter's outputs
//   trelvo-members --list               the emitters and their outputs
// A file whose text is already what the emitter writes is left alone, so
// what is built from it is not built again. See README.md.
#include "Emitter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace trelvo::members;

namespace {

bool sameText(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == text;
}

bool write(const std::string& path, const std::string& text)
{
    if (sameText(path, text))
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "trelvo-members: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: trelvo-members EMITTER OUTPUT...\n       trelvo-members --list\n");
    return 2;
}

void list()
{
    for (const Emitter* e : emitters()) {
        std::printf("%s\n", e->name);
        for (const char* output : e->outputs)
            std::printf("    %s\n", output);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list") {
        list();
        return 0;
    }
    if (argc < 3)
        return usage();
    const std::string name = argv[1];
    for (const Emitter* e : emitters()) {
        if (name != e->name)
            continue;
        const std::size_t given = static_cast<std::size_t>(argc - 2);
        if (given != e->outputs.size()) {
            std::fprintf(stderr, "trelvo-members: %s writes %zu files, not %zu\n", e->name, e->outputs.size(), given);
            return 2;
        }
        const std::vector<std::string> texts = e->emit();
        bool ok = true;
        for (std::size_t i = 0; i < texts.size() && ok; ++i)
            ok = write(argv[2 + i], texts[i]);
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "trelvo-members: no emitter named %s (see --list)\n", name.c_str());
    return 2;
}
