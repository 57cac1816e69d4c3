// The README's example of embedding the widget, compiled and run so that it
// stays true; the last test checks that the README shows it as it stands here.
// [widget-example-include]
#include <trelvo-qt/TrelvoWidget.h>

// [widget-example-include]
#include <QDebug>
#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

trelvo::TrelvoWidget* embedChart(QWidget* parent)
{
    // clang-format off
// [widget-example]
auto* chart = new trelvo::TrelvoWidget(parent);
chart->newInstance();                       // defaults of a new control
chart->setShow3DaxesNames(trelvo::kTrue);
chart->AddLine3D(0, 0, 0, 5, 5, 5, 2, 0x0000FF);   // colour 0x00BBGGRR: red
chart->AddPoint3D(5, 0, 0, 4, 0x00AA00);
QObject::connect(chart, &trelvo::TrelvoWidget::PointSelected,
                 [](double& x, double& y, double& z, qint16&, qint32&) {
                     qDebug() << "point under the pointer" << x << y << z;
                 });
// [widget-example]
    // clang-format on
    return chart;
}

std::string between(const std::string& text, const std::string& marker)
{
    const auto from = text.find(marker);
    if (from == std::string::npos)
        return {};
    const auto start = from + marker.size();
    const auto end = text.find(marker, start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ReadmeWidgetExample, BuildsTheFigureItSays)
{
    QWidget parent;
    parent.resize(400, 300);
    trelvo::TrelvoWidget* chart = embedChart(&parent);
    ASSERT_EQ(chart->parent(), &parent);
    EXPECT_EQ(chart->show3DaxesNames(), trelvo::kTrue);
    EXPECT_EQ(chart->control().pointCount(), 3); // the segment's two ends and the point
    EXPECT_EQ(chart->control().segmentCount(), 1);
}

TEST(ReadmeWidgetExample, TheReadmeShowsThisExample)
{
    const std::string source = readFile(__FILE__);
    const std::string include = between(source, "// [widget-example-include]\n");
    const std::string body = between(source, "// [widget-example]\n");
    ASSERT_FALSE(include.empty());
    ASSERT_GT(body.size(), 200u);
    const std::string readme = readFile(TRELVO_TEST_DATA "/../../README.md");
    EXPECT_NE(readme.find("```cpp\n" + include + body + "```\n"), std::string::npos)
        << "the README's widget example differs from tests/qt/ReadmeWidgetExampleTest.cpp";
}
