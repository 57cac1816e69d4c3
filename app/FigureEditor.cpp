/*
 * Shows a figure's points and segments in two tables and turns what the user does there into
 * recorded changes of the control. The control holds the truth: each change starts from a fresh
 * snapshot, goes through edit(), which restores the altered snapshot and records it in the
 * history, and comes back to the tables through refresh(). Two flags keep this circle from feeding
 * itself, one while the tables are filled and one while the control is changed. Input that is
 * refused never reaches the history; it is reported through failed().
 */
#include "FigureEditor.h"

#include "FigureHistory.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/control/Trelvoctl.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <set>

namespace trelvo::app {

namespace {

// The same 16 is written out in the messages of addPoint and addSegment and in the room sizeHint
// keeps for row numbers, so they change together.
constexpr int kMaxElements = 16;

// A cell keeps every digit; it shows six, as the status bar does, and the editor shows them all.
QString number(double v)
{
    // Fifteen significant digits give 0.1 back as "0.1"; seventeen would show the rounding of its
    // binary form.
    return QString::number(v, 'g', 15);
}

// 1.23456789 is shown as 1.23457. Text that is no number, such as a colour's name, passes
// unchanged.
QString shownNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? QString::number(v, 'g', 6) : text;
}

/// A table that moves between its cells as a spreadsheet does: Tab and
/// Shift+Tab to the next and the previous cell with the editor open, Enter
/// down a row, the arrows out of a cell being typed into; each move commits
/// what was typed first.
class FigureTable : public QTableWidget {
public:
    FigureTable(const QStringList& headers, QWidget* parent) : QTableWidget(0, static_cast<int>(headers.size()), parent)
    {
        setHorizontalHeaderLabels(headers);
        // Columns as wide as their numbers; the colour's name is read whole.
        horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        horizontalHeader()->setStretchLastSection(true);
        // Short numbers get room all the same, so that x, y and z line up as columns.
        horizontalHeader()->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("-00.00")) + 12);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        // Deleting and joining work on whole rows, so a click on any cell has to select its row.
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
    }

    /// Whether the open editor was opened to change its text (F2, a double
    /// click), where the arrows move within the text, or by typing over the cell.
    bool editingText() const { return m_editingText; }

    /// Makes the cell at (row, column) current, when there is one.
    void moveTo(int row, int column)
    {
        // A target outside the table is ignored, so Enter on the last row stays there. The row is
        // selected along with the move, which keeps the selection and the current cell together.
        if (row >= 0 && row < rowCount() && column >= 0 && column < columnCount())
            setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    /// As wide as the columns need, so that the panel opens with every number readable.
    QSize sizeHint() const override
    {
        QSize hint = QTableWidget::sizeHint();
        // The row numbers of a full figure, two digits.
        const int rowNumbers = std::max(verticalHeader()->sizeHint().width(),
                                        verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("16")) + 12);
        int width = rowNumbers + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The columns as they are, or as the numbers and the colour's name of a usual figure need them.
        const int usualColour = fontMetrics().horizontalAdvance(QStringLiteral("#FFFFFF")) + 14 + 36;
        // Each column takes the widest of its header, its contents and the minimum. The last
        // column is the colour in both tables and gets room for a colour's name even while the
        // table is empty.
        for (int c = 0; c < columnCount(); ++c)
            width += std::max({horizontalHeader()->sectionSizeHint(c), sizeHintForColumn(c),
                               horizontalHeader()->minimumSectionSize(), c + 1 == columnCount() ? usualColour : 0});
        hint.setWidth(std::max(hint.width(), width));
        return hint;
    }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        const bool opened = QTableWidget::edit(index, trigger, event);
        // Noted only when an editor really opened, since a refused trigger must not change how the
        // arrows act in one already open. Opened in any other way, the cell counts as typed over
        // and the arrows leave it at once.
        if (opened)
            m_editingText = trigger == DoubleClicked || trigger == EditKeyPressed;
        return opened;
    }

    // Handles Enter while no editor is open; with one open, CellDelegate's event filter sees the
    // key first.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter on a cell not being edited goes down a row too.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
            && event->modifiers() == Qt::NoModifier) {
            moveTo(currentRow() + 1, currentColumn());
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    bool m_editingText = false;
};

/// The cells' editor keys of a FigureTable, and numbers shown short.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(FigureTable& table) : QStyledItemDelegate(&table), m_table(table) {}

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        // Only the display is shortened. The item keeps its full text, which is what the editor
        // opens with.
        return value.typeId() == QMetaType::QString ? shownNumber(value.toString())
                                                    : QStyledItemDelegate::displayText(value, locale);
    }

