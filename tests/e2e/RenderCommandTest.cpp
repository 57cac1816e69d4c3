// `trelvo render` run as a user runs it: each sample against its reference
// image, several images in one run, the program's own command line, and the
// ways a command line or a file can be wrong.
#include "E2eSupport.h"
#include "../support/CommaLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QColor>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace trelvo::e2e;

namespace {

// The folder comes from a macro that must expand to a string literal, because it is joined to the
// slash at compile time; a macro holding a variable or a call would not compile here.
QString sample(const char* name)
{
    return QStringLiteral(TRELVO_SAMPLES_DIR "/") + QLatin1String(name);
}

// Takes the name of the case, not of the sample, so one sample can have several references:
// house.txt is compared with house.png, house-perspective-border.png and others.
QString reference(const QString& name)
{
    return QStringLiteral(TRELVO_RENDER_REFERENCES "/") + name + QStringLiteral(".png");
}

// One picture to draw and compare. The name serves both as the file name of the reference and as
// the test's name, so two rows must not share one.
struct RenderCase {
    const char* name;
    const char* sample;
    // Appended after the output path, so a row holds only what differs from a plain `render SAMPLE
    // -o OUT`.
    QStringList options;
    // Becomes the extension of the output file, by which the program picks the format. The
    // reference stays a PNG whatever is set here. The default lets a row leave the field out.
    const char* format = "png";
};

// A new row also needs its reference image, or its test fails with a message that names the
// variable which writes one. Names must still differ after '-' has become '_', since that is how
// the tests are told apart.
const RenderCase kCases[] = {
    {"house", "house.txt", {}},
    {"pyramid", "pyramid.txt", {"--size", "400x300"}},
    {"octahedron", "octahedron.txt", {"--size", "400x300"}},
    {"house-perspective-border", "house.txt", {"--size", "400x300", "--perspective", "--border"}},
    {"octahedron-turned-zoomed", "octahedron.txt",
     {"--size", "400x300", "--angle1", "20", "--angle2", "30", "--zoom", "0.8"}},
    {"pyramid-bare-stretched", "pyramid.txt", {"--size", "500x250", "--no-plane", "--no-box", "--stretch"}},
    {"house-near-eye-panned", "house.txt",
     {"--size", "400x300", "--perspective", "--distanceO", "60", "--distanceP", "50", "--pan", "2,1"}},
    {"octahedron-default-ranges-bmp", "octahedron.txt", {"--size", "300x300", "--keep-ranges", "--no-axes"}, "bmp"},
    // Text from the library's own glyphs: exact too.
    {"house-axis-names", "house.txt", {"--size", "400x300", "--axis-names"}},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as RenderCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds nothing to the base class: it gives the suite its name and its parameter type.
class RenderReferenceTest : public ::testing::TestWithParam<RenderCase> {};

} // namespace

// Runs the program on the sample, reads the file back through Qt and demands equality in each
// pixel, with no tolerance. A change that moves a line by one pixel on purpose therefore needs new
// references.
TEST_P(RenderReferenceTest, MatchesItsReferenceImage)
{
    const RenderCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(c.format));
    // For the case "pyramid" this makes: render <samples>/pyramid.txt -o <dir>/out.png --size
    // 400x300.
    const ProgramRun run = runTrelvo(QStringList{QStringLiteral("render"), sample(c.sample), QStringLiteral("-o"), out}
                                     + c.options);
    // Checked before the image is read, so that a run that fails shows the program's own message
    // and not just a missing file.
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QImage actual(out);
    ASSERT_FALSE(actual.isNull()) << "no readable image at " << out.toStdString();

