/*
 * Joins a Trelvoctl to a Qt widget: Qt's events and the widget's methods go in to the control, and
 * its events, notifications and change notices come out as signals. Methods such as fitToFigure
 * run the control through call(), which can rethrow an Error, while the show, resize, paint and
 * focus handlers run it through lifecycle(), which hands failures to the host. After a failure
 * both compare the properties with m_seen, the last values seen, so that values stored before it
 * are still notified. m_instanceReady makes call() run InitProperties first when neither a new nor
 * a restored instance was chosen.
 */
#include "trelvo-qt/TrelvoWidget.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo/automation/MemberTable.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/EventSink.h"

#include <QFocusEvent>
#include <QMetaProperty>
#include <QPainter>
#include <QPaintEvent>
#include <QShowEvent>
#include <cmath>
#include <type_traits>

namespace trelvo {

/// Raises the control's events as the widget's signals, passing the
/// control's variables on by reference.
class TrelvoWidget::Events : public EventSink {
public:
    explicit Events(TrelvoWidget& widget) : w(widget) {}

    // The emit returns only after directly connected slots have run, so what they wrote into the
    // references is there when the control goes on.
    void LineSelected(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, std::int16_t& width,
                      std::int32_t& color) override
    {
        emit w.LineSelected(x1, y1, z1, x2, y2, z2, width, color);
    }
    void PointSelected(double& x, double& y, double& z, std::int16_t& width, std::int32_t& color) override
    {
        emit w.PointSelected(x, y, z, width, color);
    }
    void WriteProperties(PropertyBag& PropBag) override { emit w.WriteProperties(PropBag); }
    void Resize() override { emit w.Resize(); }
    void ReadProperties(PropertyBag& PropBag) override { emit w.ReadProperties(PropBag); }
    void Paint() override { emit w.Paint(); }
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        emit w.MouseUp(Button, Shift, x, y);
    }
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        emit w.MouseMove(Button, Shift, x, y);
    }
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        emit w.MouseDown(Button, Shift, x, y);
    }
    void KeyUp(std::int16_t& KeyCode, std::int16_t& Shift) override { emit w.KeyUp(KeyCode, Shift); }
    void KeyPress(std::int16_t& KeyAscii) override { emit w.KeyPress(KeyAscii); }
    void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) override { emit w.KeyDown(KeyCode, Shift); }
    void InitProperties() override { emit w.InitProperties(); }
    void DblClick() override { emit w.DblClick(); }
    void Click() override { emit w.Click(); }
    void Change() override { emit w.Change(); }

private:
    TrelvoWidget& w;
};

/// Passes the control's change notices on: the NOTIFY signals of the
/// properties they name, and viewChanged and figureChanged.
class TrelvoWidget::Notices : public ChangeListener {
public:
    explicit Notices(TrelvoWidget& widget) : w(widget) {}

    void viewChanged(unsigned values) override { w.onViewChanged(values); }
    void viewAdjusted() override { emit w.viewAdjusted(); }
    // No mask tells which properties were replaced, so every one with a NOTIFY signal is compared.
    void propertiesReplaced() override { w.emitChangedProperties(); }
    void figureChanged(FigureChange change) override { emit w.figureChanged(static_cast<int>(change)); }

private:
    TrelvoWidget& w;
};

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // With a plain x == y a NaN would differ from itself and be notified at each comparison.
        // Other doubles are compared exactly, so 1.0 and 1.0000001 count as a change.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

} // namespace

TrelvoWidget::TrelvoWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_host = std::make_unique<QtHost>(this);
    m_events = std::make_unique<Events>(*this);
    // Connected before the control is built, so that errors the host raises while Initialize runs
    // are already recorded.
    connect(m_host.get(), &QtHost::propertyNotified, this, &TrelvoWidget::onNotified, Qt::DirectConnection);
    connect(m_host.get(), &QtHost::errorRaised, this, &TrelvoWidget::recordError, Qt::DirectConnection);
    // Initialize runs here.
    m_control = std::make_unique<Trelvoctl>(*m_host);
    m_control->setEventSink(m_events.get());
    // Needs the control, because the getters read from it, and comes before the listener is set,
    // because its notices are compared with the values stored here.
    seedProperties();
    m_notices = std::make_unique<Notices>(*this);
    m_control->setChangeListener(m_notices.get());
}