protected:
    // Watches the open editor. A key that moves between cells is used up here; the others, Tab
    // among them, go on to the base class, which has its own handling for them.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            int rows = 0, columns = 0;
            // Keys of the number pad carry a modifier of their own, which must not count. With
            // Shift, Control or Alt held the switch gets 0, so selecting text with Shift and an
            // arrow still works.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            const bool atStart = editor->cursorPosition() == 0 && !editor->hasSelectedText();
            const bool atEnd = editor->cursorPosition() == editor->text().size() && !editor->hasSelectedText();
            switch (plain ? key->key() : 0) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down: rows = 1; break;
            case Qt::Key_Up: rows = -1; break;
            // In a cell opened to change its text, an arrow leaves only from the edge it points
            // to. With "12.5", the cursor behind the 5 and nothing selected, Right goes to the
            // next column while Left moves inside the text.
            case Qt::Key_Left: columns = !m_table.editingText() || atStart ? -1 : 0; break;
            case Qt::Key_Right: columns = !m_table.editingText() || atEnd ? 1 : 0; break;
            default: break;
            }
            if (rows != 0 || columns != 0) {
                // Read before the commit, which runs cellEdited and a refresh, so that the move
                // counts from the cell that was typed into. The text is committed before the
                // editor closes, and NoHint keeps the view from making a move of its own.
                const int row = m_table.currentRow(), column = m_table.currentColumn();
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_table.moveTo(row + rows, column + columns);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    FigureTable& m_table;
};

QTableWidget* makeTable(const QStringList& headers, QWidget* parent, const char* name)
{
    auto* t = new FigureTable(headers, parent);
    t->setObjectName(QLatin1String(name));
    // The view does not take ownership of a delegate; this one is a child of the table and goes
    // with it.
    t->setItemDelegate(new CellDelegate(*t));
    return t;
}

// Cells are changed in place: an edit's own cell may be the one that is being refreshed.
void setText(QTableWidget& t, int row, int column, const QString& text)
{
    // Text that is already right is not set again, which spares needless item changes.
    if (QTableWidgetItem* item = t.item(row, column)) {
        if (item->text() != text)
            item->setText(text);
        return;
    }
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t.setItem(row, column, item);
}

void setColour(QTableWidget& t, int row, int column, TrelvoWidget& widget, qint32 color)
{
    QTableWidgetItem* item = t.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // Chosen with the colour dialog, not typed.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        t.setItem(row, column, item);
    }
    // The item keeps the colour as the figure stores it, not as resolved for display; chooseColour
    // reads it back. The validity test matters for a new item: its missing data reads as 0, and a
    // colour of 0 would pass for already shown and get no swatch.
    if (item->data(Qt::UserRole).isValid() && item->data(Qt::UserRole).toInt() == color)
        return;
    const QColor shown = toQColor(widget.control().PictWChart().resolve(color));
    QPixmap swatch(14, 14);
    swatch.fill(shown);
    item->setIcon(QIcon(swatch));
    item->setText(shown.name().toUpper());
    item->setData(Qt::UserRole, color);
}

// Red lies in the lowest byte: #FF8000 becomes 255 + 128 * 256 = 33023. Transparency is dropped.
qint32 toColor32(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The C locale is tried first, so "2.5" reads the same everywhere; what it refuses is tried in the
// user's locale, with its decimal comma perhaps. Infinities and NaN are refused. The value means
// something only when the result is true.
bool parseNumber(const QString& text, double& v)
{
    bool ok = false;
    v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v);
}

// Both bounds are included. Callers pass bounds that fit 16 bits, so their narrowing casts lose
// nothing. Empty text and "2.0" are refused.
bool parseWhole(const QString& text, int low, int high, int& v)
{
    bool ok = false;
    v = text.trimmed().toInt(&ok);
    return ok && v >= low && v <= high;
}

/// Where a new point goes: in sight, off the axes and the plane, drawn large
/// enough to find. The first sits a quarter of the way from the box's centre
/// to its upper corner; the next ones beside the last, a tenth of the box
/// along x, looking like it.
Point3D newPoint(const FigureSnapshot& s, qint32 color)
{
    const auto& r = s.ranges; // Xmin, Xmax, Ymin, Ymax, Zmin, Zmax
    const double dx = r[1] - r[0], dy = r[3] - r[2], dz = r[5] - r[4];
    // With x running from -10 to 10, dx is 20 and the first point gets x = 0 + 20 / 4 = 5; y and z
    // work alike. The colour passed in is used only here, since later points copy the last one's.
    if (s.points.empty())
        return {(r[0] + r[1]) / 2 + dx / 4, (r[2] + r[3]) / 2 + dy / 4, (r[4] + r[5]) / 2 + dz / 4, 5, color};
    Point3D p = s.points.back();
    // In the same box the step is 2: a last point at x = 7 puts the next at 9, while one at 9.5
    // would reach 11.5 and goes back to 7.5.
    const double step = dx / 10;
    // Back the other way where the step would leave the box.
    p.x += (p.x + step > std::max(r[0], r[1]) ? -step : step);
    // Very large coordinates can overflow the sum; the new point then keeps the last one's x.
    if (!std::isfinite(p.x))
        p.x = s.points.back().x;
    return p;
}

