#include "trelvo/control/Trelvoctl.h"

#include "trelvo/control/TrelvoctlPrivate.h"
#include "trelvo/io/FigureFile.h"
#include "trelvo/io/WindowCapture.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/files/InputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace trelvo {

void Trelvoctl::SaveFigure(const std::string& filename)
{
    const ViewSettings& s = d->m_settings;
    const Figure& figure = d->m_figure;
    FigureFileData data;
    data.ranges = {s.m_Xmin, s.m_Xmax, s.m_Ymin, s.m_Ymax, s.m_Zmin, s.m_Zmax};
    // The tables as they stand, a pending compaction's duplicate included.
    for (int i = 1; i <= figure.pointCount(); ++i)
        data.points.push_back(figure.point(i));
    for (int i = 1; i <= figure.lineCount(); ++i)
        data.segments.push_back(figure.line(i));
    std::string text;
    try {
        text = writeFigureFile(data);
    } catch (const Error& e) {
        throw Error(e.category(), std::string("SaveFigure: ") + e.what());
    }
    writeFileAtomically(filename, text, "SaveFigure");
}

void Trelvoctl::LoadFigure(const std::string& filename, Flag16 changeXYZranges)
{
    loadFigureReport(filename, changeXYZranges);
}

std::string Trelvoctl::loadFigureReport(const std::string& filename, Flag16 changeXYZranges)
{
    // Adds what the reader hands over as it goes, so that a failure keeps
    // everything taken before it.
    class Loader : public FigureFileSink {
    public:
        Loader(TrelvoctlPrivate& control, std::int16_t offset, bool takeRanges)
            : m_control(control), m_offset(offset), m_takeRanges(takeRanges)
        {
        }

        void range(int index, double value) override
        {
            if (!m_takeRanges)
                return;
            ViewSettings& s = m_control.m_settings;
            double* const fields[6] = {&s.m_Xmin, &s.m_Xmax, &s.m_Ymin, &s.m_Ymax, &s.m_Zmin, &s.m_Zmax};
            *fields[index] = value;
            m_control.viewChanged(ViewValue::Ranges);
        }

        void rangesComplete() override
        {
            if (!m_takeRanges)
                return;
            m_control.setRanges3D();
            m_control.q.Show3D(kTrue);
        }

        void pointCount(std::int16_t count) override
        {
            m_count = count;
            m_stored.assign(count > 0 ? count + 1 : 1, false);
        }

        void point(int number, const Point3D& p) override
        {
            // A refused point is simply not added; the table tells whether it was.
            const std::int16_t before = m_control.m_figure.pointCount();
            m_control.q.AddPoint3D(p.x, p.y, p.z, p.width, p.color);
            m_stored[number] = m_control.m_figure.pointCount() == before + 1;
        }

        void segment(int, const Segment3D& s) override
        {
            // Both sums are taken before anything else: one beyond 16 bits ends the load.
            const std::int16_t p1 = offsetSum(s.p1);
            const std::int16_t p2 = offsetSum(s.p2);
            // A segment must join points of this load, never a point that does not exist.
            if (!loaded(s.p1) || !loaded(s.p2))
                return;
            m_control.q.AddLine3DbyPoints(p1, p2, s.width, s.color);
        }

    private:
        std::int16_t offsetSum(std::int16_t p) const
        {
            const int sum = m_offset + p;
            if (sum > std::numeric_limits<std::int16_t>::max() || sum < std::numeric_limits<std::int16_t>::min())
                throw Error(ErrorCategory::Overflow, "LoadFigure: point number " + std::to_string(p) + " + "
                                                         + std::to_string(m_offset) + " overflows");
            return static_cast<std::int16_t>(sum);
        }

        bool loaded(std::int16_t p) const { return p >= 1 && p <= m_count && m_stored[p]; }

        TrelvoctlPrivate& m_control;
        const std::int16_t m_offset;
        const bool m_takeRanges;
        std::int16_t m_count = 0;
        std::vector<bool> m_stored;
    };

    try {
        // The offset must count the points as they will be after any pending compaction.
        completePendingCompactions();
        const std::int16_t offset = d->m_figure.pointCount();
        // Only a regular file: a FIFO or a device could hold the load for ever.
        InputFile in(filename, ErrorCategory::FileNotFound, "");
        Loader loader(*d, offset, changeXYZranges != 0);
        readFigureFile(in.stream(), loader);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "LoadFigure: unexpected failure";
    }
}

namespace {

// The new picture replaces, and so releases, the one captured before.
void captureInto(Host& host, Surface& chart, Surface& holder)
{
    holder.setPicture(std::make_shared<const Picture>(grabWindowImage(host, chart.window())));
}

// The picture the holder has now: a yield may have let another capture replace it.
std::shared_ptr<const Picture> heldPicture(Surface& holder, const char* operation)
{
    std::shared_ptr<const Picture> picture = holder.picture();
    if (!picture)
        throw Error(ErrorCategory::InvalidPicture, std::string(operation) + ": PicToPrint holds no picture");
    return picture;
}

} // namespace

void Trelvoctl::SaveImage(const std::string& filename)
{
    Host& host = d->m_host;
    host.yield();
    captureInto(host, *d->m_chart, *d->m_printHolder);
    host.yield();
    host.savePicture(*heldPicture(*d->m_printHolder, "SaveImage"), filename);
    host.yield();
}

void Trelvoctl::PrintImage()
{
    Host& host = d->m_host;
    host.yield();
    captureInto(host, *d->m_chart, *d->m_printHolder);
    host.yield();
    host.defaultPrinter().paintPicture(*heldPicture(*d->m_printHolder, "PrintImage"), 0, 0);
    host.yield();
    host.defaultPrinter().endDoc();
    host.yield();
}

} // namespace trelvo