TrelvoWidget::~TrelvoWidget()
{
    // The listener goes first, so that the control's teardown sends no change notices to a widget
    // being destroyed. The sink and the host stay until the control is gone, because it was given
    // both.
    m_control->setChangeListener(nullptr);
    m_control.reset();
    m_notices.reset();
    m_events.reset();
    m_host.reset();
}

ChartWindow& TrelvoWidget::chartWindow() const
{
    // Relies on the window of the chart surface being a ChartWindow; for another type the
    // reference cast throws std::bad_cast.
    return dynamic_cast<ChartWindow&>(m_control->PictWChart().window());
}

// At 15 twips per pixel this gives 5892 / 15 = 392.8, rounded to 393, by 5640 / 15 = 376 pixels.
QSize TrelvoWidget::sizeHint() const
{
    // A newly placed control is 5892 x 5640 twips.
    return QSize(static_cast<int>(std::lround(5892 / m_host->twipsPerPixelX())),
                 static_cast<int>(std::lround(5640 / m_host->twipsPerPixelY())));
}

// Runs one control call on behalf of a caller. R must be void or default-constructible, as a
// failure that is not rethrown returns R{}. Only Error is caught here; other exceptions pass
// through unrecorded.
template <typename F>
auto TrelvoWidget::call(F&& f) -> decltype(f())
{
    using R = decltype(f());
    // A host that sets a property or calls a method before choosing new or
    // restored (a uic-generated form does) gets a new instance first, so the
    // first show does not reset what it set.
    if (!m_instanceReady)
        newInstance();
    m_lastError.clear();
    m_lastErrorCategory = -1;
    try {
        return f();
    } catch (const Error& e) {
        // Recorded before the rethrow, so lastError() and errorRaised tell of the error whether or
        // not it is thrown.
        recordError(QString::fromUtf8(e.what()), static_cast<int>(e.category()));
        // A call that failed part-way may have stored a value it never got to notify.
        emitChangedProperties();
        if (m_throwOnError)
            throw;
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
}

// Ignores throwOnError and, unlike call(), catches every exception, keeps the last error when f
// succeeds and makes no instance.
template <typename F>
void TrelvoWidget::lifecycle(const char* what, F&& f)
{
    // Called from Qt's event handlers, which must not see an exception.
    try {
        f();
    } catch (...) {
        m_host->reportError(std::current_exception(), what);
        emitChangedProperties();
    }
}

void TrelvoWidget::recordError(const QString& message, int category)
{
    // Stored before the signal, so a slot on errorRaised can already read this error through
    // lastError() and lastErrorCategory().
    m_lastError = message;
    m_lastErrorCategory = category;
    emit errorRaised(message, category);
}

void TrelvoWidget::seedProperties()
{
    const QMetaObject& mo = TrelvoWidget::staticMetaObject;
    // Indexed by absolute meta-property index: the first propertyOffset() entries, for inherited
    // properties, stay unused, and no index needs shifting.
    m_seen.assign(static_cast<std::size_t>(mo.propertyCount()), QVariant());
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (p.hasNotifySignal())
            m_seen[static_cast<std::size_t>(i)] = p.read(this);
    }
}

void TrelvoWidget::emitIfChanged(int index)
{
    if (!m_control || m_seen.empty())
        return;
    const QMetaProperty p = TrelvoWidget::staticMetaObject.property(index);
    QVariant now = p.read(this);
    QVariant& seen = m_seen[static_cast<std::size_t>(index)];
    if (sameValue(now, seen))
        return;
    // Stored before the signal goes out, so a slot that causes another comparison finds the new
    // value already known and is not notified twice.
    seen = std::move(now);
    p.notifySignal().invoke(this, Qt::DirectConnection);
}

// Reads every notifying property, so it serves the cases that do not tell which one changed. Where
// a mask is known, onViewChanged reads fewer.
void TrelvoWidget::emitChangedProperties()
{
    const QMetaObject& mo = TrelvoWidget::staticMetaObject;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
        if (mo.property(i).hasNotifySignal())
            emitIfChanged(i);
}

