// The type library's IDL text compiled by widl, as the Windows build compiles it.
#include "trelvo/automation/TypeLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Checks that the IDL text written from the library's own type description is accepted by widl and
// comes out unchanged in meaning. The fixture writes that text into a scratch folder before a
// test, and its compile step runs widl there as a child process, which inherits this process's
// environment through the variable declared here. One test then searches the binary type library
// for member names; the other parses the generated C header and compares its slot order and
// identifiers with the same description the IDL came from.
extern char** environ;

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a missing output
// shows up in the callers' own checks.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// "0x00aad609, 0xcdac, 0x45c8, 0xab,0x31, 0x3a,..." as widl writes a DEFINE_GUID.
std::string guidArguments(const Guid& g)
{
    char buf[128];
    // The header is searched for this exact text, so the uneven spacing matters: a space follows
    // the second of the eight last bytes, but not the others.
    std::snprintf(buf, sizeof buf, "0x%08x, 0x%04x, 0x%04x, 0x%02x,0x%02x, 0x%02x,0x%02x,0x%02x,0x%02x,0x%02x,0x%02x",
                  static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2), static_cast<unsigned>(g.data3),
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

class Widl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("trelvo-idl-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before widl reads it.
        std::ofstream(dir / "Trelvo.idl", std::ios::binary) << writeIdl(trelvoTypeLibrary());
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs widl on Trelvo.idl with the given output option and file; its messages land in `messages`.
    int compile(const char* what, const char* output)
    {
        const std::string log = (dir / "widl.log").string();
        std::vector<std::string> args = {TRELVO_WIDL, "-I", TRELVO_WINDOWS_IDL_DIR, "-L", TRELVO_STDOLE2_DIR,
                                         what,        "-o", (dir / output).string(), (dir / "Trelvo.idl").string()};
        // These pointers lead into the strings of args, which must stay alive and unchanged until
        // the spawn.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Order matters: stdout is opened on the log first, then stderr is made a copy of it, so
        // both streams end up in one file.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        // The program is taken as a path, without a PATH search, and failure comes back as the
        // return value.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            messages = "cannot start " + args[0];
            return -1;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        messages = readFile(log);
        // A child ended by a signal has no exit code; -1 keeps it from passing as success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string messages;
};

} // namespace

TEST_F(Widl, CompilesTheIdlToATypeLibraryThatNamesEveryMember)
{
    ASSERT_EQ(compile("-t", "Trelvo.tlb"), 0) << messages << "\n" << readFile(dir / "Trelvo.idl");
    const std::string tlb = readFile(dir / "Trelvo.tlb");
    ASSERT_GE(tlb.size(), 4u);
    EXPECT_EQ(tlb.substr(0, 4), "MSFT") << "not a type library";
    for (const InterfaceDesc* iface : {&trelvoctlInterface(), &trelvoctlEvents()})
        for (const MemberDesc& m : iface->members)
            EXPECT_NE(tlb.find(m.name), std::string::npos) << m.name << " is not in the type library";
}

TEST_F(Widl, TheHeaderHasEverySlotInOrderAndTheLibrarysIdentifiers)
{
    // widl writes the type library beside the header when asked for both, whatever -o says: one run each.
    ASSERT_EQ(compile("-h", "Trelvo.h"), 0) << messages;
    const std::string header = readFile(dir / "Trelvo.h");

    // The C form of the dual interface: IDispatch's seven slots, then the interface's own.
    const std::size_t vtbl = header.find("typedef struct _TrelvoctlVtbl {");
    ASSERT_NE(vtbl, std::string::npos) << header;
    // Cutting at the end of this table keeps the slots of other interfaces in the header out of
    // the match.
    const std::size_t end = header.find("END_INTERFACE", vtbl);
    ASSERT_NE(end, std::string::npos);
    const std::string body = header.substr(vtbl, end - vtbl);
    std::vector<std::string> slots;
    // Captures the name in a function pointer declaration: "STDMETHODCALLTYPE *AddRef)" yields
    // "AddRef".
    const std::regex slot(R"(STDMETHODCALLTYPE \*(\w+)\))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), slot); it != std::sregex_iterator(); ++it)
        slots.push_back((*it)[1]);

    std::vector<std::string> expected = {"QueryInterface", "AddRef",        "Release", "GetTypeInfoCount",
                                         "GetTypeInfo",    "GetIDsOfNames", "Invoke"};
    // A property that can be read and written is two members here and so takes two slots, in the
    // order of the description.
    for (const MemberDesc& m : trelvoctlInterface().members)
        expected.push_back(m.kind == MemberKind::PropertyGet   ? "get_" + m.name
                           : m.kind == MemberKind::PropertyPut ? "put_" + m.name
                                                               : m.name);
    EXPECT_EQ(slots, expected);

    // The identifiers as the Windows build's code will name them.
    const std::pair<const char*, const Guid*> ids[] = {{"LIBID_Trelvo", &kTrelvoLibraryId},
                                                       {"IID__Trelvoctl", &kTrelvoctlInterfaceId},
                                                       {"DIID___Trelvoctl", &kTrelvoctlEventsId},
                                                       {"CLSID_Trelvoctl", &kTrelvoctlClassId}};
    for (const auto& [name, id] : ids)
        EXPECT_NE(header.find("DEFINE_GUID(" + std::string(name) + ", " + guidArguments(*id) + ");"),
                  std::string::npos)
            << name << " " << id->toString();
}