// The selection lists cells, several to a row; the set leaves each row once and in ascending
// order, which addSegment relies on.
std::set<int> selectedRows(const QTableWidget& t)
{
    std::set<int> rows;
    for (const QTableWidgetItem* item : t.selectedItems())
        rows.insert(item->row());
    return rows;
}

} // namespace

FigureEditor::FigureEditor(TrelvoWidget& widget, FigureHistory& history, QWidget* parent)
    : QWidget(parent), m_widget(widget), m_history(history)
{
    setObjectName(QStringLiteral("figureEditor"));
    m_points = makeTable({tr("x"), tr("y"), tr("z"), tr("Dot"), tr("Colour")}, this, "pointsTable");
    m_segments = makeTable({tr("From"), tr("To"), tr("Width"), tr("Colour")}, this, "segmentsTable");

    auto button = [this](const QString& text, const char* name, void (FigureEditor::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Points"), this));
    layout->addWidget(m_points, 3);
    auto* pointButtons = new QHBoxLayout;
    pointButtons->addWidget(button(tr("Add Point"), "addPoint", &FigureEditor::addPoint));
    pointButtons->addWidget(button(tr("Delete Points"), "deletePoints", &FigureEditor::deleteSelectedPoints));
    layout->addLayout(pointButtons);
    layout->addWidget(new QLabel(tr("Segments"), this));
    layout->addWidget(m_segments, 3);
    auto* segmentButtons = new QHBoxLayout;
    segmentButtons->addWidget(button(tr("Add Segment"), "addSegment", &FigureEditor::addSegment));
    segmentButtons->addWidget(button(tr("Delete Segments"), "deleteSegments", &FigureEditor::deleteSelectedSegments));
    layout->addLayout(segmentButtons);

    // This signal comes for changes made by the program as well as for typed ones, so refresh()
    // has to silence it while it fills the tables.
    connect(m_points, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(true, r, c); });
    connect(m_segments, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(false, r, c); });
    // The column numbers here and below are those of the colour in the header lists above, in
    // refresh() and in chooseColour. Colour cells are not editable, so a double click is free to
    // open the dialog.
    connect(m_points, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c == 4)
            chooseColour(true, r);
    });
    connect(m_segments, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c == 3)
            chooseColour(false, r);
    });
    refresh();
}

void FigureEditor::refresh()
{
    // An edit of the tables refreshes them when it is done: rebuilt in the
    // middle of its commit, they would tear down the editor that commits.
    if (!m_history.settled() || m_editing)
        return;
    const FigureSnapshot s = takeSnapshot(m_widget.control());
    m_refreshing = true;
    // The blockers end with this function, on every way out of it.
    const QSignalBlocker blockPoints(m_points), blockSegments(m_segments);
    // Surplus rows go with their items; added rows start without items, which setText and
    // setColour then create. The column order below is the one cellEdited reads.
    m_points->setRowCount(static_cast<int>(s.points.size()));
    for (int i = 0; i < static_cast<int>(s.points.size()); ++i) {
        const Point3D& p = s.points[static_cast<std::size_t>(i)];
        setText(*m_points, i, 0, number(p.x));
        setText(*m_points, i, 1, number(p.y));
        setText(*m_points, i, 2, number(p.z));
        setText(*m_points, i, 3, QString::number(p.width));
        setColour(*m_points, i, 4, m_widget, p.color);
    }
    m_segments->setRowCount(static_cast<int>(s.segments.size()));
    for (int i = 0; i < static_cast<int>(s.segments.size()); ++i) {
        const Segment3D& g = s.segments[static_cast<std::size_t>(i)];
        setText(*m_segments, i, 0, QString::number(g.p1));
        setText(*m_segments, i, 1, QString::number(g.p2));
        setText(*m_segments, i, 2, QString::number(g.width));
        setColour(*m_segments, i, 3, m_widget, g.color);
    }
    m_refreshing = false;
}

