#include "trelvo/control/Trelvoctl.h"

#include "trelvo/io/FigureFile.h"
#include "trelvo/io/WindowCapture.h"
#include "trelvo/platform/AtomicFile.h"
#include "trelvo/platform/Error.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <variant>
#include <vector>

namespace trelvo {

// --- Figure file -----------------------------------------------------------

void Trelvoctl::SaveFigure(const std::string& filename)
{
    FigureFileData data;
    data.ranges = {m_settings.m_Xmin, m_settings.m_Xmax, m_settings.m_Ymin,
                   m_settings.m_Ymax, m_settings.m_Zmin, m_settings.m_Zmax};
    // The tables as they stand, a pending compaction's duplicate included.
    const FigureTables& t = tables();
    for (int i = 1; i <= t.pointCount(); ++i)
        data.points.push_back(t.point(i));
    for (int i = 1; i <= t.lineCount(); ++i)
        data.segments.push_back(t.line(i));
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
        Loader(Trelvoctl& control, std::int16_t offset, bool takeRanges)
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
            m_control.Show3D(kTrue);
        }

        void pointCount(std::int16_t count) override
        {
            m_count = count;
            m_stored.assign(count > 0 ? count + 1 : 1, false);
        }

        void point(int number, const Point3D& p) override
        {
            // A refused point is simply not added; the table tells whether it was.
            const std::int16_t before = m_control.tables().pointCount();
            m_control.AddPoint3D(p.x, p.y, p.z, p.width, p.color);
            m_stored[number] = m_control.tables().pointCount() == before + 1;
        }

        void segment(int, const Segment3D& s) override
        {
            const std::int16_t p1 = tableIndex(s.p1);
            const std::int16_t p2 = tableIndex(s.p2);
            // A segment must join points of this load, never a point that does not exist.
            if (p1 == 0 || p2 == 0)
                return;
            m_control.AddLine3DbyPoints(p1, p2, s.width, s.color);
        }

    private:
        std::int16_t tableIndex(std::int16_t p) const
        {
            if (p < 1 || p > m_count || !m_stored[p])
                return 0;
            const int sum = m_offset + p;
            if (sum > std::numeric_limits<std::int16_t>::max())
                throw Error(ErrorCategory::Overflow, "LoadFigure: point number overflow");
            return static_cast<std::int16_t>(sum);
        }

        Trelvoctl& m_control;
        const std::int16_t m_offset;
        const bool m_takeRanges;
        std::int16_t m_count = 0;
        std::vector<bool> m_stored;
    };

    try {
        // The offset must count the points as they will be after any pending compaction.
        completePendingCompactions();
        const std::int16_t offset = tables().pointCount();
        std::error_code ec;
        if (std::filesystem::is_directory(filename, ec))
            throw Error(ErrorCategory::FileNotFound, "cannot open '" + filename + "': it is a folder");
        std::ifstream in(filename, std::ios::binary);
        if (!in) {
            const int err = errno;
            throw Error(ErrorCategory::FileNotFound, "cannot open '" + filename + "': " + std::strerror(err));
        }
        Loader loader(*this, offset, changeXYZranges != 0);
        readFigureFile(in, loader);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "LoadFigure: unexpected failure";
    }
}

// --- Property persistence --------------------------------------------------