    const QString ref = reference(QLatin1String(c.name));
    // It is enough that the variable is set, even to an empty value. The picture just drawn then
    // replaces the reference, and the test counts as skipped, not passed, because nothing was
    // compared. The BMP case is saved as a PNG too, since the path from reference() ends in .png.
    if (qEnvironmentVariableIsSet("TRELVO_UPDATE_RENDER_REFERENCES")) {
        ASSERT_TRUE(actual.save(ref)) << ref.toStdString();
        GTEST_SKIP() << "wrote " << ref.toStdString();
    }
    const QImage expected(ref);
    ASSERT_FALSE(expected.isNull()) << "missing reference " << ref.toStdString()
                                    << " (TRELVO_UPDATE_RENDER_REFERENCES=1 writes it)";
    const ImageDifference d = compareImages(actual, expected);
    // The size is tested apart from the count, so pictures of different sizes fail whatever the
    // count says.
    if (!d.sameSize || d.differing > 0) {
        ADD_FAILURE() << c.name << ": " << (d.sameSize ? "" : "size differs; ") << d.differing << " pixels differ\n"
                      << keepForInspection(QLatin1String(c.name), actual, expected, d.diff).toStdString();
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, hence the
// replacement: house-axis-names runs as
// Samples/RenderReferenceTest.MatchesItsReferenceImage/house_axis_names.
INSTANTIATE_TEST_SUITE_P(Samples, RenderReferenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

namespace {

// One command line that must be refused, with what the program has to answer. RenderFailureTest
// fills in the places in braces and the paths of the figures before it runs the row.
struct FailureCase {
    // Also the name of the test once its spaces have become underscores, so it may hold only
    // letters, digits and spaces, and must differ from row to row.
    const char* what;
    /// Arguments after "render"; {out} is the output in a fresh folder, {dir} that folder.
    QStringList args;
    // In the table 2 goes with a command line that is refused as such, and 1 with a figure or an
    // output file that cannot be read or written. A row with 2 is also checked to print nothing on
    // standard output.
    int exitCode;
    /// What the message must say.
    QStringList says;
};

// Figures are given here by bare names: "malformed.txt" is taken from the row's fresh folder,
// another bare .txt name from the samples, and a name with a slash is left as it is. The texts to
// be found are parts of the message, matched with their case, so rewording a message in the
// program means changing its rows here.
const FailureCase kFailures[] = {
    {"missing figure file", {"{dir}/no-such-figure.txt", "-o", "{out}"}, 1, {"no-such-figure.txt", "no such file"}},
    {"unknown option", {"house.txt", "-o", "{out}", "--frobnicate"}, 2, {"unknown option '--frobnicate'", "usage:"}},
    {"output in a folder that does not exist", {"house.txt", "-o", "{dir}/missing/out.png"}, 1, {"missing/out.png"}},
    {"output that is a folder", {"house.txt", "-o", "{dir}/folder.png"}, 1, {"folder.png"}},
    {"output of an unknown type", {"house.txt", "-o", "{dir}/out.gif"}, 2, {".bmp, .png, .jpg", "out.gif"}},
    {"no output", {"house.txt"}, 2, {"-o OUT"}},
    {"size that is no size", {"house.txt", "-o", "{out}", "--size", "big"}, 2, {"--size", "'big'"}},
    {"side beyond the largest image", {"house.txt", "-o", "{out}", "--size", "16385x10"}, 2, {"1 to 16384", "'16385x10'"}},
    // A border round no chart at all is no picture, not a 0x0 one.
    {"border round nothing", {"house.txt", "-o", "{out}", "--border", "--size", "2x2"}, 2, {"at least 3x3", "2x2"}},
    {"border round no width", {"house.txt", "-o", "{out}", "--size", "2x16384", "--border"}, 2, {"at least 3x3"}},
    {"option without its value", {"house.txt", "-o", "{out}", "--angle1"}, 2, {"--angle1 needs a value"}},
    {"malformed figure file", {"malformed.txt", "-o", "{out}"}, 1, {"malformed.txt", "line 3", "field"}},
    {"a malformed figure before good ones", {"malformed.txt", "house.txt", "-o", "{dir}/%f.png"}, 1,
     {"malformed.txt", "line 3"}},
    {"frames under one name", {"house.txt", "-o", "{out}", "--frames", "3"}, 2, {"--frames 3", "%d", "out.png"}},
    {"figures under one name", {"house.txt", "pyramid.txt", "-o", "{out}"}, 2, {"%f", "one -o for each figure"}},
    {"more outputs than figures", {"house.txt", "-o", "{out}", "-o", "{dir}/b.png"}, 2, {"1 figure and 2 outputs"}},
    {"two figures of one name", {"house.txt", "house.txt", "-o", "{dir}/%f.png"}, 2, {"would both be written", "house.png"}},
    // One file under two names: the files compared, not the names.
    {"one file and it again from its folder", {"house.txt", "cube.txt", "-o", "{out}", "-o", "{dir}/./out.png"}, 2,
     {"would both be written", "out.png", "/./out.png"}},
    {"one file and it again through a parent folder",
     {"house.txt", "cube.txt", "-o", "{out}", "-o", "{dir}/folder.png/../out.png"}, 2, {"would both be written"}},
    {"one file and a link to it", {"house.txt", "cube.txt", "-o", "{out}", "-o", "{dir}/link.png"}, 2,
     {"would both be written", "link.png"}},
    {"a field that is none", {"house.txt", "pyramid.txt", "-o", "{dir}/%f-%x.png"}, 2, {"'%x'", "%03d"}},
    {"a switch given a value", {"house.txt", "-o", "{out}", "--perspective=1"}, 2, {"--perspective takes no value"}},
    {"an option with an empty value", {"house.txt", "-o", "{out}", "--angle1="}, 2, {"--angle1 takes a number, not ''"}},
    {"a stray per cent sign in the name of one image", {"house.txt", "-o", "{dir}/50%.png"}, 2, {"'%.'", "%% a per cent sign"}},
    {"a magnification that is no size", {"house.txt", "-o", "{out}", "--magnify=-2"}, 2, {"--magnify", "above 0", "'-2'"}},
    {"magnify and zoom at once", {"house.txt", "-o", "{out}", "--magnify", "2", "--zoom", "2"}, 2, {"give one of them"}},
    {"magnify with a stretched fit", {"house.txt", "-o", "{out}", "--magnify", "2", "--stretch"}, 2,
     {"--magnify keeps the figure's shape", "--zoom"}},
    {"a turn with no frames", {"house.txt", "-o", "{out}", "--turn", "10"}, 2, {"--frames N"}},
    {"no frames", {"house.txt", "-o", "{dir}/%d.png", "--frames", "0"}, 2, {"--frames", "1 to 100000", "'0'"}},
    // Never read: a FIFO with no writer would hold the open, a device would never end.
    {"figure file that is a FIFO", {"{dir}/fifo.txt", "-o", "{out}"}, 1, {"fifo.txt", "it is a pipe, not a file"}},
    {"figure file that is a device", {"/dev/zero", "-o", "{out}"}, 1, {"/dev/zero", "it is a device, not a file"}},
    {"figure file that is a folder", {"{dir}", "-o", "{out}"}, 1, {"it is a folder, not a file"}},
    // Never written into: a FIFO would hold the save, a device swallow it.
    {"output that is a FIFO", {"house.txt", "-o", "{dir}/fifo.png"}, 1, {"fifo.png", "not a regular file"}},
    {"output that is a link to a device", {"house.txt", "-o", "{dir}/zero.png"}, 1, {"zero.png", "not a regular file"}},
};

// Shows the row's phrase in GoogleTest's output. Like the other PrintTo, it must stay in the
// namespace of its type.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

// Its rows are attached further down, by the INSTANTIATE_TEST_SUITE_P that names kFailures.
class RenderFailureTest : public ::testing::TestWithParam<FailureCase> {};

} // namespace

// Sets up the same folder for each row, whether or not the row uses what is in it, then checks
// four things: the exit code, a single prefixed message, the phrases the row asks for, and that no
// image has appeared.
TEST_P(RenderFailureTest, FailsWithAMessageAndWritesNothing)
{
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Has two uses: it is an output path that cannot be written as a file, and a step in
    // "{dir}/folder.png/../out.png", which leads back to out.png in the parent.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    ASSERT_TRUE(
        writeFile(dir.filePath(QStringLiteral("malformed.txt")), "-10,10,-10,10,-10,10\r\n2\r\n0,abc,0,3,255\r\n"));
    // Nothing opens the other end, so a program that simply opened this for reading would wait
    // until the time limit instead of answering.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.txt"))).constData(), 0600), 0);
    // The target is relative, so it is looked up beside the link. It does not exist at this point:
    // the program has to see that link.png and out.png are one file before either has been
    // created.
    ASSERT_EQ(::symlink("out.png", QFile::encodeName(dir.filePath(QStringLiteral("link.png"))).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    // Not a regular file, although its name ends in .png and it opens for writing without
    // complaint. A test by extension or by a successful open would let it through.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir.filePath(QStringLiteral("zero.png"))).constData()), 0);
    const QString out = dir.filePath(QStringLiteral("out.png"));
    QStringList args{QStringLiteral("render")};
    // A copy, not a reference, because the places in braces are filled in on it and the table must
    // stay as it is.
    for (QString a : c.args) {
        // With a folder /tmp/x, "{out}" becomes /tmp/x/out.png and "{dir}/missing/out.png" becomes
        // /tmp/x/missing/out.png.
        a.replace(QLatin1String("{out}"), out).replace(QLatin1String("{dir}"), dir.path());
        // The malformed figure has to be caught first, for it too is a bare name ending in .txt
        // and would otherwise be looked for among the samples. A name with a slash, such as the
        // path of no-such-figure.txt, falls through both tests unchanged.
        if (a == QLatin1String("malformed.txt"))
            a = dir.filePath(a);
        else if (a.endsWith(QLatin1String(".txt")) && !a.contains(QLatin1Char('/')))
            a = sample(qPrintable(a));
        args << a;
    }
    const ProgramRun run = runTrelvo(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.describe().toStdString();
    // The prefix may open the output or a later line of it, so other text in front of the message
    // is let through, but the message itself must start its line.
    EXPECT_TRUE(run.err.startsWith(QLatin1String("trelvo render: ")) || run.err.contains(QLatin1String("\ntrelvo render: ")))
        << c.what << "\n" << run.describe().toStdString();
    // Catches a message that is reported twice, and one that gets its prefix added a second time
    // on its way out.
    EXPECT_EQ(run.err.count(QLatin1String("trelvo render: ")), 1) << c.what << ": one prefix, once\n"
                                                                  << run.describe().toStdString();
    for (const QString& s : c.says)
        EXPECT_TRUE(run.err.contains(s)) << c.what << ": the message does not say \"" << s.toStdString() << "\"\n"
                                         << run.describe().toStdString();
    // With QDir::Files and no QDir::System, Qt leaves out the folder, the FIFO and a link whose
    // target is missing. Of the fixture only zero.png can show up, and it is removed next. Had
    // out.png been written, it would be listed, and so would link.png, which then has a target.
    QStringList images = QDir(dir.path()).entryList({QStringLiteral("*.png"), QStringLiteral("*.bmp")}, QDir::Files);
    images.removeAll(QStringLiteral("zero.png")); // the fixture's link to a device
    EXPECT_TRUE(images.isEmpty()) << c.what << ": images were written: " << images.join(QLatin1Char(' ')).toStdString();
    // A refused command line must not have reported any work. Rows with exit code 1 are not held
    // to this.
    if (c.exitCode == 2) {
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
    }
}

// Too many points is not an error: the run ends with 0, the warning goes to standard error, and
// the picture is written from what was kept.
TEST(RenderCommand, AFigurePastTheLimitIsDrawnAsFarAsItFitsWithAWarning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 20 points in a row and 19 segments joining them; the last 4 points and the segments to them cannot be kept.
    QByteArray text = "-10,10,-10,10,-10,10\r\n20\r\n";
    // The x of the points runs from -10 to 9, inside the ranges of the first line, so none of them
    // is out of the picture for any other reason than the limit.
    for (int i = 0; i < 20; ++i)
        text += QByteArray::number(i - 10) + ",0,0,3,255\r\n";
    text += "19\r\n";
    // Points are numbered from 1, so this joins 1-2, 2-3 and so on up to 19-20. With 16 points
    // kept, the segments 16-17, 17-18, 18-19 and 19-20 lose an end: those are the 4 in the
    // warning, and 15 remain.
    for (int i = 1; i < 20; ++i)
        text += QByteArray::number(i) + "," + QByteArray::number(i + 1) + ",1,0\r\n";
    const QString figure = dir.filePath(QStringLiteral("long.txt"));
    ASSERT_TRUE(writeFile(figure, text));
    const QString out = dir.filePath(QStringLiteral("long.png"));
    const ProgramRun run = runTrelvo({QStringLiteral("render"), figure, QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
    // The counts and the limit are matched as one text, so the numbers have to be right and not
    // just the presence of a warning.
    EXPECT_TRUE(run.err.contains(QLatin1String("trelvo render: warning: ")) &&
                run.err.contains(QLatin1String("4 points and 4 segments were left out: a figure holds at most 16")))
        << run.describe().toStdString();
    EXPECT_TRUE(run.out.startsWith(QLatin1String("wrote "))) << run.describe().toStdString();
    EXPECT_GT(countColor(QImage(out), 0xFF0000), 30) << "the points that fit are drawn";
}

// Draws one view three times, as PNG, SVG and PDF. The SVG is checked by counting its shapes, the
// PDF by rendering its page and comparing the ink with that of the PNG.
TEST(RenderCommand, SvgAndPdfHoldTheRasterPicturesLinesAsVectors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList options{QStringLiteral("--size"), QStringLiteral("400x300"), QStringLiteral("--border"),
                              QStringLiteral("--angle1"), QStringLiteral("-20")};
    // Hands back the path of the file it has written, so that a reader can be wrapped round the
    // call. It uses EXPECT and not ASSERT because ASSERT returns without a value and does not
    // compile in a lambda that returns a string.
    auto render = [&](const QString& name) {
        const QString out = dir.filePath(name);
        // With no runtime folder, as under a plain login or in a container: nothing to say about it.
        const ProgramRun run = runTrelvo(QStringList{QStringLiteral("render"), sample("pyramid.txt"),
                                                     QStringLiteral("-o"), out} + options,
                                         60000, {QStringLiteral("XDG_RUNTIME_DIR=")});
        EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
        // Standard error must be quite empty, so a warning from a library fails the test as well
        // as one from the program.
        EXPECT_EQ(run.err, QString()) << run.describe().toStdString();
        return out;
    };
    const QImage raster(render(QStringLiteral("p.png")));
    ASSERT_FALSE(raster.isNull());

    const SvgShapes shapes = readSvgShapes(render(QStringLiteral("p.svg")));
    EXPECT_EQ(shapes.size, QSize(400, 300));
    // The plane has 4 edges, the box 12, and there are 3 axes and 8 segments: 27 lines. An edge
    // drawn twice or joined to the next into a longer polyline changes the count.
    EXPECT_EQ(shapes.lines.size(), 4 + 12 + 3 + 8) << "plane, box, axes and the pyramid's segments";
    // The points of the pyramid, one circle for each.
    EXPECT_EQ(shapes.circles, 5);

    QString problem;
    // At 96 dots per inch a page made for a 400x300 picture should come out at about 400x300
    // pixels, which is what lets the two be laid over each other below.
    const QImage page = renderPdfPage(render(QStringLiteral("p.pdf")), 96, &problem);
    ASSERT_FALSE(page.isNull()) << problem.toStdString();
    // The two differences are added, so at most 2 pixels are allowed in width and height together,
    // for rounding between points and pixels.
    EXPECT_LE(std::abs(page.width() - 400) + std::abs(page.height() - 300), 2);
    // Asked in both directions, because one alone proves half: this one finds lines of the PNG
    // that the page lacks, the next finds ink on the page that the PNG does not have. The radius
    // of 1 allows for smoothing and for a shift of a pixel.
    EXPECT_GT(inkCoveredBy(raster, page, 1), 0.99)
        << keepForInspection(QStringLiteral("render-pdf"), page, raster).toStdString();
    EXPECT_GT(inkCoveredBy(page, raster, 1), 0.99)
        << keepForInspection(QStringLiteral("render-pdf"), page, raster).toStdString();
}

// The title of an SVG is taken from the name of the file, so characters that mean something in
// XML, or are forbidden in it, get into the document by way of the -o option.
TEST(RenderCommand, AnSvgNamedWithMarkupOrControlCharactersIsStillXml)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The names are used as file names and so cannot contain a slash, which rules out a proper
    // closing tag. XML 1.0 has no way to write the characters 07 and 1B, not even escaped, so the
    // expected title lacks them, while the tab is allowed and stays.
    const struct {
        QString name;
        QString title;
    } cases[] = {
        {QStringLiteral("R&D chart"), QStringLiteral("R&D chart")},
        {QStringLiteral("<b>bold<b> \"quoted\" 'single'"), QStringLiteral("<b>bold<b> \"quoted\" 'single'")},
        {QStringLiteral("a ]]> b"), QStringLiteral("a ]]> b")},
        {QStringLiteral("bell\x07 escape\x1b tab\t"), QStringLiteral("bell escape tab\t")},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(c.name + QStringLiteral(".svg"));
        const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), QStringLiteral("-o"), out});
        ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
        const SvgShapes svg = readSvgShapes(out);
        // An ampersand or a "<" written as it stands would already fail here. The title is
        // compared after it, to catch text that is well formed but escaped twice or cut short.
        EXPECT_TRUE(svg.xmlError.isEmpty()) << c.name.toStdString() << ": " << svg.xmlError.toStdString();
        EXPECT_EQ(svg.title.toStdString(), c.title.toStdString());
        EXPECT_FALSE(svg.lines.isEmpty()) << c.name.toStdString();
    }
}

// Takes the options from what the program prints, not from a list in the test, so a new option in
// the help fails here until the README has it.
TEST(Readme, NamesEveryOptionOfTheRenderCommandAndOfTheProgram)
{
    const QString readme = QString::fromUtf8(fileContent(QStringLiteral(TRELVO_SOURCE_DIR "/README.md")));
    for (const QStringList& args : {QStringList{QStringLiteral("render"), QStringLiteral("--help")},
                                    QStringList{QStringLiteral("--help")}}) {
        const ProgramRun help = runTrelvo(args);
        ASSERT_EQ(help.exitCode, 0) << help.describe().toStdString();
        // Two hyphens, a letter, then letters, digits and hyphens. The match ends at a space or an
        // equals sign, so "--size WxH" gives "--size".
        const QRegularExpression option(QStringLiteral("--[a-zA-Z][a-zA-Z0-9-]*"));
        for (auto m = option.globalMatch(help.out); m.hasNext();) {
            const QString name = m.next().captured(0);
            // Only the start is tied to the backtick, so the README may show the value inside the
            // same code span, as in `--size WxH`.
            EXPECT_TRUE(readme.contains(QLatin1Char('`') + name)) << name.toStdString() << " is not in the README";
        }
    }
}

// Runs the command the README shows and compares the result with the picture the README displays.
// If the drawing changes, that picture has to be made again.
TEST(Readme, TheRenderExampleRendersThePictureShownUnderIt)
{
    const QString readme = QString::fromUtf8(fileContent(QStringLiteral(TRELVO_SOURCE_DIR "/README.md")));
    // Looks for a line that begins with build/app/trelvo and render, directly followed by the
    // closing fence of its code block and then by an image. The first group is the command from
    // "render" on, the second the path of the picture.
    const QRegularExpression example(QStringLiteral("\\nbuild/app/trelvo (render [^\\n]*)\\n```\\s*\\n!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    const QRegularExpressionMatch m = example.match(readme);
    ASSERT_TRUE(m.hasMatch()) << "no render command with a picture under it in the README";
    // Splits at spaces and knows nothing of quotes, so the example in the README must not have an
    // argument with a space in it.
    QStringList args = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The index is -1 when the command has no -o, and the check below then stops the test before o
    // + 1 picks the wrong argument.
    const int o = static_cast<int>(args.indexOf(QStringLiteral("-o")));
    ASSERT_GE(o, 0);
    // Keeps the file name and with it the extension, so the format is the README's, but moves the
    // output to the temporary folder and leaves the source tree untouched.
    const QString out = dir.filePath(QFileInfo(args[o + 1]).fileName());
    args[o + 1] = out;
    // The README's paths are relative to the source folder, while the test may be started from
    // anywhere.
    for (QString& a : args)
        if (a.startsWith(QLatin1String("samples/")))
            a = QStringLiteral(TRELVO_SOURCE_DIR "/") + a;
    const ProgramRun run = runTrelvo(args);
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QImage shown(QStringLiteral(TRELVO_SOURCE_DIR "/") + m.captured(2));
    ASSERT_FALSE(shown.isNull()) << m.captured(2).toStdString();
    const ImageDifference d = compareImages(QImage(out), shown);
    EXPECT_TRUE(d.sameSize && d.differing == 0)
        << d.differing << " pixels differ from " << m.captured(2).toStdString() << "\n"
        << keepForInspection(QStringLiteral("readme-render"), QImage(out), shown, d.diff).toStdString();
}

// Turns the phrase of a row into a name GoogleTest accepts: "no output" becomes no_output. Only
// spaces are replaced, so a comma or a hyphen in a phrase would be rejected.
INSTANTIATE_TEST_SUITE_P(CommandLines, RenderFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             std::string n;
                             for (const char* p = info.param.what; *p; ++p)
                                 n += (*p == ' ') ? '_' : *p;
                             return n;
                         });

// Saving through a link must change the file at its end and leave the link a link. A save that
// writes a new file and renames it over the name given would replace the link itself and could
// lose the permissions.
TEST(RenderOutput, ReplacesTheFileALinkNamesAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("images")));
    const QString real = dir.filePath(QStringLiteral("images/real.png"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(writeFile(real, "earlier"));
    // Narrower than what a new file gets under a usual umask, so a file made anew without copying
    // the mode would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    // The target is kept relative, so it has to be resolved from the folder of the link and not
    // from the one the program runs in.
    ASSERT_TRUE(QFile::link(QStringLiteral("images/real.png"), link));

    const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("pyramid.txt"), QStringLiteral("-o"), link});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
    // The file held the word "earlier", which is no image, so one that can be read proves that it
    // was written.
    EXPECT_FALSE(QImage(real).isNull()) << "the file the link names was not written";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the bits for the type of file and keeps the permissions together with the
    // set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The folder of the target, not of the link, is where a temporary left by the save would lie.
    // Hidden is needed to see one whose name starts with a dot.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("images"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("real.png")});
}

// Two outputs that are one file must be refused before either is drawn. The hard link is the
// telling case: it has a path of its own and is no symbolic link, so resolving paths is not enough
// to recognise it.
TEST(RenderOutput, AnExistingFileIsKnownUnderEachOfItsNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("real.png"));
    ASSERT_TRUE(writeFile(real, "earlier"));
    ASSERT_EQ(::link(QFile::encodeName(real).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("hard.png"))).constData()),
              0);
    ASSERT_EQ(::symlink("real.png", QFile::encodeName(dir.filePath(QStringLiteral("soft.png"))).constData()), 0);
    for (const char* other : {"hard.png", "soft.png", "./real.png"}) {
        const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), sample("cube.txt"),
                                          QStringLiteral("-o"), real, QStringLiteral("-o"),
                                          dir.filePath(QLatin1String(other))});
        // The earlier content is read back in each round too, which shows that the refusal came
        // before the first picture was saved and not between the two.
        EXPECT_EQ(run.exitCode, 2) << other << ": " << run.describe().toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("would both be written"))) << run.describe().toStdString();
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("earlier")) << other;
    }
}