// The path every change takes. The history is opened before the snapshot is taken and the step
// recorded after the control has changed. The callback alters the snapshot and returns whether to
// put it back; returning false leaves the control as it was.
void FigureEditor::edit(const QString& label, const std::function<bool(FigureSnapshot&)>& change)
{
    Trelvoctl& c = m_widget.control();
    m_history.begin();
    FigureSnapshot s = takeSnapshot(c);
    {
        // Ends with this block, also when an exception passes through. It has to be over before
        // the refresh below, which would otherwise return without showing the change.
        const QScopedValueRollback editing(m_editing, true);
        if (change(s))
            restoreSnapshot(c, s, false);
    }
    m_history.record(label.toStdString());
    refresh();
    emit edited();
}

void FigureEditor::addPoint()
{
    // Checked before edit(), so that a refused point leaves no step in the history.
    if (takeSnapshot(m_widget.control()).points.size() >= kMaxElements) {
        emit failed(tr("Add Point"), tr("A figure holds at most 16 points."));
        return;
    }
    edit(tr("Add Point"), [this](FigureSnapshot& s) {
        s.points.push_back(newPoint(s, m_widget.LineColor()));
        return true;
    });
    // The refresh inside edit() has added the row by now, so the last one is the new point, ready
    // for typing.
    m_points->setCurrentCell(m_points->rowCount() - 1, 0);
}

void FigureEditor::addSegment()
{
    const FigureSnapshot now = takeSnapshot(m_widget.control());
    if (now.segments.size() >= kMaxElements) {
        emit failed(tr("Add Segment"), tr("A figure holds at most 16 segments."));
        return;
    }
    if (now.points.empty()) {
        emit failed(tr("Add Segment"), tr("A segment joins two points: add points first."));
        return;
    }
    // Between the two points chosen in the table, else the last two.
    const std::set<int> rows = selectedRows(*m_points);
    const int n = static_cast<int>(now.points.size());
    // Segments number points from 1, table rows count from 0. Five points give a segment from 4 to
    // 5; a single point gives 1 to 1, as max keeps the start from becoming 0.
    std::int16_t a = static_cast<std::int16_t>(std::max(1, n - 1)), b = static_cast<std::int16_t>(n);
    // With rows 1, 3 and 4 selected the segment joins points 2 and 4; selected rows after the
    // second are ignored.
    if (rows.size() >= 2) {
        a = static_cast<std::int16_t>(*rows.begin() + 1);
        b = static_cast<std::int16_t>(*std::next(rows.begin()) + 1);
    }
    edit(tr("Add Segment"), [&](FigureSnapshot& s) {
        s.segments.push_back(Segment3D{a, b, m_widget.control().lineWidth(), m_widget.LineColor()});
        return true;
    });
    m_segments->setCurrentCell(m_segments->rowCount() - 1, 0);
}

void FigureEditor::deleteSelectedPoints()
{
    // Taken before the edit, whose refresh rebuilds the rows the selection refers to.
    const std::set<int> rows = selectedRows(*m_points);
    if (rows.empty())
        return;
    edit(tr("Delete Points"), [&](FigureSnapshot& s) {
        // Points keep their order; segments that use a deleted point go with it.
        std::vector<int> newNumber(s.points.size() + 1, 0);
        // The table above maps old point numbers to new ones, both from 1, with 0 for a deleted
        // point. Of four points without the second it holds 0, 1, 0, 2, 3: a segment from 1 to 4
        // becomes 1 to 3, and one from 2 to 3 goes.
        std::vector<Point3D> kept;
        for (int i = 0; i < static_cast<int>(s.points.size()); ++i)
            if (!rows.count(i)) {
                kept.push_back(s.points[static_cast<std::size_t>(i)]);
                newNumber[static_cast<std::size_t>(i) + 1] = static_cast<int>(kept.size());
            }
        std::vector<Segment3D> segments;
        for (Segment3D g : s.segments) {
            // A number outside the figure's points also gives 0, which keeps the lookup within
            // bounds and drops such a segment.
            const auto renumber = [&](std::int16_t p) {
                return p >= 1 && p <= static_cast<int>(s.points.size()) ? newNumber[static_cast<std::size_t>(p)] : 0;
            };
            const int p1 = renumber(g.p1), p2 = renumber(g.p2);
            if (p1 == 0 || p2 == 0)
                continue;
            g.p1 = static_cast<std::int16_t>(p1);
            g.p2 = static_cast<std::int16_t>(p2);
            segments.push_back(g);
        }
        // Replaced only now, because renumber checks against the old number of points.
        s.points = std::move(kept);
        s.segments = std::move(segments);
        return true;
    });
}

