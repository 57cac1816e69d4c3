#pragma once
#include <QWidget>
#include <functional>

class QTableWidget;

namespace trelvo {
class TrelvoWidget;
}

namespace trelvo::app {

class FigureHistory;
struct FigureSnapshot;

/// The figure as two tables, points (x, y, z, dot width, colour) and
/// segments (the two point numbers, width, colour): rows are added, edited
/// and deleted here, each change one undo step, and the tables follow every
/// change of the figure, whatever made it.
class FigureEditor : public QWidget {
    Q_OBJECT
public:
    FigureEditor(TrelvoWidget& widget, FigureHistory& history, QWidget* parent = nullptr);

    QTableWidget& points() const { return *m_points; }
    QTableWidget& segments() const { return *m_segments; }

    /// Reads the figure into the tables again (when no compaction is pending).
    void refresh();

    void addPoint();
    void addSegment();
    void deleteSelectedPoints();
    void deleteSelectedSegments();

signals:
    /// An edit was made here (the window updates undo and the title).
    void edited();
    /// An edit was refused; the window shows why.
    void failed(const QString& what, const QString& message);

private:
    void edit(const QString& label, const std::function<bool(FigureSnapshot&)>& change);
    void cellEdited(bool points, int row, int column);
    void chooseColour(bool points, int row);

    TrelvoWidget& m_widget;
    FigureHistory& m_history;
    QTableWidget* m_points = nullptr;
    QTableWidget* m_segments = nullptr;
    bool m_refreshing = false;
    bool m_editing = false;
};

} // namespace trelvo::app