namespace {

/// An environment variable of this process, and so of the programs it starts, set for a while.
class ScopedVariable {
public:
    // The old state is read in the initialisers, before the body overwrites it. Whether the
    // variable was set is kept apart from its value, because qgetenv gives an empty array both for
    // one that is unset and for one that is empty.
    ScopedVariable(const char* name, const char* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // Puts the old value back, or removes the variable if there was none, so tests that run later
    // in this process see what they would have seen. The casts give both branches the type void.
    ~ScopedVariable() { m_had ? (void)qputenv(m_name, m_old) : (void)qunsetenv(m_name); }
    // A copy would restore the variable a second time, perhaps after someone else has set it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals passed
    // here do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Draws the same pictures under the test's own locale and under one with a decimal comma, and
// compares the files byte by byte. A number read or written through the locale would show as a
// changed view or as a comma in the SVG.
TEST(RenderOutput, ACommaDecimalLocaleChangesNoByteOfAnyOutput)
{
    const trelvo::test::CommaLocale& german = trelvo::test::CommaLocale::get();
    if (!german.available())
        GTEST_SKIP() << german.why();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Numbers with fractions on the command line, in the figure and in the vectors.
    const QStringList options{QStringLiteral("--angle1"), QStringLiteral("-12.5"), QStringLiteral("--zoom"),
                              QStringLiteral("1.25"), QStringLiteral("--pan"), QStringLiteral("0.5,-1.5"),
                              QStringLiteral("--size"), QStringLiteral("301x203"), QStringLiteral("--axis-names")};
    // Writes one file for each format and returns the contents by format, so the two runs can be
    // compared key by key. The tag keeps their files apart in the one folder.
    auto renderAll = [&](const QString& tag) {
        QMap<QString, QByteArray> files;
        for (const char* format : {"png", "bmp", "svg"}) {
            const QString out = dir.filePath(tag + QStringLiteral(".") + QLatin1String(format));
            const ProgramRun run = runTrelvo(QStringList{QStringLiteral("render"), sample("octahedron.txt"),
                                                         QStringLiteral("-o"), out} + options);
            EXPECT_EQ(run.exitCode, 0) << tag.toStdString() << ": " << run.describe().toStdString();
            QFile f(out);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << out.toStdString();
            // The SVG's title is the file's name, which differs by the tag.
            files[QLatin1String(format)] = f.readAll().replace("<title>" + tag.toUtf8() + "</title>", "");
        }
        return files;
    };
    const QMap<QString, QByteArray> plain = renderAll(QStringLiteral("plain"));
    QMap<QString, QByteArray> comma;
    {
        // LC_ALL outranks LANG and the single categories in the C library, so the run is under
        // this locale whatever else is set. Both variables go back at the closing brace, before
        // the comparison.
        const ScopedVariable all("LC_ALL", trelvo::test::CommaLocale::kName);
        const ScopedVariable lang("LANG", trelvo::test::CommaLocale::kName);
        comma = renderAll(QStringLiteral("comma"));
    }
    for (auto it = plain.begin(); it != plain.end(); ++it) {
        // Needed because two empty files would be equal and pass the next check.
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        // Compared inside EXPECT_TRUE so that a failure does not print whole image files.
        EXPECT_TRUE(comma.value(it.key()) == it.value()) << it.key().toStdString() << " differs under "
                                                         << trelvo::test::CommaLocale::kName;
    }
}

// The same bound is tried from the other side in kFailures, where 16385x10 is one past it.
TEST(RenderLimits, TheHelpNamesTheLargestImage)
{
    const ProgramRun run = runTrelvo({QStringLiteral("render"), QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("16384"))) << run.out.toStdString();
}

namespace {

/// Why a run under a limit of its address space cannot be made here; empty when it can.
std::string noAddressSpaceLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    // GCC's way to tell. Clang is asked below through __has_feature, in an #if of its own, because
    // a preprocessor without that operator could not parse the call even after a failed defined()
    // on the same line.
    return "the address sanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return "the address sanitizer reserves more address space than any limit allows";
#endif
#endif
    // Looks through PATH and gives an empty string when nothing is found.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        return "prlimit (util-linux) is not installed";
    return {};
}

} // namespace

// 16384 x 16384 pixels of 4 bytes are 1024 MB. Under 600 MB the chart itself finds no room. Under
// 1700 MB it does, but the 676 MB left cannot hold a second copy, so another allocation fails and
// another message is due.
TEST(RenderLimits, AnImageTheAddressSpaceCannotHoldIsAnErrorNotACrash)
{
    // An empty string means that the limit can be used.
    if (const std::string why = noAddressSpaceLimit(); !why.empty())
        GTEST_SKIP() << why;
    // The program starts in well under 400 MB of address space; a 16384 x
    // 16384 chart needs 1 GiB, and its copy for the bitmap as much again.
    const struct {
        const char* limitMB;
        const char* format;
        const char* says;
    } cases[] = {
        {"600", "bmp", "cannot be allocated ("},
        {"600", "png", "cannot be allocated ("},
        {"1700", "bmp", "Out of memory"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("big.") + QLatin1String(c.format));
        // prlimit wants bytes: 600 becomes --as=629145600. The product is taken in 64 bits, so a
        // limit of 2048 MB or more in the table would not overflow an int.
        const QStringList args{QStringLiteral("--as=%1").arg(QString::number(qint64(1048576) * QString(c.limitMB).toInt())),
                               QStringLiteral(TRELVO_PROGRAM), QStringLiteral("render"), sample("house.txt"),
                               QStringLiteral("-o"), out, QStringLiteral("--size"), QStringLiteral("16384x16384"),
                               QStringLiteral("--border")};
        // Twice the usual time, for pictures of this size. prlimit replaces itself with the
        // program, so the exit code below is the program's own.
        const ProgramRun run = runProgram(QStringLiteral("prlimit"), args, 120000);
        const std::string what = std::string(c.limitMB) + " MB, " + c.format + ": " + run.describe().toStdString();
        // A program ended by a signal or by an uncaught exception would not return 1 with a
        // message that names the size.
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(run.err.contains(QStringLiteral("16384 x 16384"))) << what;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << what;
        EXPECT_FALSE(run.out.contains(QStringLiteral("wrote"))) << what;
        // Nothing at all may be left, not even a half-written temporary with a hidden name.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << what;
    }
}

// A write past the limit sends SIGXFSZ, which by default ends the process. Only when the signal is
// held off does the write fail with EFBIG, whose text is "File too large", so this checks that the
// programs that save get as far as reporting it.
TEST(RenderLimits, AFileSizeLimitIsAnErrorThatKeepsTheEarlierFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    // Each image is past 2 kB; the viewer program writes the SVG.
    for (const char* name : {"chart.bmp", "chart.png", "chart.svg", "turn-%d.png"}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString out = dir.filePath(QLatin1String(name));
        // The first file the run would write: turn-%d.png gives turn-0.png, and a name without %d
        // stays as it is.
        const QString first = QString(out).replace(QStringLiteral("%d"), QStringLiteral("0"));
        ASSERT_TRUE(writeFile(first, "earlier"));
        QStringList args{QStringLiteral("--fsize=2000"), QStringLiteral(TRELVO_PROGRAM), QStringLiteral("render"),
                         sample("house.txt"), QStringLiteral("-o"), out, QStringLiteral("--size"),
                         QStringLiteral("400x300")};
        // The two differ only for the pattern, so only that case is run as a sequence.
        if (out != first)
            args << QStringLiteral("--frames") << QStringLiteral("3");
        const ProgramRun run = runProgram(QStringLiteral("prlimit"), args);
        EXPECT_EQ(run.exitCode, 1) << name << ": " << run.describe().toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("File too large"))) << name << ": " << run.describe().toStdString();
        QFile kept(first);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier")) << name;
        // The earlier file must be the sole entry, which also rules out later frames such as
        // turn-1.png.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(first).fileName()})
            << name << ": a temporary was left";
    }
}