void FigureEditor::deleteSelectedSegments()
{
    const std::set<int> rows = selectedRows(*m_segments);
    if (rows.empty())
        return;
    // Nothing refers to a segment by its number, so the remaining ones just close up and the
    // points stay as they are.
    edit(tr("Delete Segments"), [&](FigureSnapshot& s) {
        std::vector<Segment3D> kept;
        for (int i = 0; i < static_cast<int>(s.segments.size()); ++i)
            if (!rows.count(i))
                kept.push_back(s.segments[static_cast<std::size_t>(i)]);
        s.segments = std::move(kept);
        return true;
    });
}

// Takes a typed cell into the figure: the text is checked and applied to a copy of the snapshot,
// and the copy goes through edit() only if it is valid and differs. Colour columns match no branch
// and change nothing here; chooseColour handles them.
void FigureEditor::cellEdited(bool points, int row, int column)
{
    if (m_refreshing)
        return;
    QTableWidget& t = points ? *m_points : *m_segments;
    // A cell without an item reads as empty text, which the number checks refuse.
    const QString text = t.item(row, column) ? t.item(row, column)->text() : QString();
    const FigureSnapshot now = takeSnapshot(m_widget.control());
    QString problem;
    FigureSnapshot changed = now;
    if (points && row < static_cast<int>(changed.points.size())) {
        Point3D& p = changed.points[static_cast<std::size_t>(row)];
        double v = 0;
        int w = 0;
        if (column <= 2) {
            if (!parseNumber(text, v))
                problem = tr("'%1' is not a number.").arg(text);
            else
                (column == 0 ? p.x : column == 1 ? p.y : p.z) = v;
        } else if (column == 3) {
            // The upper bound is the largest value the 16-bit width can hold.
            if (!parseWhole(text, 0, std::numeric_limits<std::int16_t>::max(), w))
                problem = tr("A dot width is a whole number from 0 to 32767, not '%1'.").arg(text);
            else
                p.width = static_cast<std::int16_t>(w);
        }
    } else if (!points && row < static_cast<int>(changed.segments.size())) {
        Segment3D& g = changed.segments[static_cast<std::size_t>(row)];
        const int n = static_cast<int>(changed.points.size());
        int v = 0;
        if (column <= 1) {
            // The upper end is the present number of points, so a segment cannot be typed to a
            // point that does not exist; with no points, nothing is accepted.
            if (!parseWhole(text, 1, n, v))
                problem = tr("A segment joins points 1 to %1, not '%2'.").arg(n).arg(text);
            else
                (column == 0 ? g.p1 : g.p2) = static_cast<std::int16_t>(v);
        } else if (column == 2) {
            if (!parseWhole(text, 0, std::numeric_limits<std::int16_t>::max(), v))
                problem = tr("A width is a whole number from 0 to 32767, not '%1'.").arg(text);
            else
                g.width = static_cast<std::int16_t>(v);
        }
    }
    if (!problem.isEmpty()) {
        // Puts the old value back into the cell before the message goes out, so that listeners
        // find the table matching the figure.
        refresh();
        emit failed(points ? tr("Edit Point") : tr("Edit Segment"), problem);
        return;
    }
    // Typing "1.50" over 1.5 alters the text but not the value, and must not add a step to the
    // history.
    if (changed == now)
        return;
    edit(points ? tr("Edit Point") : tr("Edit Segment"), [&](FigureSnapshot& s) {
        s = changed;
        return true;
    });
}

void FigureEditor::chooseColour(bool points, int row)
{
    QTableWidget& t = points ? *m_points : *m_segments;
    // Each filled row has a colour item, so a double-clicked cell has one. The stored value is
    // resolved for the dialog only, which then opens on the colour as it is seen.
    const qint32 now = t.item(row, points ? 4 : 3)->data(Qt::UserRole).toInt();
    const QColor chosen = QColorDialog::getColor(toQColor(m_widget.control().PictWChart().resolve(now)), this,
                                                 points ? tr("Colour of Point %1").arg(row + 1)
                                                        : tr("Colour of Segment %1").arg(row + 1));
    // A cancelled dialog returns an invalid colour; the figure and the history stay untouched.
    if (!chosen.isValid())
        return;
    // The snapshot is taken after the dialog has closed, and only this one colour in it is
    // replaced.
    edit(points ? tr("Edit Point") : tr("Edit Segment"), [&](FigureSnapshot& s) {
        if (points)
            s.points[static_cast<std::size_t>(row)].color = toColor32(chosen);
        else
            s.segments[static_cast<std::size_t>(row)].color = toColor32(chosen);
        return true;
    });
}

} // namespace trelvo::app
