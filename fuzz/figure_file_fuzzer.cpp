// libFuzzer harness for the figure-file reader.
//
// Any input either reads, or fails with a FigureFileError that names a line
// and a field; nothing else may escape. What reads must survive the writer:
// writing it and reading that back gives the same figure, and writing again
// gives the same bytes.
#include "trelvo/io/FigureFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "figure_file_fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    trelvo::FigureFileData figure;
    try {
        figure = trelvo::parseFigureFile(text);
    } catch (const trelvo::FigureFileError& e) {
        const std::string message = e.what();
        if (e.line() < 1 || e.field() < 1 || message.rfind("line ", 0) != 0 || e.reason().empty())
            fault("error without a position", message);
        return 0;
    }

    const std::string written = trelvo::writeFigureFile(figure);
    trelvo::FigureFileData again;
    try {
        again = trelvo::parseFigureFile(written);
    } catch (const trelvo::FigureFileError& e) {
        fault("the reader refuses what the writer wrote", e.what());
    }
    if (!(again == figure))
        fault("a written figure reads back different", written);
    if (trelvo::writeFigureFile(again) != written)
        fault("writing twice gives different bytes", written);
    return 0;
}