// At the usual 8 MiB of stack for each thread on Linux, eight threads ask for about 67 million
// bytes, more than the 60 million allowed in total. The run must then go on with the threads it
// can get, or none, and still save the frames.
TEST(RenderLimits, ASequenceWithNoRoomForItsSavingThreadsIsStillSaved)
{
    if (const std::string why = noAddressSpaceLimit(); !why.empty())
        GTEST_SKIP() << why;
    // Room for the program and one small image, not for the stacks of eight threads.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun run = runProgram(QStringLiteral("prlimit"),
                                      {QStringLiteral("--as=60000000"), QStringLiteral(TRELVO_PROGRAM),
                                       QStringLiteral("render"), sample("cube.txt"), QStringLiteral("-o"),
                                       dir.filePath(QStringLiteral("q%d.png")), QStringLiteral("--frames"),
                                       QStringLiteral("20"), QStringLiteral("--size"), QStringLiteral("64x64")});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("wrote 20 images"))) << run.describe().toStdString();
    // The count in the message is not trusted alone: q0.png to q19.png are opened one by one.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("q%1.png").arg(k))).size(), QSize(64, 64)) << k;
}

namespace {

/// The image of one figure in one view, from a run of its own.
QImage renderedAlone(const QString& figure, const QStringList& options)
{
    // The folder goes away on return. The image is already in memory by then, so the caller may
    // keep it.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("alone.png"));
    const ProgramRun run = runTrelvo(QStringList{QStringLiteral("render"), figure, QStringLiteral("-o"), out} + options);
    // Not an ASSERT, because the function returns a value. After a failed run the caller gets a
    // null image, which its own comparison then reports.
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
    // A PNG is read as a palette image and a bitmap as a true-colour one. Bringing them to one
    // format lets them be compared by colour.
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// Compares a file with a picture already loaded, pixel for pixel. The ASSERT leaves only this
// function, so the test that called it goes on with its next image.
void expectSameImage(const QString& file, const QImage& expected, const char* what)
{
    const QImage actual = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(actual.isNull()) << what << ": no image at " << file.toStdString();
    const ImageDifference d = compareImages(actual, expected);
    EXPECT_TRUE(d.sameSize && d.differing == 0)
        << what << ": " << d.differing << " pixels differ\n"
        << keepForInspection(QFileInfo(file).baseName(), actual, expected, d.diff).toStdString();
}

} // namespace

// Line ends of another kind must draw the same picture as the sample, while damaged or huge
// content must be refused with the line and field where reading stopped.
TEST(RenderCommand, FigureFilesOfOtherShapesAreReadOrRefusedWithTheirPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile house(sample("house.txt"));
    ASSERT_TRUE(house.open(QIODevice::ReadOnly));
    const QByteArray crlf = house.readAll();
    // If the sample had no CR LF, the replacements below would change nothing and two cases would
    // test the sample against itself.
    ASSERT_TRUE(crlf.contains("\r\n"));
    const struct {
        const char* what;
        // A byte array and not a C string, since one case has a NUL in the middle, added as a
        // single character. There the third line reads 1, then 2 NUL 3, and the message must show
        // that second field as 2\x003.
        QByteArray text;
        const char* says; ///< nothing: drawn as the sample
    } cases[] = {
        {"CR alone ends each line", QByteArray(crlf).replace("\r\n", "\r"), nullptr},
        {"LF alone ends each line", QByteArray(crlf).replace("\r\n", "\n"), nullptr},
        {"a NUL inside a number", QByteArray("1,2,3,4,5,6\r\n1\r\n1,2") + '\0' + "3,1,0\r\n0\r\n",
         "line 3, field 2: '2\\x003' is not a number"},
        {"a line of 3 MB blanks", QByteArray(3 << 20, ' ') + "\r\n", "line 2, field 1: the file ends before the Xmin"},
        {"a field of 3 MB", "1,2,3,4,5,6," + QByteArray(3 << 20, '0') + "\r\n", "line 1, field 7: field longer than"},
    };
    // Drawn once, without options, and used for both cases that have to match.
    const QImage expected = renderedAlone(sample("house.txt"), {});
    for (const auto& c : cases) {
        const QString figure = dir.filePath(QStringLiteral("figure.txt"));
        ASSERT_TRUE(writeFile(figure, c.text));
        const QString out = dir.filePath(QStringLiteral("out.png"));
        // The cases share one output path. A picture left from the case before would make a failed
        // run look good, or break the check that a refused figure writes nothing.
        QFile::remove(out);
        const ProgramRun run = runTrelvo({QStringLiteral("render"), figure, QStringLiteral("-o"), out});
        if (!c.says) {
            EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.describe().toStdString();
            expectSameImage(out, expected, c.what);
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.describe().toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << c.what << ": " << run.describe().toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
    }
}

// Figures drawn in one run must not affect each other. Each file is compared with the picture from
// a run that had only that figure, so state left over from the one before would show.
TEST(RenderMany, EachFigureUnderAPatternIsTheImageOfItsOwnRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList options{QStringLiteral("--size"), QStringLiteral("300x200"), QStringLiteral("--axis-names")};
    const ProgramRun run = runTrelvo(QStringList{QStringLiteral("render"), sample("house.txt"), sample("pyramid.txt"),
                                                 sample("octahedron.txt"), QStringLiteral("-o"),
                                                 dir.filePath(QStringLiteral("chart-%f.png"))}
                                     + options);
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    for (const char* name : {"house", "pyramid", "octahedron"}) {
        // The %f of the pattern stands for the name of the figure's file without its extension:
        // house.txt gives chart-house.png.
        expectSameImage(dir.filePath(QStringLiteral("chart-%1.png").arg(QLatin1String(name))),
                        renderedAlone(sample(qPrintable(QLatin1String(name) + QStringLiteral(".txt"))), options), name);
        EXPECT_TRUE(run.out.contains(QStringLiteral("chart-%1.png (300x200)").arg(QLatin1String(name))))
            << run.out.toStdString();
    }
    // Three pictures and nothing else, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Draws the same view with both spellings and expects the same picture. The long --output= form
// stands in for -o here.
TEST(RenderCommandLine, OptionsTakeTheirValueAfterAnEqualsSignToo)
{
    const QImage spaced = renderedAlone(sample("house.txt"), {QStringLiteral("--angle1"), QStringLiteral("30"),
                                                               QStringLiteral("--size"), QStringLiteral("320x240")});
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("equals.png"));
    const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), QStringLiteral("--output=") + out,
                                      QStringLiteral("--angle1=30"), QStringLiteral("--size=320x240")});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    expectSameImage(out, spaced, "--angle1=30 and --angle1 30");
}

