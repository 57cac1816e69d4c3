/*
 * Follows the control's library from registration to a working object, using real files below a
 * temporary directory. Registering writes a text record, a host reads it, opens the library it
 * names, fetches the class factory and creates objects, and unregistering removes the record
 * again. The other tests cover the record's text format and escaping, the result codes of the
 * entry points, the version block and the toolbox bitmap. Some tests call the entry points
 * directly and others look them up by name; the first test shows that both ways reach the same
 * functions.
 */
#include "trelvo/automation/ClassFactory.h"
#include "trelvo/automation/EntryPoints.h"
#include "trelvo/automation/Registration.h"
#include "trelvo/automation/ToolboxBitmap.h"
#include "trelvo/automation/VersionInfo.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/Version.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

using CanUnloadFn = std::int32_t (*)();
using GetClassObjectFn = std::int32_t (*)(const char*, void**);
using ServerFn = std::int32_t (*)(const char*);

/// The built library, opened as a loader that found it in a registration record would.
class Library {
public:
    // RTLD_NOW resolves the library's functions while opening, so an unresolved one fails here and
    // not at a later call. RTLD_LOCAL keeps its names out of the global scope, so they have to be
    // fetched through symbol().
    explicit Library(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        // dlclose gives back one reference. A second Library on the same file can therefore go
        // away while the first one stays usable.
        if (m_handle)
            dlclose(m_handle);
    }
    bool loaded() const { return m_handle != nullptr; }
    template <typename F>
    F symbol(const char* name) const
    {
        // Call this only after loaded() has been checked. A name that the library does not export
        // comes back as null.
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

// Gives each test a root of its own: the process id separates test programs running side by side,
// and the counter separates tests within one process. Only the path is made up here. The directory
// comes into being when a test or a registration creates it, and the destructor removes it with
// all its contents.
class Registry : public ::testing::Test {
protected:
    Registry()
    {
        static int n = 0;
        root = fs::temp_directory_path() / ("trelvo-registry-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    }
    ~Registry() override { fs::remove_all(root); }

    fs::path root;
};

} // namespace

TEST(EntryPoints, TheBuiltLibraryExportsTheFourUnderTheirPlainNames)
{
    Library lib(TRELVO_LIBRARY_FILE);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const std::map<std::string, void*> linked = {
        {"DllCanUnloadNow", reinterpret_cast<void*>(&DllCanUnloadNow)},
        {"DllGetClassObject", reinterpret_cast<void*>(&DllGetClassObject)},
        {"DllRegisterServer", reinterpret_cast<void*>(&DllRegisterServer)},
        {"DllUnregisterServer", reinterpret_cast<void*>(&DllUnregisterServer)},
    };
    for (const auto& [name, address] : linked) {
        void* found = lib.symbol<void*>(name.c_str());
        EXPECT_NE(found, nullptr) << name;
        // Equal addresses mean that dlopen returned the copy this program is linked with and not a
        // second one, so both ways of calling also share the same static state.
        EXPECT_EQ(found, address) << name << " is not the library's own function";
    }
}

TEST_F(Registry, RoundTripFromRegisteringToUnregistering)
{
    Library lib(TRELVO_LIBRARY_FILE);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    auto registerServer = lib.symbol<ServerFn>("DllRegisterServer");
    ASSERT_EQ(registerServer(root.c_str()), entry_code::kOk);

    const std::optional<RegistrationRecord> record = readRegistration(root.string(), kTrelvoctlClassId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->classId, kTrelvoctlClassId);
    EXPECT_EQ(record->className, "Trelvoctl");
    EXPECT_EQ(record->progId, "Trelvo.Trelvoctl.1");
    EXPECT_EQ(record->versionIndependentProgId, "Trelvo.Trelvoctl");
    EXPECT_TRUE(record->control);
    EXPECT_EQ(record->toolboxBitmapId, 30000);
    EXPECT_EQ(record->version, "1.0");
    EXPECT_EQ(record->typeLibraryId, trelvoTypeLibrary().id);
    EXPECT_EQ(record->typeLibraryVersion, "1.0");
    EXPECT_EQ(record->typeLibraryLocale, 0x409u);
    EXPECT_EQ(record->threadingModel, "Apartment");
    ASSERT_TRUE(fs::path(record->libraryPath).is_absolute()) << record->libraryPath;
    // Compares the files themselves, so a different spelling of the same path still passes.
    EXPECT_TRUE(fs::equivalent(record->libraryPath, TRELVO_LIBRARY_FILE)) << record->libraryPath;

    // A host that knows only the record: open the library it names and ask for the class.
    Library served(record->libraryPath);
    ASSERT_TRUE(served.loaded()) << dlerror();
    auto canUnload = served.symbol<CanUnloadFn>("DllCanUnloadNow");
    auto getClassObject = served.symbol<GetClassObjectFn>("DllGetClassObject");
    void* raw = nullptr;
    ASSERT_EQ(getClassObject(record->classId.toString().c_str(), &raw), entry_code::kOk);
    ASSERT_NE(raw, nullptr);
    // The entry point hands the factory out as a bare void pointer, so this cast is right only as
    // long as it really points to a ClassFactory.
    auto& factory = *static_cast<ClassFactory*>(raw);
    EXPECT_EQ(factory.classId(), record->classId);

    // kOk means that the library may be unloaded, which holds as long as no object lives.
    EXPECT_EQ(canUnload(), entry_code::kOk);
    {
        // The host is declared before the objects, so at the end of this block they are destroyed
        // first and never outlive it.
        HeadlessHost host;
        std::unique_ptr<TrelvoctlObject> first = factory.createInstance(host);
        EXPECT_EQ(canUnload(), entry_code::kFalse);
        std::unique_ptr<TrelvoctlObject> second = factory.createInstance(host);
        EXPECT_EQ(factory.objectCount(), 2);
        first.reset();
        EXPECT_EQ(canUnload(), entry_code::kFalse) << "one object still lives";
        second->control().InitProperties();
        // The value is passed by member name through the dispatch interface and then read back
        // directly from the control, which shows that both act on the same object.
        std::vector<VariantRef> args{VariantRef(Variant(2.5))};
        ASSERT_TRUE(second->dispatch().Invoke("Xmin", MemberKind::PropertyPut, args).ok());
        EXPECT_EQ(second->control().Xmin(), 2.5);
    }
    EXPECT_EQ(canUnload(), entry_code::kOk);

    auto unregisterServer = lib.symbol<ServerFn>("DllUnregisterServer");
    ASSERT_EQ(unregisterServer(root.c_str()), entry_code::kOk);
    EXPECT_FALSE(readRegistration(root.string(), kTrelvoctlClassId));
    EXPECT_TRUE(fs::is_empty(root)) << "unregistering leaves nothing of what registering wrote";
    EXPECT_EQ(unregisterServer(root.c_str()), entry_code::kOk) << "nothing left to remove is no failure";
}

TEST_F(Registry, EntryPointsReportBadArgumentsAndFailures)
{
    // The pointer starts out non-null, so the null found after the failed call must have been
    // written by that call.
    void* factory = &factory;
    // This identifier is well formed but belongs to the interface and not to the class, so the
    // factory must refuse it.
    EXPECT_EQ(DllGetClassObject(kTrelvoctlInterfaceId.toString().c_str(), &factory), entry_code::kClassNotAvailable);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(DllGetClassObject("not an identifier", &factory), entry_code::kClassNotAvailable);
    EXPECT_EQ(DllGetClassObject(nullptr, &factory), entry_code::kPointer);
    EXPECT_EQ(DllGetClassObject(kTrelvoctlClassId.toString().c_str(), nullptr), entry_code::kPointer);

    // Takes the 36 characters between the braces. With the lower-casing below, this shows that an
    // identifier is accepted without braces and in either case.
    std::string lower = kTrelvoctlClassId.toString().substr(1, 36);
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(DllGetClassObject(lower.c_str(), &factory), entry_code::kOk);
    EXPECT_EQ(factory, &ClassFactory::instance());

    EXPECT_EQ(DllRegisterServer(nullptr), entry_code::kPointer);
    EXPECT_EQ(DllUnregisterServer(nullptr), entry_code::kPointer);
    EXPECT_EQ(DllRegisterServer(""), entry_code::kRegistrationFailed);

    // A registry location that cannot be a directory.
    fs::create_directories(root);
    // An ordinary file stands where the directory should be, so neither the file itself nor a path
    // below it can hold a record.
    const fs::path file = root / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(DllRegisterServer(file.c_str()), entry_code::kRegistrationFailed);
    EXPECT_EQ(DllRegisterServer((file / "sub").c_str()), entry_code::kRegistrationFailed);
}

TEST_F(Registry, RegisteringAgainReplacesTheRecordWholeAndLeavesNoTemporaryFiles)
{
    ASSERT_EQ(DllRegisterServer(root.c_str()), entry_code::kOk);
    const std::string file = registrationFile(root.string(), kTrelvoctlClassId);
    // The extra line would survive if registering merged into or appended to the old record.
    std::ofstream(file, std::ios::app) << "Stale=1\n";
    ASSERT_EQ(DllRegisterServer(root.c_str()), entry_code::kOk);
    std::ifstream in(file);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, trelvoctlRegistration().toText());
    // The record itself is the single entry allowed in the root, so a leftover working file would
    // raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST(RegistrationRecord, ReadsBackWhatItWritesAndNamesWhatIsMalformed)
{
    RegistrationRecord r = trelvoctlRegistration();
    // The path holds spaces and another equals sign, and reading must not cut the value short at
    // either.
    r.libraryPath = "/opt/with spaces/and=equals/libtrelvo.so";
    EXPECT_EQ(RegistrationRecord::fromText(r.toText()), r);

    const std::string good = r.toText();
    // Changes the first match only. The searched text must occur in the record, since replace
    // throws when given the position of a failed find.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string text;
        std::string names;
    };
    // Each text breaks one rule, and the second member is what the message must mention. A
    // misspelled key or section name is reported as the expected field being absent, so
    // [TypeLibrary] leads to TypeLib.Id.
    const std::vector<Case> cases = {
        {replaced("ProgId=", "Prog="), "Class.ProgId"},
        {replaced("ClassId={", "ClassId={Z"), "Class.ClassId"},
        {replaced("ToolboxBitmap=30000", "ToolboxBitmap=30k"), "Class.ToolboxBitmap"},
        {replaced("[TypeLib]", "[TypeLibrary]"), "TypeLib.Id"},
        {replaced("[Class]", "[Class"), "section"},
        {good + "no equals sign\n", "'='"},
    };
    for (const Case& k : cases) {
        try {
            RegistrationRecord::fromText(k.text, "the record");
            ADD_FAILURE() << "accepted: " << k.names;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(k.names), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("the record"), std::string::npos) << e.what();
        }
    }
}

TEST(RegistrationRecord, NoFieldCanEndItsLineOrStartAnother)
{
    // Written out raw, this value would end its own line, add a second Library key and open
    // another section.
    const std::string injected = "/tmp/a\nLibrary=/elsewhere/libevil.so\n[TypeLib]\nId={00000000-0000-0000-0000-000000000000}";
    RegistrationRecord r = trelvoctlRegistration();
    r.libraryPath = injected;
    r.className = "Trelvoctl\r\nControl=0";
    // The outer blanks must survive reading, and the backslash with x41 must come back as those
    // four characters, not as the letter A.
    r.progId = " Trelvo\t\\x41 ";
    // The length 8 is given because the text contains a zero character. Without it the string
    // would end after the first three letters.
    r.typeLibraryHelpString = std::string("nul\0and\x7F", 8);
    const std::string text = r.toText();

    int libraryLines = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find_first_of("\r\t"), std::string::npos) << line;
        // rfind with position 0 tests for a prefix only, so the same word inside an escaped value
        // is not counted.
        libraryLines += line.rfind("Library=", 0) == 0;
    }
    EXPECT_EQ(libraryLines, 1) << text;
    EXPECT_EQ(RegistrationRecord::fromText(text), r) << text;

    // In turn: an unknown escape, a backslash with nothing after it, one hex digit where two are
    // needed, and two characters that are not hex digits.
    for (const char* bad : {"Library=\\q", "Library=trailing\\", "Library=\\x4", "Library=\\xZZ"}) {
        std::string broken = text;
        const std::size_t at = broken.find("Library=");
        // Replaces the line up to its newline but not the newline itself, so each bad escape
        // stands at the very end of its line.
        broken.replace(at, broken.find('\n', at) - at, bad);
        EXPECT_THROW(RegistrationRecord::fromText(broken), Error) << bad;
    }
}

