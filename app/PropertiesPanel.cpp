/*
 * Builds a form of editors over a TrelvoWidget and keeps the two in step in both directions. An
 * edit in a field goes through apply or writeProperty to the widget's setter, and ends in edited
 * or in failed with the reason. The widget's change signals come back to refresh the fields,
 * mostly with the field's signals blocked so that a refresh is not taken for another edit. The
 * constructor lays out the fixed groups, and addOtherProperties later adds editors for writable
 * members that have no object of their own name in the window. The widget holds the values; a
 * field shows a copy, which is read again after a refused number.
 */
#include "PropertiesPanel.h"

#include "Angles.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/automation/MemberTable.h"
#include "trelvo/platform/basics/Error.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <limits>

namespace trelvo::app {

// One number field described by data, so that addNumber can build ranges, angles and distances
// alike. The member pointers name the widget's getter, setter and change signal; a null otherEnd
// means the value has no partner to be checked against.
struct PropertiesPanel::NumberSpec {
    // Also becomes the box's object name, which numberField and addOtherProperties look up.
    const char* property;
    QString label;
    double (TrelvoWidget::*get)() const;
    void (TrelvoWidget::*set)(double);
    void (TrelvoWidget::*changed)();
    double minimum, maximum;
    bool angle = false; ///< shown in (-180, 180]
    /// A range's other end, which this one may not pass, and the label it goes by.
    double (TrelvoWidget::*otherEnd)() const = nullptr;
    QString otherLabel = {};
    // True for a minimum, which must not exceed otherEnd; false for a maximum, which must not be
    // below it. It has no meaning while otherEnd is null.
    bool lowerEnd = false;
};

namespace {

// The bound for values with no limit of their own here. The spin box needs some range, and without
// one QDoubleSpinBox would clamp to 0 to 99.99.
constexpr double kBig = 1e9;

/// A spin box that shows plainly that it has the keyboard focus, and takes
/// neither the focus nor a change from a wheel turned over it on the way to
/// somewhere else.
template <typename Box>
class FocusedBox : public Box {
public:
    // StrongFocus takes focus by Tab and click but, unlike WheelFocus, not by the wheel.
    explicit FocusedBox(QWidget* parent) : Box(parent) { this->setFocusPolicy(Qt::StrongFocus); }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        Box::focusInEvent(event);
        // Where the keys go is seen at a glance: the field takes a tint of the selection colour.
        QPalette p = this->palette();
        const QColor base = p.color(QPalette::Base), mark = p.color(QPalette::Highlight);
        // Three parts base to one part highlight, in whole numbers: a white base (255, 255, 255)
        // with a highlight of (0, 120, 215) gives (191, 221, 245).
        p.setColor(QPalette::Base, QColor((base.red() * 3 + mark.red()) / 4, (base.green() * 3 + mark.green()) / 4,
                                          (base.blue() * 3 + mark.blue()) / 4));
        this->setPalette(p);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Box::focusOutEvent(event);
        // An empty palette drops the tint and lets the box inherit its colours again. Without this
        // the next focusInEvent would mix the highlight into a base already tinted, and the field
        // would darken or shift with each visit.
        this->setPalette(QPalette());
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // An ignored wheel event goes on to the parent, so a scrolling area around the panel can
        // still scroll.
        if (this->hasFocus())
            Box::wheelEvent(event);
        else
            event->ignore();
    }
};

/// Shows a value without the trailing zeros of its decimals ("-10", "2.5").
class NumberBox : public FocusedBox<QDoubleSpinBox> {
public:
    using FocusedBox::FocusedBox;

    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', decimals());
        const QString point = locale().decimalPoint();
        // Zeros are cut only behind a decimal point, or "100" with no decimals would become "1".
        // With four decimals "-10.0000" shrinks to "-10." and then to "-10", while "2.5000" stops
        // at "2.5". The point is taken from the locale, since it may be a comma.
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        return text;
    }
};

/// A Color32 (0x00BBGGRR or a system-colour reference) as the chart shows it.
QColor shownColour(TrelvoWidget& widget, qint32 color)
{
    return toQColor(widget.control().PictWChart().resolve(color));
}