// The fields are filled in even when there is nothing to number: %d gives 0, %f the figure's name
// and %% a single per cent sign, hence x0-house-100%.png.
TEST(RenderCommandLine, TheNameOfASingleImageIsAPatternToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), QStringLiteral("-o"),
                                      dir.filePath(QStringLiteral("x%d-%f-100%%.png"))});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x0-house-100%.png")});
}

namespace {

/// The pixels of the bounding box's grey in an image: where the frame lies.
QRect greyFrame(const QImage& image)
{
    // Starts as a null rectangle, and uniting that with another gives the other, so the first grey
    // pixel sets it and later ones widen it. Grey at (3,2) and (7,5) gives 5x4 at (3,2). It stays
    // null when there is no such pixel.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == 0xC0C0C0u)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

// The box of the ranges, alone, measured on the picture: --magnify F shows it F times as large, --zoom 2
// shows it smaller by the fit's rule (the zoom in the width and again in the height), in a picture where
// the height decides the scale and in one where the width does.
TEST(RenderCommandLine, MagnifyIsWhatTheEyeSeesAndZoomIsTheFitsFactor)
{
    struct Case {
        const char* size;
        // 1/sqrt(12) is about 0.289, or 3.5 times smaller, and 0.5 is 2 times smaller. Both lie in
        // the "2 to 4 times smaller" that the help is checked for at the end.
        double zoomTwoShows; ///< the magnification that --zoom 2 gives
    };
    for (const Case c : {Case{"640x480", 1 / std::sqrt(12.0)}, Case{"240x640", 0.5}}) {
        // Plane and axes are turned off and the box is left on. The figure is still drawn, but
        // greyFrame looks only at the box's colour.
        const QStringList bare{QStringLiteral("--size"), QLatin1String(c.size), QStringLiteral("--no-plane"),
                               QStringLiteral("--no-axes")};
        const QRect full = greyFrame(renderedAlone(sample("house.txt"), bare));
        // Guards the divisions below and keeps the tolerance of 2 / width under 0.02.
        ASSERT_GT(full.width(), 100) << c.size;
        // Draws the view again with more options and returns the size of its frame as a share of
        // the full one, so 0.5 means half as wide. It also checks that the frame has stayed
        // centred from left to right.
        const auto shown = [&](const QStringList& more) {
            const QRect r = greyFrame(renderedAlone(sample("house.txt"), bare + more));
            EXPECT_LE(std::abs(r.center().x() - full.center().x()), 1) << c.size << ": about the centre";
            return QSizeF(double(r.width()) / full.width(), double(r.height()) / full.height());
        };
        for (const double f : {0.5, 0.8}) {
            const QSizeF m = shown({QStringLiteral("--magnify"), QString::number(f)});
            // The tolerance is two pixels of the full frame: for a frame 200 wide, 0.01.
            EXPECT_NEAR(m.width(), f, 2.0 / full.width()) << c.size << ", --magnify " << f;
            EXPECT_NEAR(m.height(), f, 2.0 / full.height()) << c.size << ", --magnify " << f;
        }
        const QSizeF z = shown({QStringLiteral("--zoom"), QStringLiteral("2")});
        EXPECT_NEAR(z.width(), c.zoomTwoShows, 2.0 / full.width()) << c.size << ", --zoom 2";
        EXPECT_NEAR(z.height(), c.zoomTwoShows, 2.0 / full.height()) << c.size << ", --zoom 2";
    }
    const ProgramRun help = runTrelvo({QStringLiteral("render"), QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QLatin1String("--magnify F")) && help.out.contains(QLatin1String("2 to 4 times smaller")))
        << help.out.toStdString();
}

// Outputs are matched to figures by their order, wherever the -o options stand among the names.
// The sizes and views are the defaults, so a swapped pair would show as the wrong figure.
TEST(RenderMany, OneOutputForEachFigureInTurn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.bmp")), b = dir.filePath(QStringLiteral("b.png"));
    const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("pyramid.txt"), QStringLiteral("-o"), a,
                                      sample("house.txt"), QStringLiteral("-o"), b});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    // The picture drawn alone is a PNG, so this also shows that the bitmap has the same pixels.
    expectSameImage(a, renderedAlone(sample("pyramid.txt"), {}), "the first figure, as a bitmap");
    expectSameImage(b, renderedAlone(sample("house.txt"), {}), "the second");
}