TEST_F(Registry, ALibraryInAFolderWithANewlineInItsNameRegistersItsOwnPath)
{
    // The slashes in the name make this three nested directories, the first of which has the
    // newline in its name.
    const fs::path folder = root / "lib\nLibrary=/elsewhere/libevil.so";
    fs::create_directories(folder);
    const fs::path copy = folder / "libtrelvo.so";
    fs::copy_file(TRELVO_LIBRARY_FILE, copy);
    const fs::path registry = root / "registry";
    // Another process: this one already has the library, under the same name.
    const std::string command = std::string("'") + TRELVO_REGISTER_SERVER + "' '" + copy.string() + "' '"
                                + registry.string() + "'";
    // The single quotes carry the newline through the shell unchanged. This works as long as none
    // of the paths contains a single quote.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::optional<RegistrationRecord> record = readRegistration(registry.string(), kTrelvoctlClassId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->libraryPath, copy.lexically_normal().string());
}

TEST(VersionInfo, TheVersionBlockCarriesTheProjectVersion)
{
    const VersionInfo& info = versionInfo();
    // The file version has one more part than the project version: 1.2.3 would have to appear as
    // 1.2.3.0.
    EXPECT_EQ(VersionInfo::toString(info.fileVersion), TRELVO_PROJECT_VERSION ".0");
    EXPECT_EQ(info.productVersion, info.fileVersion);
    EXPECT_EQ(std::string(TRELVO_VERSION), TRELVO_PROJECT_VERSION);
    ASSERT_TRUE(info.find("FileVersion"));
    // The minor number is padded to two digits, so 1 and 5 give 1.05, while 1 and 12 give 1.12.
    const std::string expected = std::to_string(TRELVO_VERSION_MAJOR) + "." + (TRELVO_VERSION_MINOR < 10 ? "0" : "")
                                 + std::to_string(TRELVO_VERSION_MINOR);
    EXPECT_EQ(*info.find("FileVersion"), expected);
    EXPECT_EQ(*info.find("ProductVersion"), expected);
    EXPECT_EQ(*info.find("OriginalFilename"), "Trelvo.ocx");
    EXPECT_TRUE(info.selfRegistering());
}