namespace {

struct FlagField {
    Flag16* field;
};

using FieldRef = std::variant<double*, FlagField, std::int32_t*, std::int16_t*, std::string*>;

struct PersistedField {
    const char* key;
    FieldRef field;
    Variant defaultValue;
};

Variant stored(const FieldRef& ref)
{
    struct {
        Variant operator()(double* f) const { return *f; }
        Variant operator()(FlagField f) const { return Bool16{*f.field}; }
        Variant operator()(std::int32_t* f) const { return *f; }
        Variant operator()(std::int16_t* f) const { return *f; }
        Variant operator()(std::string* f) const { return *f; }
    } toVariant;
    return std::visit(toVariant, ref);
}

void assign(const FieldRef& ref, const Variant& v)
{
    struct {
        const Variant& v;
        void operator()(double* f) const { *f = v.toDouble(); }
        void operator()(FlagField f) const { *f.field = v.toFlag16(); }
        void operator()(std::int32_t* f) const { *f = v.toInt32(); }
        void operator()(std::int16_t* f) const { *f = v.toInt16(); }
        void operator()(std::string* f) const { *f = v.toString(); }
    } fromVariant{v};
    std::visit(fromVariant, ref);
}

// The persisted values in the order both handlers visit them, each with the
// default the bag is given, in the default's own type.
std::array<PersistedField, 22> persistedFields(ViewSettings& s, Color32& lineColor, Color32& backColor,
                                               std::string& pictureFileName, std::int16_t& borderStyle,
                                               Flag16& selectLine, Flag16& selectPoint)
{
    const Bool16 yes{kTrue}, no{kFalse};
    return {{
        {"Xmin", &s.m_Xmin, std::int16_t(-10)},
        {"Xmax", &s.m_Xmax, std::int16_t(10)},
        {"Ymin", &s.m_Ymin, std::int16_t(-10)},
        {"Ymax", &s.m_Ymax, std::int16_t(10)},
        {"Zmin", &s.m_Zmin, std::int16_t(-10)},
        {"Zmax", &s.m_Zmax, std::int16_t(10)},
        {"show3DplaneXY", FlagField{&s.m_show3DplaneXY}, yes},
        {"drawXYZproportional2Ranges", FlagField{&s.m_drawXYZproportional2Ranges}, yes},
        {"show3Dboundaries", FlagField{&s.m_show3Dboundaries}, yes},
        {"show3Daxes", FlagField{&s.m_show3Daxes}, yes},
        {"angle1", &s.m_angle1, std::int16_t(-35)},
        {"angle2", &s.m_angle2, std::int16_t(65)},
        {"isPerspective", FlagField{&s.m_isPerspective}, no},
        {"LineColor", &lineColor, std::int16_t(0)},
        {"BackColor", &backColor, std::int32_t(0xFFFFFF)},
        {"PictureFileName", &pictureFileName, std::string()},
        {"distanceP", &s.m_distanceP, std::int16_t(100)},
        {"distanceO", &s.m_distanceO, std::int16_t(120)},
        {"BorderStyle", &borderStyle, std::int16_t(1)},
        {"show3DaxesNames", FlagField{&s.m_show3DaxesNames}, no},
        {"SelectLineByMouse", FlagField{&selectLine}, yes},
        {"SelectPointByMouse", FlagField{&selectPoint}, yes},
    }};
}

} // namespace

void Trelvoctl::WriteProperties(PropertyBag& PropBag)
{
    for (const PersistedField& f : persistedFields(m_settings, m_LineColor, m_BackColor, m_PictureFileName,
                                                   m_BorderStyle, m_SelectLineByMouse, m_SelectPointByMouse))
        PropBag.WriteProperty(f.key, stored(f.field), f.defaultValue);
}

void Trelvoctl::ReadProperties(PropertyBag& PropBag)
{
    // Straight into the fields: no setter, no redraw, no notification; Show applies them.
    for (const PersistedField& f : persistedFields(m_settings, m_LineColor, m_BackColor, m_PictureFileName,
                                                   m_BorderStyle, m_SelectLineByMouse, m_SelectPointByMouse)) {
        const Variant v = PropBag.ReadProperty(f.key, f.defaultValue);
        try {
            assign(f.field, v);
        } catch (const Error& e) {
            throw Error(e.category(), std::string("ReadProperties: ") + f.key + ": " + e.what());
        }
    }
    if (m_listener)
        m_listener->propertiesReplaced();
}

// --- Image capture, saving and printing ------------------------------------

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
    m_host.yield();
    captureInto(m_host, *m_chart, *m_printHolder);
    m_host.yield();
    m_host.savePicture(*heldPicture(*m_printHolder, "SaveImage"), filename);
    m_host.yield();
}

void Trelvoctl::PrintImage()
{
    m_host.yield();
    captureInto(m_host, *m_chart, *m_printHolder);
    m_host.yield();
    m_host.defaultPrinter().paintPicture(*heldPicture(*m_printHolder, "PrintImage"), 0, 0);
    m_host.yield();
    m_host.defaultPrinter().endDoc();
    m_host.yield();
}

} // namespace trelvo