// Each frame must be the very picture that a separate run draws at that angle, which fixes both
// the steps between frames and their independence from one another.
TEST(RenderMany, FramesTurnTheViewFromOneToTheNext)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList size{QStringLiteral("--size"), QStringLiteral("240x180")};
    // With a turn of its own, from a first angle of its own; and a whole turn by default.
    struct Run {
        QStringList options;
        QString pattern;
        // Frame k is drawn at the first angle plus k turns: 10, 35 and 60 for a turn of 25. By
        // default the first angle is -35 and the turn is 360 divided by the frames, so 4 frames
        // step by 90 and 20 frames by 18, up to -35 + 19 * 18 = 307.
        QList<double> angles;
        QStringList eachFrame; // what an image drawn alone takes besides its angle
    } const runs[] = {
        {{QStringLiteral("--frames"), QStringLiteral("3"), QStringLiteral("--turn"), QStringLiteral("25"),
          QStringLiteral("--angle1"), QStringLiteral("10")},
         QStringLiteral("turn-%03d.png"), {10, 35, 60}, {}},
        {{QStringLiteral("--frames"), QStringLiteral("4")}, QStringLiteral("whole%%-%d.png"), {-35, 55, 145, 235}, {}},
        // More frames than drawing threads, each frame drawn after others on its thread's chart.
        {{QStringLiteral("--frames"), QStringLiteral("20"), QStringLiteral("--axis-names")},
         QStringLiteral("many-%d.png"),
         {-35, -17, 1, 19, 37, 55, 73, 91, 109, 127, 145, 163, 181, 199, 217, 235, 253, 271, 289, 307},
         {QStringLiteral("--axis-names")}},
    };
    for (const Run& r : runs) {
        const ProgramRun run = runTrelvo(QStringList{QStringLiteral("render"), sample("house.txt"), QStringLiteral("-o"),
                                                     dir.filePath(r.pattern)}
                                         + size + r.options);
        ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
        for (int k = 0; k < r.angles.size(); ++k) {
            // Works out the file name as the program should: for k = 2, turn-%03d.png gives
            // turn-002.png and whole%%-%d.png gives whole%-2.png.
            QString name = r.pattern;
            name.replace(QLatin1String("%03d"), QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')))
                .replace(QLatin1String("%d"), QString::number(k))
                .replace(QLatin1String("%%"), QLatin1String("%"));
            expectSameImage(dir.filePath(name),
                            renderedAlone(sample("house.txt"),
                                          size + r.eachFrame
                                              + QStringList{QStringLiteral("--angle1"), QString::number(r.angles[k])}),
                            qPrintable(name));
        }
        EXPECT_TRUE(run.out.contains(QStringLiteral("wrote %1 images").arg(r.angles.size()))) << run.out.toStdString();
    }
}

