// The README's example of a host's own test on the headless host
// (examples/host-test/ChartTest.cpp, built and run with this suite): the
// README must show it as it stands there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(HostTestExample, TheReadmeShowsIt)
{
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string source = read(TRELVO_TEST_DATA "/../../examples/host-test/ChartTest.cpp");
    const std::string marker = "// [host-test]\n";
    const auto from = source.find(marker) + marker.size();
    const std::string example = source.substr(from, source.find(marker, from) - from);
    ASSERT_GT(example.size(), 500u);
    const std::string readme = read(TRELVO_TEST_DATA "/../../README.md");
    EXPECT_NE(readme.find("```cpp\n" + example + "```\n"), std::string::npos)
        << "the README's host test example differs from examples/host-test/ChartTest.cpp";
}