void paintSwatch(QPushButton* button, const QColor& colour, qint32 value)
{
    QPixmap swatch(28, 14);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setText(colour.name(QColor::HexRgb).toUpper());
    // The top bit marks a reference to a system colour, whose index is in the low byte: 0x80000005
    // gets the tooltip "System colour 5". The swatch and the text show the resolved colour in
    // either case.
    const bool system = (static_cast<quint32>(value) & 0x80000000u) != 0;
    button->setToolTip(system ? PropertiesPanel::tr("System colour %1").arg(value & 0xFF) : colour.name());
}

} // namespace

PropertiesPanel::PropertiesPanel(TrelvoWidget& widget, QWidget* parent) : QWidget(parent), m_widget(widget)
{
    setObjectName(QStringLiteral("propertiesPanel"));
    auto* layout = new QVBoxLayout(this);

    auto* ranges = new QGroupBox(tr("Ranges"), this);
    auto* rangeForm = new QFormLayout(ranges);
    const NumberSpec rangeSpecs[] = {
        {"Xmin", tr("X min"), &TrelvoWidget::Xmin, &TrelvoWidget::setXmin, &TrelvoWidget::XminChanged, -kBig, kBig,
         false, &TrelvoWidget::Xmax, tr("X max"), true},
        {"Xmax", tr("X max"), &TrelvoWidget::Xmax, &TrelvoWidget::setXmax, &TrelvoWidget::XmaxChanged, -kBig, kBig,
         false, &TrelvoWidget::Xmin, tr("X min"), false},
        {"Ymin", tr("Y min"), &TrelvoWidget::Ymin, &TrelvoWidget::setYmin, &TrelvoWidget::YminChanged, -kBig, kBig,
         false, &TrelvoWidget::Ymax, tr("Y max"), true},
        {"Ymax", tr("Y max"), &TrelvoWidget::Ymax, &TrelvoWidget::setYmax, &TrelvoWidget::YmaxChanged, -kBig, kBig,
         false, &TrelvoWidget::Ymin, tr("Y min"), false},
        {"Zmin", tr("Z min"), &TrelvoWidget::Zmin, &TrelvoWidget::setZmin, &TrelvoWidget::ZminChanged, -kBig, kBig,
         false, &TrelvoWidget::Zmax, tr("Z max"), true},
        {"Zmax", tr("Z max"), &TrelvoWidget::Zmax, &TrelvoWidget::setZmax, &TrelvoWidget::ZmaxChanged, -kBig, kBig,
         false, &TrelvoWidget::Zmin, tr("Z min"), false},
    };
    for (const NumberSpec& s : rangeSpecs)
        addNumber(rangeForm, s);
    layout->addWidget(ranges);

    auto* view = new QGroupBox(tr("View"), this);
    auto* viewForm = new QFormLayout(view);
    const NumberSpec viewSpecs[] = {
        {"angle1", tr("Angle 1 (°)"), &TrelvoWidget::angle1, &TrelvoWidget::setAngle1, &TrelvoWidget::angle1Changed,
         -kBig, kBig, true},
        {"angle2", tr("Angle 2 (°)"), &TrelvoWidget::angle2, &TrelvoWidget::setAngle2, &TrelvoWidget::angle2Changed,
         -kBig, kBig, true},
        {"distanceO", tr("Eye distance"), &TrelvoWidget::distanceO, &TrelvoWidget::setDistanceO,
         &TrelvoWidget::distanceOChanged, -kBig, kBig},
        {"distanceP", tr("Plane distance"), &TrelvoWidget::distanceP, &TrelvoWidget::setDistanceP,
         &TrelvoWidget::distancePChanged, -kBig, kBig},
    };
    for (const NumberSpec& s : viewSpecs)
        addNumber(viewForm, s);
    layout->addWidget(view);

    auto* look = new QGroupBox(tr("Appearance"), this);
    auto* lookForm = new QFormLayout(look);
    m_lineColour = new QPushButton(look);
    m_lineColour->setObjectName(QStringLiteral("LineColor"));
    m_backColour = new QPushButton(look);
    m_backColour->setObjectName(QStringLiteral("BackColor"));
    lookForm->addRow(tr("New segments"), m_lineColour);
    lookForm->addRow(tr("Background"), m_backColour);
    m_border = new QCheckBox(tr("Single-line border"), look);
    m_border->setObjectName(QStringLiteral("BorderStyle"));
    lookForm->addRow(QString(), m_border);
    m_picture = new QLineEdit(look);
    m_picture->setObjectName(QStringLiteral("PictureFileName"));
    // The name changes through Choose and Clear, so that a half-typed path is never handed to the
    // widget.
    m_picture->setReadOnly(true);
    m_picture->setPlaceholderText(tr("none"));
    auto* browse = new QPushButton(tr("Choose…"), look);
    auto* clear = new QPushButton(tr("Clear"), look);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(browse);
    pictureRow->addWidget(clear);
    lookForm->addRow(tr("Picture"), m_picture);
    lookForm->addRow(QString(), pictureRow);
    layout->addWidget(look);
    // The stretch must stay the last item of the layout: addOtherProperties inserts its group just
    // before it.
    layout->addStretch(1);

    connect(m_lineColour, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(m_backColour, &QPushButton::clicked, this, [this] { chooseColour(true); });
    // Only a change by the user gets here, because refreshBorder blocks the box's signals while it
    // sets the mark.
    connect(m_border, &QCheckBox::toggled, this, [this](bool on) {
        apply(tr("Border"), [&] { m_widget.setBorderStyle(on ? 1 : 0); });
    });
    connect(browse, &QPushButton::clicked, this, &PropertiesPanel::choosePicture);
    connect(clear, &QPushButton::clicked, this, [this] { setPicture(QString()); });

    connect(&m_widget, &TrelvoWidget::LineColorChanged, this, &PropertiesPanel::refreshColours);
    connect(&m_widget, &TrelvoWidget::BackColorChanged, this, &PropertiesPanel::refreshColours);
    connect(&m_widget, &TrelvoWidget::BorderStyleChanged, this, &PropertiesPanel::refreshBorder);
    connect(&m_widget, &TrelvoWidget::PictureFileNameChanged, this, &PropertiesPanel::refreshPicture);
    // The signals report later changes, so the first values have to be fetched here.
    refreshColours();
    refreshBorder();
    refreshPicture();
}

// Adds one box to the form and ties it to the widget both ways. The first value is set before
// valueChanged is connected, so filling the box does not count as an edit.
void PropertiesPanel::addNumber(QFormLayout* form, const NumberSpec& spec)
{
    auto* box = new NumberBox(this);
    box->setObjectName(QString::fromLatin1(spec.property));
    box->setRange(spec.minimum, spec.maximum);
    box->setDecimals(4);
    // Without keyboard tracking valueChanged waits until the entry is finished. Otherwise typing
    // 15 would first apply 1, which could be refused against the other end of the range and put
    // back in the middle of typing.
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    auto get = spec.get;
    auto set = spec.set;
    const bool angle = spec.angle;
    // What the box shows of the control's value.
    auto shown = [this, get, angle] {
        // Not .* on the member: see MainWindow's switches (a g++ 12 sanitizer fault).
        const double v = std::invoke(get, m_widget);
        return angle ? shownAngle(v) : v;
    };
    box->setValue(shown());
    form->addRow(spec.label, box);
    m_numbers.emplace_back(QString::fromLatin1(spec.property), box);

    // The lambdas below take copies of the spec's fields, because the spec lies in a local array
    // of the constructor that is gone when they run.
    const QString label = spec.label;
    const auto otherEnd = spec.otherEnd;
    const QString otherLabel = spec.otherLabel;
    const bool lowerEnd = spec.lowerEnd;
    // Carries a change made elsewhere into the box. A NaN or infinite value is not shown and
    // leaves the box as it was; the blocker keeps setValue from coming back as an edit.
    connect(&m_widget, spec.changed, box, [box, shown] {
        const double v = shown();
        if (std::isfinite(v) && box->value() != v) {
            const QSignalBlocker block(box);
            box->setValue(v);
        }
    });
    // Takes the user's value to the widget. A box value of 1.2346 against 1.23456 in the widget
    // differs by 0.00004 and is dropped, so the finer value survives. Anything else is checked
    // against the other end, applied, and then read back.
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, box, set, shown, label, otherEnd, otherLabel, lowerEnd](double v) {
        // The box shows 4 decimals; a value it merely rounded is no edit.
        if (std::fabs(shown() - v) < 0.5e-4)
            return;
        // Shows what the widget now holds, whether it took the value, refused it or, for an angle,
        // is shown differently: 270 typed comes back as -90.
        const auto putBack = [&] {
            const QSignalBlocker block(box);
            box->setValue(shown());
        };
        // Equal ends pass this check and are left to the setter. With X max at 10, an X min of 12
        // is refused here and one of 10 goes on. The box is put back before failed is emitted, so
        // a receiver already finds the old value in it.
        if (otherEnd) {
            const double other = std::invoke(otherEnd, m_widget);
            if (lowerEnd ? v > other : v < other) {
                putBack();
                emit failed(label, (lowerEnd ? tr("%1 cannot be above %2 (%3): %4 was not taken.")
                                             : tr("%1 cannot be below %2 (%3): %4 was not taken."))
                                       .arg(label, otherLabel, box->textFromValue(other), box->textFromValue(v)));
                return;
            }
            // Refers to locals of this call, so m_rangeEditing has to run it before returning and
            // must not keep it for later.
            const auto setRange = [&] { apply(label, [&] { std::invoke(set, m_widget, v); }); };
            if (m_rangeEditing)
                m_rangeEditing(tr("Set %1").arg(label), setRange);
            else
                setRange();
        } else {
            apply(label, [&] { std::invoke(set, m_widget, v); });
        }
        putBack();
    });
}