// Figures are handled in the order given: house.png is finished and stays, the second figure ends
// the run, and the third is not drawn although nothing is wrong with it.
TEST(RenderMany, AFigureThatFailsEndsTheRunAndKeepsTheImagesBeforeIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    // The second line should hold the number of points, so the figure fails on reading and no
    // picture of it is begun.
    ASSERT_TRUE(writeFile(bad, "-10,10,-10,10,-10,10\r\nnone\r\n"));
    const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), bad, sample("pyramid.txt"),
                                      QStringLiteral("-o"), dir.filePath(QStringLiteral("%f.png"))});
    EXPECT_EQ(run.exitCode, 1) << run.describe().toStdString();
    // The message must open standard error and name the file, since with several figures the
    // reader could not tell otherwise which one failed.
    EXPECT_TRUE(run.err.startsWith(QLatin1String("trelvo render: ") + bad)) << run.describe().toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("house.png"))) << run.describe().toStdString();
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("house.png"))).isNull());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bad.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pyramid.png"))));
}

// Reads the header of the PNG by hand, because an image library would hide how the pixels are
// stored.
TEST(RenderOutput, PngIsAnEightBitPaletteImageOfTheBitmapsPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("chart.png")), bmp = dir.filePath(QStringLiteral("chart.bmp"));
    for (const QString& out : {png, bmp}) {
        const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), QStringLiteral("-o"), out,
                                          QStringLiteral("--axis-names"), QStringLiteral("--border")});
        ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    }
    const QByteArray file = fileContent(png);
    // Makes sure that the bytes looked at below exist.
    ASSERT_GT(file.size(), 26);
    // A PNG begins with 8 bytes of signature and the 4-byte length of its first chunk, so the
    // chunk's type is at 12. Its data start at 16 with width and height of 4 bytes each, which
    // puts the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(file.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(int(static_cast<unsigned char>(file[24])), 8) << "bit depth";
    EXPECT_EQ(int(static_cast<unsigned char>(file[25])), 3) << "colour type: palette";
    // A palette may cost no colour: the pixels have to be exactly those of the bitmap.
    expectSameImage(png, QImage(bmp).convertToFormat(QImage::Format_RGB32), "the PNG and the bitmap");
}