TEST(ToolboxBitmap, IsA24BitBoxOnLightGrey)
{
    const Picture p = toolboxBitmap();
    ASSERT_EQ(p.width, 16);
    ASSERT_EQ(p.height, 15);
    EXPECT_TRUE(p.palette.empty());

    std::map<std::uint32_t, int> colours;
    for (std::uint32_t px : p.pixels)
        ++colours[px];
    EXPECT_EQ(p.pixel(0, 0), 0xFFC0C0C0u);
    EXPECT_EQ(p.pixel(15, 14), 0xFFC0C0C0u);
    EXPECT_GT(colours[0xFFC0C0C0u], 100) << "mostly background";
    EXPECT_GE(colours.size(), 4u) << "grey and at least three edge colours";

    // The twelve edges of a box: every row and column between its top and bottom has drawn pixels.
    int top = p.height, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.pixel(x, y) != 0xFFC0C0C0u) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Measures only the distance between the first and last drawn row. A bitmap with nothing drawn
    // gives -1 - 15 = -16 and fails, and passing takes a span of at least ten rows.
    EXPECT_GT(bottom - top, 8);

    const std::vector<std::uint8_t> bmp = toolboxBitmapFile();
    // A BMP file starts with a 14-byte file header and a 40-byte info header, so anything longer
    // than 54 bytes also has pixel data.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Header numbers are stored low byte first, and the shift binds before the or: bytes 16 and 0
    // give 16 | 0 << 8 = 16.
    EXPECT_EQ(bmp[18] | bmp[19] << 8, 16) << "width";
    EXPECT_EQ(bmp[22] | bmp[23] << 8, 15) << "height";
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 24) << "bits per pixel";
    // BMP rows usually run from the bottom up, so equality also proves that writer and reader
    // agree on the row order.
    EXPECT_EQ(decodeBmp(bmp), p);
}
