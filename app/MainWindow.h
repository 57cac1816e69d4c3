#pragma once
#include "LoadCounts.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QImage;
class QLabel;
class QMenu;
class QPrinter;

namespace trelvo {
class TrelvoWidget;
}

namespace trelvo::app {

struct ChartDrawing;
class FigureEditor;
class FigureHistory;
class HelpWindow;
class PropertiesPanel;

/// The viewer's main window: a TrelvoWidget with File, Edit, View and Help
/// menus, a properties panel, a status bar with what is under the pointer
/// and the view, undo and redo of figure edits, and the control's
/// design-time properties kept between runs.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    TrelvoWidget& chart() const { return *m_widget; }
    PropertiesPanel& propertiesPanel() const { return *m_panel; }
    FigureEditor& figureEditor() const { return *m_editor; }
    FigureHistory& history() const { return *m_history; }

    /// Replaces the figure with the file's, taking its ranges. A file that
    /// cannot be read is reported (with the line and field where it is
    /// malformed) and leaves the figure as it was.
    bool openFile(const QString& fileName);
    /// Adds the file's figure to the one shown, keeping the ranges.
    bool appendFile(const QString& fileName);
    /// Opens the first file and appends the others. Several make a merged
    /// figure with no file of its own (saving it asks for a name). False when
    /// one of them cannot be read; when the first cannot, nothing is appended.
    bool openFiles(const QStringList& fileNames);
    /// Writes the figure to the file, which becomes the window's file.
    bool saveFile(const QString& fileName);
    /// Saves the chart image in the format its extension names (.bmp, .png,
    /// .jpg, or the vectors of .svg and .pdf); any other extension is
    /// refused. A failed save is reported and leaves an earlier file as it was.
    bool saveImage(const QString& fileName);
    /// What the chart window shows, border included.
    QImage chartImage() const;
    /// Prints the chart on the printer, as large as the page's printable area
    /// lets it be (landscape when the chart is wider than tall).
    bool printOn(QPrinter& printer);
    /// Gives the printer the remembered page set-up (paper, margins) and the
    /// orientation that suits the chart.
    void preparePrinter(QPrinter& printer, const QImage& image) const;
    /// An empty figure with no file.
    void newFigure();

    void undo();
    void redo();
    /// Makes an undo step of the figure change the control last reported, if
    /// any, once no removal awaits its compaction.
    void recordInput();

    QString currentFile() const { return m_fileName; }
    bool isFigureModified() const;
    QStringList recentFiles() const;

    /// Errors go to standard error instead of message boxes (batch use).
    void setQuiet(bool quiet) { m_quiet = quiet; }

    /// The chart's first frame comes first: until the chart has been
    /// painted once, what that frame does not need waits — the docks' own
    /// paint, the recent files' write (the list itself is up to date). A
    /// program's start asks for it before it shows the window.
    void firstFrameFirst();
    /// Whether something still waits for the chart's first frame.
    bool waitingForFirstFrame() const { return m_firstFrameFirst; }

    /// Where the control's design-time properties are kept.
    static QString propertiesFile();

    void showHelp();

signals:
    /// The chart has been painted once since firstFrameFirst(), and what
    /// waited for it has been done.
    void firstFrameShown();

protected:
    /// Keys typed while the pointer is over the chart go to the chart when the
    /// chart was the last thing clicked, wherever the focus has gone since
    /// without the user's choosing (a dialog closing, File ▸ New).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool keysBelongToChart() const;
    void createMenus();
    void createOptionsMenu(QMenu* menu);
    void createStatusBar();
    void restoreProperties();
    void saveProperties();
    bool maybeSave();
    enum class CutFileAnswer { SaveAs, Overwrite, Cancel };
    /// Asks before a save over the file that the figure was cut from on loading.
    CutFileAnswer askOverwriteCutFile();
    bool loadInto(const QString& fileName, bool replace);
    void setCurrentFile(const QString& fileName);
    void addRecentFile(const QString& fileName);
    void removeRecentFile(const QString& fileName);
    /// Keeps the list, written at once unless it waits for the first frame.
    void storeRecentFiles(const QStringList& files);
    void writeHeldRecentFiles();
    void afterFirstFrame();
    void refreshRecentMenu();
    void refreshActions();
    void refreshViewStatus();
    void showError(const QString& title, const QString& text);
    /// Says what a load left out; the box has a "don't show again" choice.
    void warnDropped(const QString& text);
    void resetView();
    void zoomBy(double factor);
    /// Runs a change of the figure or its ranges as one undo step named `label`.
    void editFigure(const QString& label, const std::function<void()>& change);
    void onRangesChanged();

    void onPointSelected(double x, double y, double z, int width, qint32 color);
    void onLineSelected(double x1, double y1, double z1, double x2, double y2, double z2, int width, qint32 color);
    void onInputProcessed();
    void onFigureChanged(int change);

    // Menu handlers.
    void openDialog();
    void appendDialog();
    bool save();
    bool saveAsDialog();
    QString dialogFolder() const;
    void saveImageDialog();
    void printDialog();
    /// The default printer with the remembered page set-up.
    void setUpPrinter(QPrinter& printer) const;
    void printPreviewDialog();
    void pageSetupDialog();
    void rememberPageSetup(const QPrinter& printer);
    static void paintChartOn(QPrinter& printer, const ChartDrawing& drawing);
    void copyChart();
    void deleteMarked();
    void clearFigure(bool segmentsOnly);

    TrelvoWidget* m_widget = nullptr;
    PropertiesPanel* m_panel = nullptr;
    FigureEditor* m_editor = nullptr;
    std::unique_ptr<FigureHistory> m_history;
    HelpWindow* m_help = nullptr;

    QString m_fileName;
    /// The window's file, when it held more than the figure took.
    struct CutFile {
        QString fileName;
        LoadCounts counts;
    };
    std::optional<CutFile> m_cutFile;
    QString m_pendingLabel;
    bool m_changePending = false;
    bool m_selectionSeen = false;
    int m_dragTarget = 0;
    int m_dragLines = 0;
    bool m_quiet = false;
    bool m_firstFrameFirst = false;
    std::optional<QStringList> m_heldRecentFiles; // the recent files, not written yet
    bool m_chartClickedLast = false;
    bool m_redirectingKey = false;

    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_save = nullptr;
    QMenu* m_recentMenu = nullptr;
    QLabel* m_hoverStatus = nullptr;
    QLabel* m_viewStatus = nullptr;
};

} // namespace trelvo::app