TEST(RenderOutput, JpegIsWrittenByTheViewerProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In capitals, so the test also shows that the case of the extension does not matter.
    const QString jpg = dir.filePath(QStringLiteral("chart.JPG"));
    const ProgramRun run = runTrelvo({QStringLiteral("render"), sample("house.txt"), QStringLiteral("-o"), jpg,
                                      QStringLiteral("--size"), QStringLiteral("320x240")});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    // The bytes with which a JPEG file starts. They show that the content, and not only the name,
    // is of that type.
    EXPECT_EQ(fileContent(jpg).left(3), QByteArray("\xFF\xD8\xFF")) << "a JPEG file";
    const QImage image(jpg);
    EXPECT_EQ(image.size(), QSize(320, 240));
    const QImage png = renderedAlone(sample("house.txt"), {QStringLiteral("--size"), QStringLiteral("320x240")});
    // Lossy, but the same picture: nearly every pixel within a few steps.
    int far = 0;
    // At most 2 per cent of the picture, 1535 of its 76800 pixels, may be far off.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const QColor a = image.pixelColor(x, y), b = png.pixelColor(x, y);
            // Adds 1 when the differences of the three channels come to more than 96 together: 40
            // + 30 + 20 = 90 passes, 40 + 40 + 20 = 100 counts.
            far += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 96;
        }
    EXPECT_LT(far, 320 * 240 / 50) << "pixels far from the PNG's";
}

// ldd also lists the libraries that other libraries bring in, so Qt must not come in through
// libtrelvo either. The two names that have to be there show that the list was really produced,
// without which the absence of Qt would mean nothing.
TEST(RenderProgram, LoadsNoQtLibrary)
{
    const ProgramRun ldd = runProgram(QStringLiteral("ldd"), {QStringLiteral(TRELVO_PROGRAM)});
    ASSERT_EQ(ldd.exitCode, 0) << ldd.describe().toStdString();
    EXPECT_TRUE(ldd.out.contains(QStringLiteral("libtrelvo.so"))) << ldd.out.toStdString();
    EXPECT_TRUE(ldd.out.contains(QStringLiteral("libpng"))) << ldd.out.toStdString();
    EXPECT_FALSE(ldd.out.contains(QStringLiteral("Qt"), Qt::CaseInsensitive)) << ldd.out.toStdString();
}

TEST(ProgramCommandLine, HelpAndVersionNeedNoDisplay)
{
    // Both programs, started with nothing that names a display.
    for (const char* program : {TRELVO_PROGRAM, TRELVO_VIEWER_PROGRAM}) {
        // env removes the three variables for the started program only and leaves the environment
        // of the test as it was. The program's path comes last, so that what is added after it
        // goes to the program and not to env.
        const QStringList noDisplay{QStringLiteral("-u"), QStringLiteral("DISPLAY"), QStringLiteral("-u"),
                                    QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("-u"),
                                    QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(program)};
        const ProgramRun help = runProgram(QStringLiteral("env"), noDisplay + QStringList{QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << program << "\n" << help.describe().toStdString();
        // Asked of both programs: either one has to introduce itself as trelvo and mention the
        // render command.
        EXPECT_TRUE(help.out.startsWith(QLatin1String("usage: trelvo ")) && help.out.contains(QLatin1String("render")))
            << help.describe().toStdString();
        EXPECT_TRUE(help.err.isEmpty()) << help.describe().toStdString();
        const ProgramRun version = runProgram(QStringLiteral("env"), noDisplay + QStringList{QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode, 0) << version.describe().toStdString();
        // Compared as a whole, so an extra line or a missing line end fails. The version is a
        // macro joined to the text at compile time and must be a string literal.
        EXPECT_EQ(version.out, QStringLiteral("trelvo " TRELVO_PROJECT_VERSION "\n")) << version.describe().toStdString();
    }
}