// Finds a box made by addNumber by its property name, with case mattering. Returns null for other
// names, including the number fields that addOtherProperties makes.
QDoubleSpinBox* PropertiesPanel::numberField(const QString& property) const
{
    for (const auto& [name, box] : m_numbers)
        if (name == property)
            return box;
    return nullptr;
}

// Runs a setter and turns a trelvo Error into failed; other exceptions pass through. The emit of
// edited is inside the try, so an Error thrown by a directly connected slot is reported as failed
// too.
template <typename F>
void PropertiesPanel::apply(const QString& what, F&& set)
{
    try {
        set();
        emit edited();
    } catch (const Error& e) {
        emit failed(what, QString::fromUtf8(e.what()));
    }
}

// Call this once the window's own widgets and actions have their object names: a member whose name
// is found among the window's children is taken to have an editor already and is skipped. The type
// of the member decides the kind of editor.
void PropertiesPanel::addOtherProperties(const QObject& window)
{
    QFormLayout* form = nullptr;
    const QMetaObject& mo = TrelvoWidget::staticMetaObject;
    // Looked up by its text signature, because the notify signals below are known only at run time
    // and need a QMetaMethod on both ends. Renaming the slot without changing this string would
    // break the connections without a compile error.
    const QMetaMethod refresh = metaObject()->method(metaObject()->indexOfSlot("refreshOthers()"));
    for (const MemberEntry& m : trelvoctlMembers()) {
        const QString name = QString::fromLatin1(m.name);
        if (!m.isWritable() || window.findChild<QObject*>(name))
            continue;
        if (!form) {
            auto* group = new QGroupBox(tr("More"), this);
            group->setObjectName(QStringLiteral("otherProperties"));
            form = new QFormLayout(group);
            auto* box = static_cast<QVBoxLayout*>(layout());
            // With the three fixed groups and the stretch, count() is 4 and the group goes in at
            // index 3.
            box->insertWidget(box->count() - 1, group); // above the stretch
        }
        // The lambdas keep this pointer, not a copy of the text, so the member names must outlive
        // the panel.
        const char* property = m.name;
        QWidget* editor = nullptr;
        switch (m.type) {
        case ValueType::Flag16: {
            auto* check = new QCheckBox(this);
            connect(check, &QCheckBox::toggled, this,
                    [this, property](bool on) { writeProperty(property, QVariant::fromValue<qint16>(toFlag(on))); });
            // Each editor leaves a function that reads its property again; refreshOthers runs them
            // all. A flag counts as set for any value but 0.
            m_refreshOthers.push_back([this, check, property] {
                const QSignalBlocker block(check);
                check->setChecked(m_widget.property(property).toInt() != 0);
            });
            editor = check;
            break;
        }
        case ValueType::Double: {
            auto* number = new NumberBox(this);
            number->setRange(-kBig, kBig);
            number->setDecimals(4);
            number->setKeyboardTracking(false);
            connect(number, &QDoubleSpinBox::valueChanged, this,
                    [this, property](double v) { writeProperty(property, v); });
            m_refreshOthers.push_back([this, number, property] {
                const QSignalBlocker block(number);
                number->setValue(m_widget.property(property).toDouble());
            });
            editor = number;
            break;
        }
        case ValueType::Int16:
        case ValueType::Int32: {
            auto* number = new FocusedBox<QSpinBox>(this);
            if (m.type == ValueType::Int16)
                number->setRange(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
            else
                number->setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            // Colours are easier to read in base 16, where each pair of digits is one component.
            if (m.role == ValueRole::Colour)
                number->setDisplayIntegerBase(16);
            number->setKeyboardTracking(false);
            connect(number, &QSpinBox::valueChanged, this, [this, property](int v) { writeProperty(property, v); });
            m_refreshOthers.push_back([this, number, property] {
                const QSignalBlocker block(number);
                number->setValue(m_widget.property(property).toInt());
            });
            editor = number;
            break;
        }
        case ValueType::String: {
            auto* line = new QLineEdit(this);
            connect(line, &QLineEdit::editingFinished, this,
                    [this, line, property] { writeProperty(property, line->text()); });
            // A line with the focus is skipped, so that a change of another property does not wipe
            // out text being typed. No blocker is needed, as setText does not emit
            // editingFinished.
            m_refreshOthers.push_back([this, line, property] {
                if (!line->hasFocus())
                    line->setText(m_widget.property(property).toString());
            });
            editor = line;
            break;
        }
        // Goes on to the next member, leaving the switch and the rest of the loop body, where a
        // null editor would be used.
        default: continue;
        }
        editor->setObjectName(name);
        form->addRow(name, editor);
        const QMetaProperty p = mo.property(mo.indexOfProperty(property));
        // A property without a notify signal is still read again whenever refreshOthers runs for
        // another reason, such as a write from this group.
        if (p.hasNotifySignal())
            connect(&m_widget, p.notifySignal(), this, refresh);
    }
    refreshOthers();
}

void PropertiesPanel::refreshOthers()
{
    for (const auto& refresh : m_refreshOthers)
        refresh();
}

// Writes by name and judges the outcome by lastError, not by the result of setProperty. This
// relies on lastError being empty after a write that succeeded.
void PropertiesPanel::writeProperty(const char* name, const QVariant& value)
{
    // The meta-object cannot carry an exception: the widget keeps the error for us.
    const bool throwing = m_widget.throwOnError();
    m_widget.setThrowOnError(false);
    m_widget.setProperty(name, value);
    // The former mode is put back before any signal is emitted below, so receivers that call the
    // widget find it as its owner set it.
    m_widget.setThrowOnError(throwing);
    if (m_widget.lastError().isEmpty())
        emit edited();
    else
        emit failed(QString::fromLatin1(name), m_widget.lastError());
    // Done after success and failure alike: a refused value is replaced in its field, and other
    // properties that moved with this one are shown.
    refreshOthers();
}

void PropertiesPanel::refreshColours()
{
    // Both forms of the colour are passed: the resolved one is painted and the raw one tells
    // whether it is a system colour.
    paintSwatch(m_lineColour, shownColour(m_widget, m_widget.LineColor()), m_widget.LineColor());
    paintSwatch(m_backColour, shownColour(m_widget, m_widget.BackColor()), m_widget.BackColor());
}

void PropertiesPanel::refreshBorder()
{
    const QSignalBlocker block(m_border);
    m_border->setChecked(m_widget.BorderStyle() != 0);
}

void PropertiesPanel::refreshPicture()
{
    m_picture->setText(m_widget.PictureFileName());
    m_picture->setToolTip(m_widget.PictureFileName());
}

void PropertiesPanel::chooseColour(bool background)
{
    const qint32 value = background ? m_widget.BackColor() : m_widget.LineColor();
    const QColor chosen = QColorDialog::getColor(shownColour(m_widget, value), this,
                                                 background ? tr("Background Colour") : tr("Colour of New Segments"));
    // A cancelled dialog returns an invalid colour.
    if (!chosen.isValid())
        return;
    if (background)
        apply(tr("Background colour"), [&] { m_widget.setBackColor(toColor32(fromQColor(chosen))); });
    else
        apply(tr("Line colour"), [&] { m_widget.setLineColor(toColor32(fromQColor(chosen))); });
    refreshColours();
}

void PropertiesPanel::choosePicture()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Background Picture"), m_widget.PictureFileName(),
        tr("Pictures (*.bmp *.png *.jpg *.jpeg *.gif);;All files (*)"));
    // A cancelled dialog gives an empty name, which must not reach setPicture, since that is how
    // the Clear button removes the picture.
    if (!file.isEmpty())
        setPicture(file);
}

void PropertiesPanel::setPicture(const QString& file)
{
    apply(tr("Background picture"), [&] { m_widget.setPictureFileName(file); });
    // Read from the widget rather than from the argument, so after a failure the field shows the
    // name the widget really has.
    refreshPicture();
}

} // namespace trelvo::app
