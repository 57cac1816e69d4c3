// Loads a Trelvo library by its path, as a host that found it would, and
// registers it: register-server <library> <registry folder>. Exits with the
// entry point's result (0 for done), or 100 when the library does not load.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: register-server <library> <registry folder>\n");
        return 100;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "register-server: %s\n", dlerror());
        return 100;
    }
    using ServerFn = std::int32_t (*)(const char*);
    auto registerServer = reinterpret_cast<ServerFn>(dlsym(library, "DllRegisterServer"));
    if (!registerServer) {
        std::fprintf(stderr, "register-server: no DllRegisterServer\n");
        return 100;
    }
    return registerServer(argv[2]) == 0 ? 0 : 1;
}