void TrelvoWidget::onViewChanged(unsigned values)
{
    // The properties behind each view value (the zoom and the pan are none), by meta-property index.
    struct Behind {
        unsigned notices;
        int property;
    };
    // Built at the first notice and shared by all widgets, since the indexes belong to the class.
    // A set bit only selects candidates: with values 6 and notices 2, 6 & 2 is 2, so the property
    // is compared, and it is signalled only if its value differs.
    static const std::vector<Behind> behind = [] {
        std::vector<Behind> out;
        for (const MemberEntry& m : trelvoctlMembers())
            if (m.notices != 0)
                out.push_back({m.notices, TrelvoWidget::staticMetaObject.indexOfProperty(m.name)});
        return out;
    }();
    for (const Behind& b : behind)
        if ((values & b.notices) != 0)
            emitIfChanged(b.property);
    // Sent even when no property differed, as after a zoom or a pan, and after the property
    // signals.
    emit viewChanged();
}

void TrelvoWidget::onNotified(const QString& name)
{
    // Initialize notifies before the widget has its control.
    if (!m_control || m_seen.empty())
        return;
    emit propertyNotified(name);
    const QMetaObject& mo = TrelvoWidget::staticMetaObject;
    const int i = mo.indexOfProperty(name.toUtf8().constData());
    // An unknown name gives -1 and an inherited property an index below the offset, so neither
    // goes further than propertyNotified.
    if (i < mo.propertyOffset())
        return;
    const QMetaProperty p = mo.property(i);
    if (!p.hasNotifySignal())
        return;
    // Unlike emitIfChanged, this signals an equal value too. Storing it as seen keeps a later
    // comparison from signalling the same change again.
    m_seen[static_cast<std::size_t>(i)] = p.read(this);
    p.notifySignal().invoke(this, Qt::DirectConnection);
}

void TrelvoWidget::newInstance()
{
    // Set before the call, because call() would otherwise find no instance and come back here
    // without end.
    m_instanceReady = true;
    call([&] { m_control->InitProperties(); });
}

void TrelvoWidget::restoreInstance(PropertyBag& bag)
{
    // Set first, so that call() does not run InitProperties ahead of the restore.
    m_instanceReady = true;
    call([&] { m_control->ReadProperties(bag); });
}

void TrelvoWidget::saveInstance(PropertyBag& bag)
{
    // On a widget with no instance yet, call() runs InitProperties first, so a new instance is
    // what gets saved.
    call([&] { m_control->WriteProperties(bag); });
}

void TrelvoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for instance when a minimised window is
    // restored, and do not run Show.
    if (m_shown || event->spontaneous())
        return;
    // Also lets paintEvent and setSmoothLines redraw, which they do not do before the first show.
    m_shown = true;
    if (!m_instanceReady)
        newInstance();
    lifecycle("Show", [&] { m_control->Show(); });
}

void TrelvoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize comes as the widget is shown: a new instance takes
    // its properties before it.
    if (!m_instanceReady)
        newInstance();
    lifecycle("Resize", [&] { m_control->Resize(); });
}

void TrelvoWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    // The chart shows its persistent image by itself; it needs the control's
    // Paint only if that image could not follow the chart window's size.
    if (m_shown) {
        Surface& chart = m_control->PictWChart();
        if (chart.device().width() != chart.innerWidthPixels() || chart.device().height() != chart.innerHeightPixels())
            lifecycle("Paint", [&] { m_control->Paint(); });
    }
}

void TrelvoWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Backtab from the chart lands here: go on to the widget before this one
    // instead of handing the focus straight back to the chart.
    if (event->reason() == Qt::BacktabFocusReason) {
        focusNextPrevChild(false);
        return;
    }
    lifecycle("GotFocus", [&] { m_control->GotFocus(); });
}

void TrelvoWidget::repaintChart()
{
    // Goes through call(), so a failure reaches the caller, whereas the Paint in paintEvent
    // reports to the host.
    call([&] { m_control->Paint(); });
}

// The control's properties and methods.
#include "trelvo-qt/TrelvoWidgetMemberDefinitions.inc"

void TrelvoWidget::resetView()
{
    call([&] { m_control->resetView(); });
}

// Comforts.
bool TrelvoWidget::modifiedKeysToHost() const { return m_control->interactionOptions().modifiedKeysToHost; }
bool TrelvoWidget::wheelZoom() const { return m_control->interactionOptions().wheelZoom; }
bool TrelvoWidget::zoomAboutPointer() const { return m_control->interactionOptions().zoomAboutPointer; }
bool TrelvoWidget::ctrlDragPans() const { return m_control->interactionOptions().ctrlDragPans; }
bool TrelvoWidget::liveTurning() const { return m_control->interactionOptions().liveTurning; }
double TrelvoWidget::pickTolerance() const { return m_control->interactionOptions().pickTolerance; }
double TrelvoWidget::turnDegreesPerPixel() const { return m_control->interactionOptions().turnDegreesPerPixel; }
bool TrelvoWidget::focusFollowsPointer() const { return m_control->interactionOptions().focusFollowsPointer; }

// Writes straight into the control's options and not through call(), so the last error stays and
// no instance is made. Setting the value already seen emits nothing. The name must match the
// Q_PROPERTY exactly, as it finds the stored value to compare with.
template <typename T>
void TrelvoWidget::setOption(T InteractionOptions::*option, T value, const char* property)
{
    m_control->interactionOptions().*option = value;
    emitIfChanged(staticMetaObject.indexOfProperty(property));
}

void TrelvoWidget::setModifiedKeysToHost(bool on)
{
    setOption(&InteractionOptions::modifiedKeysToHost, on, "modifiedKeysToHost");
}

void TrelvoWidget::setWheelZoom(bool on)
{
    setOption(&InteractionOptions::wheelZoom, on, "wheelZoom");
}

void TrelvoWidget::setZoomAboutPointer(bool on)
{
    setOption(&InteractionOptions::zoomAboutPointer, on, "zoomAboutPointer");
}

void TrelvoWidget::setCtrlDragPans(bool on)
{
    setOption(&InteractionOptions::ctrlDragPans, on, "ctrlDragPans");
}

void TrelvoWidget::setLiveTurning(bool on)
{
    setOption(&InteractionOptions::liveTurning, on, "liveTurning");
}

// The property reads back what takes effect.
void TrelvoWidget::setPickTolerance(double pixels)
{
    // The effective value is what gets stored and compared, so a request that comes to the same
    // effective value emits nothing.
    setOption(&InteractionOptions::pickTolerance, InteractionOptions::effectivePickTolerance(pixels), "pickTolerance");
}

void TrelvoWidget::setTurnDegreesPerPixel(double degrees)
{
    setOption(&InteractionOptions::turnDegreesPerPixel, InteractionOptions::effectiveTurnDegreesPerPixel(degrees),
              "turnDegreesPerPixel");
}

void TrelvoWidget::setFocusFollowsPointer(bool on)
{
    setOption(&InteractionOptions::focusFollowsPointer, on, "focusFollowsPointer");
}

bool TrelvoWidget::smoothLines() const
{
    return chartWindow().device().smoothLines();
}

void TrelvoWidget::setSmoothLines(bool on)
{
    if (on == smoothLines())
        return;
    // This flag lives in the chart's device and not in the interaction options, so setOption
    // cannot serve here.
    chartWindow().device().setSmoothLines(on);
    emitIfChanged(staticMetaObject.indexOfProperty("smoothLines"));
    if (m_shown)
        call([&] { m_control->Show3D(kTrue); });
}

void TrelvoWidget::fitToFigure()
{
    call([&] { m_control->fitToFigure(); });
}

void TrelvoWidget::deleteMarked()
{
    call([&] { m_control->deleteMarked(); });
}

// With throwOnError off, a load that throws an Error gives a default-constructed report, so
// lastError() is what tells of that failure.
QString TrelvoWidget::loadFigureReport(const QString& filename, qint16 changeXYZranges)
{
    // The report quotes the file's own bytes.
    return QString::fromLocal8Bit(
        call([&] { return m_control->loadFigureReport(QtHost::toFileName(filename), changeXYZranges); }));
}

} // namespace trelvo
