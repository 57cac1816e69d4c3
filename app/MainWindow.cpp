/*
 * One window joins the chart widget, the property panel and the figure tables, and carries out
 * what the menus offer: files, undo, images, printing. The viewer's own edits stand between the
 * history's begin() and record(). Changes made on the chart arrive as figureChanged, wait in
 * m_changePending until the control's tables have settled, and become steps in recordInput().
 * Edits, saves and the question about unsaved changes call recordInput() first, so a waiting
 * change is not mixed with theirs. Actions, title and status are then refreshed from the history
 * and the control.
 */
#include "MainWindow.h"

#include "Angles.h"
#include "ChartDrawing.h"
#include "FigureEditor.h"
#include "FigureHistory.h"
#include "HelpWindow.h"
#include "ImageFile.h"
#include "LoadCounts.h"
#include "Magnification.h"
#include "PropertiesPanel.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo-qt/WindowCapture.h"
#include "trelvo/io/FilePropertyBag.h"
#include "trelvo/platform/basics/Error.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

namespace trelvo::app {

namespace {

// Up to nine, each item in the recent menu keeps a single digit as its keyboard mnemonic.
constexpr int kMaxRecentFiles = 8;
// These names are what earlier runs stored their values under. Renaming one loses the stored value
// unless the old key is also looked after, as the older print keys below are.
const char* const kRecentKey = "recentFiles";
const char* const kGeometryKey = "window/geometry";
const char* const kStateKey = "window/state";
const char* const kPageSizeKey = "print/pageSizeMm";
// Where older runs kept the paper's size, as a size value.
const char* const kOldPageSizeKey = "print/pageSize";
const char* const kPageMarginsKey = "print/marginsMm";
// Where older runs kept the margins, as a value of a type that settings files cannot read back.
const char* const kOldPageMarginsKey = "print/margins";
const char* const kWarnDroppedKey = "warnings/droppedContent";

// The view of the last figure (its ranges, angles, distances) is no preference: a new run starts
// with the control's own view, and a figure file brings its ranges.
constexpr std::string_view kViewKeys[] = {"Xmin",   "Xmax",   "Ymin",      "Ymax",      "Zmin",
                                          "Zmax",   "angle1", "angle2",    "distanceO", "distanceP"};

/// The bag's values without the view's.
FilePropertyBag preferencesOf(const MemoryPropertyBag& bag)
{
    // Applied both when loading and when saving, so view values that a settings file happens to
    // hold are not brought back either.
    FilePropertyBag kept;
    for (const auto& [key, value] : bag.values())
        if (std::find(std::begin(kViewKeys), std::end(kViewKeys), key) == std::end(kViewKeys))
            kept.set(key, value);
    return kept;
}

// "1 point", "3 points".
QString counted(int n, const char* one, const char* many)
{
    return QString::fromStdString(countOf(n, one, many));
}

// Millimetres as the settings keep them: plain numbers that any settings file reads back.
QStringList plainNumbers(std::initializer_list<double> values)
{
    QStringList list;
    for (double v : values)
        list << QString::number(v);
    return list;
}

/// The `count` numbers kept under `key`, none of them negative; empty when they are not all there.
std::vector<double> keptNumbers(const QSettings& settings, const char* key, int count)
{
    // The list counts as a whole: "210", "297" with a count of 2 gives both numbers, while "210"
    // alone, or "210" beside a word, gives none. Callers need to test only for empty.
    const QStringList kept = settings.value(QLatin1String(key)).toStringList();
    std::vector<double> values;
    for (const QString& text : kept) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < 0)
            return {};
        values.push_back(v);
    }
    return static_cast<int>(values.size()) == count ? values : std::vector<double>{};
}

// A value as the status bar shows it: six digits.
QString statusNumber(double v)
{
    return QString::number(v, 'g', 6);
}

QString colourName(TrelvoWidget& widget, qint32 color)
{
    return toQColor(widget.control().PictWChart().resolve(color)).name().toUpper();
}

// One row for each switch of the View menu. Getter, setter and change signal are member pointers,
// so a single loop in createMenus() wires them all. The text is only marked for translation here;
// tr() translates it when the menu is built. The name becomes the action's object name.
struct SwitchSpec {
    const char* name;
    const char* text;
    qint16 (TrelvoWidget::*get)() const;
    void (TrelvoWidget::*set)(qint16);
    void (TrelvoWidget::*changed)();
    bool separatorBefore;
};

// Rows appear in the menu in this order. The two rows with a true at the end open new groups, so
// the switches stand as five, one and two.
const SwitchSpec kSwitches[] = {
    {"show3DplaneXY", QT_TRANSLATE_NOOP("MainWindow", "XY &Plane"), &TrelvoWidget::show3DplaneXY,
     &TrelvoWidget::setShow3DplaneXY, &TrelvoWidget::show3DplaneXYChanged, false},
    {"show3Dboundaries", QT_TRANSLATE_NOOP("MainWindow", "Bounding &Box"), &TrelvoWidget::show3Dboundaries,
     &TrelvoWidget::setShow3Dboundaries, &TrelvoWidget::show3DboundariesChanged, false},
    {"show3Daxes", QT_TRANSLATE_NOOP("MainWindow", "&Axes"), &TrelvoWidget::show3Daxes, &TrelvoWidget::setShow3Daxes,
     &TrelvoWidget::show3DaxesChanged, false},
    {"show3DaxesNames", QT_TRANSLATE_NOOP("MainWindow", "Axis &Names"), &TrelvoWidget::show3DaxesNames,
     &TrelvoWidget::setShow3DaxesNames, &TrelvoWidget::show3DaxesNamesChanged, false},
    {"drawXYZproportional2Ranges", QT_TRANSLATE_NOOP("MainWindow", "Proportional to &Ranges"),
     &TrelvoWidget::drawXYZproportional2Ranges, &TrelvoWidget::setDrawXYZproportional2Ranges,
     &TrelvoWidget::drawXYZproportional2RangesChanged, false},
    {"isPerspective", QT_TRANSLATE_NOOP("MainWindow", "P&erspective"), &TrelvoWidget::isPerspective,
     &TrelvoWidget::setIsPerspective, &TrelvoWidget::isPerspectiveChanged, true},
    {"SelectPointByMouse", QT_TRANSLATE_NOOP("MainWindow", "Select P&oints by Hovering"),
     &TrelvoWidget::SelectPointByMouse, &TrelvoWidget::setSelectPointByMouse,
     &TrelvoWidget::SelectPointByMouseChanged, true},
    {"SelectLineByMouse", QT_TRANSLATE_NOOP("MainWindow", "Select &Segments by Hovering"),
     &TrelvoWidget::SelectLineByMouse, &TrelvoWidget::setSelectLineByMouse, &TrelvoWidget::SelectLineByMouseChanged,
     false},
};

} // namespace

// The order of construction matters. The widget gets its stored properties before the history
// looks at it, the panel and the editor are given the objects they refer to, and the menus exist
// before refreshActions() touches the undo and redo items.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    m_widget = new TrelvoWidget(this);
    m_widget->setObjectName(QStringLiteral("trelvo"));
    m_widget->setMinimumSize(200, 150);
    setCentralWidget(m_widget);
    restoreProperties();

    // Created after the properties are restored, because its constructor takes the ranges and the
    // figure as they then stand for the saved state. Earlier, the restoring itself would look like
    // an unsaved change.
    m_history = std::make_unique<FigureHistory>(m_widget->control());

    m_panel = new PropertiesPanel(*m_widget, this);
    auto* dock = new QDockWidget(tr("Properties"), this);
    // Object names of the docks serve two lookups: restoreState() matches stored positions by
    // them, and the menus find the docks through findChild().
    dock->setObjectName(QStringLiteral("propertiesDock"));
    dock->setWidget(m_panel);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::RightDockWidgetArea, dock);

    m_editor = new FigureEditor(*m_widget, *m_history, this);
    auto* figureDock = new QDockWidget(tr("Figure"), this);
    figureDock->setObjectName(QStringLiteral("figureDock"));
    figureDock->setWidget(m_editor);
    figureDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::RightDockWidgetArea, figureDock);
    // Both docks share one place as tabs; raise() then brings Properties to the front, for a run
    // without a stored layout.
    tabifyDockWidget(dock, figureDock);
    dock->raise();
    connect(m_editor, &FigureEditor::edited, this, &MainWindow::refreshActions);
    connect(m_editor, &FigureEditor::failed, this,
            [this](const QString& what, const QString& message) { showError(what, message); });
    connect(m_panel, &PropertiesPanel::failed, this,
            [this](const QString& what, const QString& message) { showError(what, message); });
    connect(m_panel, &PropertiesPanel::edited, this, &MainWindow::refreshActions);
    // The file holds the ranges: a range typed in the panel is one undo step.
    m_panel->setRangeEditing([this](const QString& label, const std::function<void()>& set) {
        editFigure(label, set);
    });

    createMenus();
    // A property that neither the panel nor the menus present still gets an editor.
    m_panel->addOtherProperties(*this);
    createStatusBar();

    // The signal hands out references, while the handler takes its arguments by value, so
    // reporting a selection cannot alter what the sender passed.
    connect(m_widget, &TrelvoWidget::PointSelected, this,
            [this](double& x, double& y, double& z, qint16& width, qint32& color) {
                onPointSelected(x, y, z, width, color);
            });
    connect(m_widget, &TrelvoWidget::LineSelected, this,
            [this](double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, qint16& width,
                   qint32& color) { onLineSelected(x1, y1, z1, x2, y2, z2, width, color); });
    // The undo history records what the control reports as a figure change.
    connect(m_widget, &TrelvoWidget::figureChanged, this, &MainWindow::onFigureChanged);
    // The tables follow every change of the figure, whoever made it.
    connect(m_widget, &TrelvoWidget::figureChanged, m_editor, &FigureEditor::refresh);
    // While a connect drag runs, whether a target is marked: its release adds the segment, if there is room.
    connect(m_widget, &TrelvoWidget::MouseMove, this, [this](qint16&, qint16&, float&, float&) {
        const Trelvoctl& c = m_widget->control();
        // Target and segment count are noted while the drag still runs. At the release the count
        // may already include the new segment, and then this earlier number is what shows the
        // difference.
        if (c.connecting()) {
            m_dragTarget = c.markedPoint();
            m_dragLines = c.figure().lineCount();
        }
    });
    // The control raises MouseUp only at the end of a connect drag.
    connect(m_widget, &TrelvoWidget::MouseUp, this, [this](qint16&, qint16&, float&, float&) {
        // Compared with the count from the last move: 5 then 6 means that a segment was added, 16
        // then 16 with a target marked means there was no room for it.
        const int lines = m_widget->control().figure().lineCount();
        if (m_dragTarget > 0 && m_dragLines >= 16 && lines == m_dragLines)
            statusBar()->showMessage(
                tr("The segment was left out: a figure holds at most 16 points and 16 segments."), 10000);
        // The control draws the new segment with the drag's exact pen, over the picture as it was; the
        // picture of the figure as it now is comes from a full redraw, smooth lines and all.
        if (m_dragTarget > 0 && lines > m_dragLines)
            m_widget->Show3D(kTrue);
        // Without this, a later release that had no target would be judged by the old one.
        m_dragTarget = 0;
    });
    connect(&m_widget->chartWindow(), &ChartWindow::inputProcessed, this, &MainWindow::onInputProcessed);
    connect(m_widget, &TrelvoWidget::viewChanged, this, &MainWindow::refreshViewStatus);
    // The magnification follows the window's shape and the fit too.
    connect(m_widget, &TrelvoWidget::Resize, this, &MainWindow::refreshViewStatus);
    connect(m_widget, &TrelvoWidget::drawXYZproportional2RangesChanged, this, &MainWindow::refreshViewStatus);
    // The loop gives all six range signals the same slot, which works out what changed by
    // comparing snapshots and so needs no word on which limit moved.
    for (auto changed : {&TrelvoWidget::XminChanged, &TrelvoWidget::XmaxChanged, &TrelvoWidget::YminChanged,
                         &TrelvoWidget::YmaxChanged, &TrelvoWidget::ZminChanged, &TrelvoWidget::ZmaxChanged})
        connect(m_widget, changed, this, &MainWindow::onRangesChanged);
    connect(m_widget, &TrelvoWidget::errorRaised, this, [this](const QString& message, int) {
        statusBar()->showMessage(message, 8000);
    });


    // Sets a title with the [*] placeholder, which Qt wants to find there before refreshActions()
    // calls setWindowModified().
    setCurrentFile(QString());
    refreshActions();
    setAcceptDrops(true);
    // Installed on the application, the filter sees the events of other windows and of objects
    // that are no widgets too; eventFilter() has to sort those out itself.
    qApp->installEventFilter(this);
    resize(1100, 720);
    QSettings settings;
    settings.remove(QLatin1String(kOldPageMarginsKey));
    // With nothing stored, the byte arrays are empty and the size set above stays. The state comes
    // after the docks have been added, since it can place only docks that exist.
    restoreGeometry(settings.value(QLatin1String(kGeometryKey)).toByteArray());
    restoreState(settings.value(QLatin1String(kStateKey)).toByteArray());
}

MainWindow::~MainWindow()
{
    // A list that waited for a frame that never came is kept all the same.
    m_firstFrameFirst = false;
    // Works only with the flag already cleared: while it is set, storeRecentFiles() would hold the
    // list again instead of writing it.
    writeHeldRecentFiles();
    // The chart widget is a child: it goes with ~QWidget, after this class's
    // members, and hiding the window on the way takes the focus from the
    // chart. Nothing it signals may reach members that have gone.
    disconnect(m_widget, nullptr, this, nullptr);
    disconnect(&m_widget->chartWindow(), nullptr, this, nullptr);
    disconnect(&m_widget->host(), nullptr, this, nullptr);
    // The editor holds a reference to the history, which goes with this class's members while the
    // editor itself lives on until ~QWidget. A late figureChanged must not reach its refresh().
    disconnect(m_widget, nullptr, m_editor, nullptr);
}

// Puts off what can wait until the chart has been painted: the panel and the tables do not paint,
// and the recent list is held in memory. Either the chart's first paint, seen in eventFilter(), or
// the timer ends the wait.
void MainWindow::firstFrameFirst()
{
    m_firstFrameFirst = true;
    for (QWidget* contents : {static_cast<QWidget*>(m_panel), static_cast<QWidget*>(m_editor)})
        contents->setUpdatesEnabled(false);
    // However the chart fares, nothing waits long.
    QTimer::singleShot(3000, this, &MainWindow::afterFirstFrame);
}

void MainWindow::afterFirstFrame()
{
    // The timer and the call queued by the first paint both arrive here; the one that comes second
    // finds the flag down and does nothing.
    if (!m_firstFrameFirst)
        return;
    // Cleared before the list is written, because storeRecentFiles() looks at it. The signal goes
    // out last, when painting and settings are back to normal.
    m_firstFrameFirst = false;
    for (QWidget* contents : {static_cast<QWidget*>(m_panel), static_cast<QWidget*>(m_editor)})
        contents->setUpdatesEnabled(true);
    writeHeldRecentFiles();
    emit firstFrameShown();
}

QString MainWindow::propertiesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/control.properties");
}

void MainWindow::restoreProperties()
{
    // A file that can be read ends in the return below. When there is none, or when loading or
    // restoring throws an Error, control falls through to newInstance(), so the widget is
    // initialised on either path.
    const QString path = propertiesFile();
    if (QFileInfo::exists(path)) {
        try {
            FilePropertyBag bag;
            bag.load(QtHost::toFileName(path));
            FilePropertyBag preferences = preferencesOf(bag);
            m_widget->restoreInstance(preferences);
            // A restored instance only stores these two; as their host, apply them.
            m_widget->setBackColor(m_widget->BackColor());
            // This has a try of its own so that a picture that cannot be shown costs just a
            // message. Caught further out, the same error would throw away all the restored
            // settings.
            if (!m_widget->PictureFileName().isEmpty()) {
                try {
                    m_widget->setPictureFileName(m_widget->PictureFileName());
                } catch (const Error& e) {
                    statusBar()->showMessage(tr("Background picture not shown: %1").arg(e.what()), 10000);
                }
            }
            return;
        } catch (const Error& e) {
            statusBar()->showMessage(tr("Saved settings not used: %1").arg(e.what()), 10000);
        }
    }
    m_widget->newInstance();
}

void MainWindow::saveProperties()
{
    const QString path = propertiesFile();
    // A failure is only written to the error stream: the window is closing at this point, and the
    // lost settings do not hold it up.
    try {
        FilePropertyBag bag;
        m_widget->saveInstance(bag);
        // The folder may be absent on a first run. mkpath() makes missing parents as well and
        // succeeds when the folder is already there.
        QDir().mkpath(QFileInfo(path).absolutePath());
        preferencesOf(bag).save(QtHost::toFileName(path));
    } catch (const Error& e) {
        std::fprintf(stderr, "trelvo: settings not saved: %s\n", e.what());
    }
}

void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New"), QKeySequence::New, this, [this] { newFigure(); })
        ->setObjectName(QStringLiteral("newFigure"));
    file->addAction(tr("&Open…"), QKeySequence::Open, this, &MainWindow::openDialog);
    m_recentMenu = file->addMenu(tr("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    file->addAction(tr("&Append…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this, &MainWindow::appendDialog);
    file->addSeparator();
    m_save = file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { save(); });
    file->addAction(tr("Save &As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] { saveAsDialog(); })
        ->setObjectName(QStringLiteral("saveAs"));
    file->addSeparator();
    file->addAction(tr("Save &Image…"), QKeySequence(Qt::CTRL | Qt::Key_E), this, &MainWindow::saveImageDialog)
        ->setObjectName(QStringLiteral("saveImage"));
    file->addAction(tr("Print Pre&view…"), this, &MainWindow::printPreviewDialog)
        ->setObjectName(QStringLiteral("printPreview"));
    file->addAction(tr("Page Set&up…"), this, &MainWindow::pageSetupDialog)->setObjectName(QStringLiteral("pageSetup"));
    file->addAction(tr("&Print…"), QKeySequence::Print, this, &MainWindow::printDialog)
        ->setObjectName(QStringLiteral("print"));
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
    // On macOS this role moves the item into the application menu.
    quit->setMenuRole(QAction::QuitRole);
    refreshRecentMenu();

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    m_undo = edit->addAction(tr("&Undo"), QKeySequence::Undo, this, &MainWindow::undo);
    m_undo->setObjectName(QStringLiteral("undo"));
    m_redo = edit->addAction(tr("&Redo"), this, &MainWindow::redo);
    m_redo->setObjectName(QStringLiteral("redo"));
    // Set as a list so that both habits work; the first one is the shortcut the menu displays.
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    edit->addAction(tr("&Copy Chart"), QKeySequence::Copy, this, &MainWindow::copyChart)
        ->setObjectName(QStringLiteral("copy"));
    // The shortcut belongs to the whole window, so a Delete pressed in one of the tables lands
    // here too, and deleteMarked() has to look at where the focus is.
    QAction* del = edit->addAction(tr("&Delete Marked"), QKeySequence::Delete, this, &MainWindow::deleteMarked);
    del->setObjectName(QStringLiteral("delete"));
    del->setStatusTip(tr("Removes the marked point (with its segments) and the marked segment"));
    edit->addSeparator();
    edit->addAction(tr("Clear &Segments"), this, [this] { clearFigure(true); })
        ->setObjectName(QStringLiteral("clearSegments"));
    edit->addAction(tr("C&lear Figure"), this, [this] { clearFigure(false); })
        ->setObjectName(QStringLiteral("clearFigure"));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    for (const SwitchSpec& s : kSwitches) {
        if (s.separatorBefore)
            view->addSeparator();
        QAction* a = view->addAction(tr(s.text));
        a->setObjectName(QString::fromLatin1(s.name));
        a->setCheckable(true);
        auto get = s.get;
        auto set = s.set;
        // std::invoke rather than ->* on a member: g++ 12 with -fsanitize=vptr miscompiles
        // a member-pointer call on a captured this's member inside a lambda.
        a->setChecked(std::invoke(get, m_widget) != 0);
        // triggered comes from the user alone; setChecked() does not emit it. The check mark can
        // therefore follow the widget without calling the setter again.
        connect(a, &QAction::triggered, this, [this, a, get, set](bool on) {
            try {
                std::invoke(set, m_widget, on ? kTrue : kFalse);
            } catch (const Error& e) {
                showError(a->text().remove(QLatin1Char('&')), QString::fromUtf8(e.what()));
            }
            // The click has already flipped the mark. Reading the property back shows what the
            // widget accepted, also after a set that threw.
            a->setChecked(std::invoke(get, m_widget) != 0);
        });
        // Keeps the mark right when the property changes by another way, such as the panel. The
        // action is the context object, so the connection ends with it.
        connect(m_widget, s.changed, a, [this, a, get] { a->setChecked(std::invoke(get, m_widget) != 0); });
    }
    view->addSeparator();
    QAction* reset = view->addAction(tr("Reset &View"), QKeySequence(Qt::CTRL | Qt::Key_0), this, &MainWindow::resetView);
    reset->setObjectName(QStringLiteral("resetView"));
    QAction* fit = view->addAction(tr("&Fit to Figure"), QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] {
        // New ranges, which the file holds: an undo step. The zoom and the pan it resets are the view's.
        editFigure(tr("Fit to Figure"), [this] { m_widget->fitToFigure(); });
    });
    fit->setObjectName(QStringLiteral("fitToFigure"));
    // Zoom scales the canvas the figure is fitted into, not the figure, so a factor below 1
    // enlarges. The factors here and in Zoom Out are reciprocal: one step in and one out lead back
    // to the same zoom, up to rounding.
    QAction* zoomIn = view->addAction(tr("Zoom &In"), this, [this] { zoomBy(1 / 1.2); });
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    // Ctrl+= is the plus key without Shift on many keyboards.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = view->addAction(tr("Zoom &Out"), QKeySequence::ZoomOut, this, [this] { zoomBy(1.2); });
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    view->addSeparator();
    createOptionsMenu(view->addMenu(tr("&Chart Behaviour")));
    view->addSeparator();
    // The docks have to exist by now: a name that findChild() does not find simply gets no item.
    // The toggle actions belong to the docks and follow them when they are closed by their own
    // button.
    for (const char* name : {"figureDock", "propertiesDock"})
        if (auto* dock = findChild<QDockWidget*>(QLatin1String(name)))
            view->addAction(dock->toggleViewAction());

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* keys = help->addAction(tr("&Keys and Gestures"), QKeySequence::HelpContents, this, &MainWindow::showHelp);
    keys->setObjectName(QStringLiteral("help"));
    help->addAction(tr("&About Trelvo"), this, [this] {
        QMessageBox::about(this, tr("About Trelvo"),
                           tr("<b>Trelvo</b> %1<p>A small 3D wireframe figure in its reference frame: turn it, "
                              "edit it, save it.</p>")
                               .arg(QCoreApplication::applicationVersion()));
    });

    // The chart's own keys that an item stands for, beside the item's shortcut.
    const std::pair<QAction*, QString> chartKeys[] = {
        {zoomIn, tr("Page Up on the chart")},
        {zoomOut, tr("Page Down on the chart")},
        {del, tr("Delete on the chart")},
    };
    // Tooltips are composed from the shortcuts just set, so this pass comes after all the menus
    // are filled. Zoom In, for example, lists its two shortcuts and then "Page Up on the chart".
    // Submenus are found as well, since findChildren() searches the whole tree.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setToolTipsVisible(true);
        for (QAction* a : menu->actions()) {
            if (a->menu() || a->isSeparator())
                continue;
            QStringList keys;
            for (const QKeySequence& k : a->shortcuts())
                keys << k.toString(QKeySequence::NativeText);
            for (const auto& [action, key] : chartKeys)
                if (action == a)
                    keys << key;
            // Removes the mnemonic mark and the ellipsis, which make no sense in a tooltip: "Save
            // &As…" becomes "Save As".
            const QString text = a->text().remove(QLatin1Char('&')).remove(QStringLiteral("…"));
            a->setToolTip(keys.isEmpty() ? text : tr("%1 (%2)").arg(text, keys.join(QStringLiteral(", "))));
        }
    }
}

void MainWindow::createOptionsMenu(QMenu* menu)
{
    menu->setObjectName(QStringLiteral("chartBehaviour"));
    // The two values are variants so that switches and numbers share one table: smoothLines goes
    // between true and false, pickTolerance between 6 and 0.
    struct Option {
        const char* property;
        const char* text;
        QVariant on, off; ///< the property's value with the item checked and unchecked
    };
    // Must stay static: the handlers connected below keep a reference to their row and use it long
    // after this function has returned. In the last row the values are swapped, because a checked
    // "Keep" item means that focusFollowsPointer is off.
    static const Option kOptions[] = {
        {"modifiedKeysToHost", QT_TRANSLATE_NOOP("MainWindow", "Ctrl, Alt and Meta Keys Go to the &Menus"), true, false},
        {"wheelZoom", QT_TRANSLATE_NOOP("MainWindow", "Mouse &Wheel Zooms"), true, false},
        {"zoomAboutPointer", QT_TRANSLATE_NOOP("MainWindow", "Wheel Zooms About the P&ointer"), true, false},
        {"ctrlDragPans", QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Drag &Pans"), true, false},
        {"smoothLines", QT_TRANSLATE_NOOP("MainWindow", "&Smooth Lines"), true, false},
        {"pickTolerance", QT_TRANSLATE_NOOP("MainWindow", "&Generous Aim (6 Pixels)"), 6.0, 0.0},
        {"liveTurning", QT_TRANSLATE_NOOP("MainWindow", "&Live Turning (the Figure Turns as You Drag)"), true, false},
        {"turnDegreesPerPixel", QT_TRANSLATE_NOOP("MainWindow", "&Turn by Distance (½° a Pixel)"), 0.5, 0.0},
        {"focusFollowsPointer", QT_TRANSLATE_NOOP("MainWindow", "&Keep the Keyboard Focus Where It Is"), false, true},
    };
    QSettings settings;
    for (const Option& o : kOptions) {
        const QString key = QStringLiteral("chart/") + QLatin1String(o.property);
        // The viewer turns every comfort on unless the user has switched it off.
        const bool on = settings.value(key, true).toBool();
        // The property gets its value whether or not a setting is stored, so the widget and the
        // item agree from the start.
        m_widget->setProperty(o.property, on ? o.on : o.off);
        QAction* a = menu->addAction(tr(o.text));
        a->setObjectName(QLatin1String(o.property));
        a->setCheckable(true);
        // Set before the connection is made, so building the menu writes nothing to the settings
        // and a choice the user never made stays unstored.
        a->setChecked(on);
        connect(a, &QAction::toggled, this, [this, &o, key](bool checked) {
            m_widget->setProperty(o.property, checked ? o.on : o.off);
            QSettings().setValue(key, checked);
        });
    }
}

void MainWindow::createStatusBar()
{
    m_hoverStatus = new QLabel(this);
    m_hoverStatus->setObjectName(QStringLiteral("hoverStatus"));
    // A place of its own, which no message of the status bar covers; wide enough for a point's report.
    m_hoverStatus->setMinimumWidth(
        m_hoverStatus->fontMetrics().horizontalAdvance(QStringLiteral("Point 16: (-10, -10, -10), width 5, colour #FFFFFF")));
    m_hoverStatus->setContentsMargins(12, 0, 12, 0);
    m_viewStatus = new QLabel(this);
    m_viewStatus->setObjectName(QStringLiteral("viewStatus"));
    statusBar()->addPermanentWidget(m_hoverStatus);
    statusBar()->addPermanentWidget(m_viewStatus);
}

void MainWindow::onPointSelected(double x, double y, double z, int width, qint32 color)
{
    // Tells onInputProcessed() that this input found something, so the text set here is not wiped
    // at once.
    m_selectionSeen = true;
    const int index = m_widget->control().markedPoint();
    // Each arg() call fills the lowest-numbered places still open, so the calls have to follow the
    // order of the numbers. The three coordinates go in together, in a single pass.
    m_hoverStatus->setText(tr("Point %1: (%2, %3, %4), width %5, colour %6")
                               .arg(index)
                               .arg(statusNumber(x), statusNumber(y), statusNumber(z))
                               .arg(width)
                               .arg(colourName(*m_widget, color)));
}

void MainWindow::onLineSelected(double x1, double y1, double z1, double x2, double y2, double z2, int width,
                                qint32 color)
{
    m_selectionSeen = true;
    const Trelvoctl& c = m_widget->control();
    const int index = c.markedLine();
    // When the control has no segment of that number, an empty one stands in, so the text below
    // can still be composed.
    const Segment3D s = c.figure().hasLine(index) ? c.figure().line(index) : Segment3D{};
    m_hoverStatus->setText(tr("Segment %1: point %2 (%3, %4, %5) to point %6 (%7, %8, %9), width %10, colour %11")
                               .arg(index)
                               .arg(s.p1)
                               .arg(statusNumber(x1), statusNumber(y1), statusNumber(z1))
                               .arg(s.p2)
                               .arg(statusNumber(x2), statusNumber(y2), statusNumber(z2))
                               .arg(width)
                               .arg(colourName(*m_widget, color)));
}

void MainWindow::onInputProcessed()
{
    // An input that selected nothing leaves nothing under the pointer.
    if (!m_selectionSeen)
        m_hoverStatus->clear();
    // The next input has to prove anew that something is under the pointer.
    m_selectionSeen = false;
}

void MainWindow::onFigureChanged(int change)
{
    // Runs before the check for the history's own edits, since the point and segment counts change
    // with those as well.
    refreshViewStatus();
    // Open, clear, undo and the like make their steps themselves.
    if (m_history->ownEdit())
        return;
    // Names the step now and records it later. Deleting a point sets "Delete" here; a following
    // Compacted leaves that name alone, and the default case names a step only if nothing has
    // named it yet.
    switch (static_cast<FigureChange>(change)) {
    case FigureChange::SegmentAdded: m_pendingLabel = tr("Add Segment"); break;
    case FigureChange::PointRemoved:
    case FigureChange::SegmentRemoved: m_pendingLabel = tr("Delete"); break;
    case FigureChange::Moved: m_pendingLabel = tr("Move Figure"); break;
    case FigureChange::Turned: m_pendingLabel = tr("Turn Figure"); break;
    case FigureChange::Compacted: break; // completes the removal that named the step
    default:
        if (m_pendingLabel.isEmpty())
            m_pendingLabel = tr("Edit");
        break;
    }
    m_changePending = true;
    recordInput();
}

// May be called at any time: it does nothing unless a change is waiting and the tables can be
// read. A change that has to wait keeps its flag and its label for a later call, such as the one
// that comes with the Compacted report.
void MainWindow::recordInput()
{
    // A deletion waits for the control's compaction ticks.
    if (!m_changePending || !m_history->settled())
        return;
    m_changePending = false;
    const QString label = m_pendingLabel.isEmpty() ? tr("Edit") : m_pendingLabel;
    // Emptied so that the default case of onFigureChanged() does not find the name of a step that
    // is already made.
    m_pendingLabel.clear();
    m_history->record(label.toStdString());
    refreshActions();
}

// The history has no signals, so whoever changes it calls this afterwards. The undo and redo items
// carry the label of the step they would take, and the title's mark follows the comparison with
// the saved figure.
void MainWindow::refreshActions()
{
    m_undo->setEnabled(m_history->canUndo());
    m_undo->setText(m_history->canUndo() ? tr("&Undo %1").arg(QString::fromStdString(m_history->undoLabel()))
                                         : tr("&Undo"));
    m_redo->setEnabled(m_history->canRedo());
    m_redo->setText(m_history->canRedo() ? tr("&Redo %1").arg(QString::fromStdString(m_history->redoLabel()))
                                         : tr("&Redo"));
    setWindowModified(isFigureModified());
    refreshViewStatus();
}

void MainWindow::refreshViewStatus()
{
    const Trelvoctl& c = m_widget->control();
    const int points = c.pointCount();
    const int segments = c.segmentCount();
    // What the user sees: the zoom enters the fit twice.
    const Magnification m = magnificationOf(c);
    // A magnification of 0 means that the chart cannot be fitted and shows as "?×"; 1.2345 shows
    // as "1.23×". With both values 0 they count as uniform, and a single "?×" appears.
    const auto times = [](double v) { return (v > 0 ? QString::number(v, 'g', 3) : QStringLiteral("?")) + QStringLiteral("×"); };
    const QString magnification = m.uniform() ? times(m.across)
                                              : tr("%1 across, %2 up").arg(times(m.across), times(m.up));
    m_viewStatus->setText(tr("Angle 1: %1°   Angle 2: %2°   Magnification: %3   %4, %5")
                              .arg(statusNumber(shownAngle(c.angle1())), statusNumber(shownAngle(c.angle2())), magnification,
                                   counted(points, "point", "points"), counted(segments, "segment", "segments")));
}

bool MainWindow::isFigureModified() const
{
    return m_history->isModified();
}

void MainWindow::showError(const QString& title, const QString& text)
{
    // In quiet mode no box opens, so the caller goes on without waiting for an answer.
    if (m_quiet) {
        std::fprintf(stderr, "trelvo: %s: %s\n", qPrintable(title), qPrintable(text));
        return;
    }
    QMessageBox::warning(this, title, text);
}

void MainWindow::setCurrentFile(const QString& fileName)
{
    // Changes the name and the title only. Whether the figure counts as saved is the history's
    // affair, so callers set that separately.
    m_fileName = fileName;
    const QString shown = fileName.isEmpty() ? tr("Untitled") : QFileInfo(fileName).fileName();
    setWindowTitle(tr("%1[*] — Trelvo").arg(shown));
    setWindowFilePath(fileName);
}

QStringList MainWindow::recentFiles() const
{
    // A held list is newer than the stored one, so it is what menus and additions must build on.
    if (m_heldRecentFiles)
        return *m_heldRecentFiles;
    return QSettings().value(QLatin1String(kRecentKey)).toStringList();
}

void MainWindow::storeRecentFiles(const QStringList& files)
{
    if (m_firstFrameFirst) {
        // An empty list is held like any other: clearing the menu before the first frame still
        // reaches the settings, because the optional has a value.
        m_heldRecentFiles = files;
        return;
    }
    if (files.isEmpty())
        QSettings().remove(QLatin1String(kRecentKey));
    else
        QSettings().setValue(QLatin1String(kRecentKey), files);
}

void MainWindow::writeHeldRecentFiles()
{
    if (!m_heldRecentFiles)
        return;
    // Taken out and reset first, so that storeRecentFiles() starts with nothing held. If the flag
    // were still set, it would simply put the list back.
    const QStringList files = std::move(*m_heldRecentFiles);
    m_heldRecentFiles.reset();
    storeRecentFiles(files);
}

void MainWindow::addRecentFile(const QString& fileName)
{
    // Stored as an absolute path, so the entry still works from another working folder and
    // compares equal however the file was named.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList files = recentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice: A,
    // B, C becomes C, A, B when C is opened again.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    storeRecentFiles(files);
    refreshRecentMenu();
}

void MainWindow::removeRecentFile(const QString& fileName)
{
    QStringList files = recentFiles();
    // Compares the plain text of the path. The menu passes the stored entry itself, so it matches.
    files.removeAll(fileName);
    storeRecentFiles(files);
    refreshRecentMenu();
}

void MainWindow::refreshRecentMenu()
{
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString& f = files[i];
        QAction* a = m_recentMenu->addAction(tr("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(f)));
        // The path is captured by copy, as the list it comes from ends with this function.
        connect(a, &QAction::triggered, this, [this, f] {
            // A file that no longer opens has no place in the list.
            if (maybeSave() && !openFile(f))
                removeRecentFile(f);
        });
    }
    if (!files.isEmpty())
        m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction(tr("&Clear Menu"), this, [this] {
        storeRecentFiles({});
        refreshRecentMenu();
    });
    clear->setEnabled(!files.isEmpty());
}

// Opening and appending share this path. begin() sets the baseline, the load changes the figure,
// and then either record() makes one undo step of it or rollBack() restores the figure. Only
// opening changes the current file, the saved state and the recent list; appending leaves a
// modified figure under its old name.
bool MainWindow::loadInto(const QString& fileName, bool replace)
{
    Trelvoctl& c = m_widget->control();
    // Comes before begin(), so a change already waiting becomes a step under its own name.
    recordInput();
    // Has to be judged before anything is loaded: an empty figure without steps or a file name.
    // Opening into it is no edit worth undoing, so the history starts afresh further down.
    const bool untouched = !m_history->canUndo() && !m_history->canRedo() && m_fileName.isEmpty()
                           && c.figure().pointCount() == 0 && c.figure().lineCount() == 0;
    m_history->begin();
    QString problem;
    int pointsBefore = 0, segmentsBefore = 0;
    try {
        if (replace)
            m_widget->ClearAll3D();
        // Taken after the clear: zero for an open, the present sizes for an append. countLoad()
        // measures the gain against these.
        pointsBefore = c.figure().pointCount();
        segmentsBefore = c.figure().lineCount();
        // A reader's complaint comes back as text, other failures as an Error; both end up in the
        // same variable and are handled together below.
        problem = m_widget->loadFigureReport(fileName, replace ? kTrue : kFalse);
        // A load makes no final redraw; this one also hands the new ranges to the widget's bindings.
        m_widget->Show3D(kTrue);
    } catch (const Error& e) {
        problem = QString::fromLocal8Bit(e.what());
    }
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!problem.isEmpty()) {
        // By now the figure may be cleared or half loaded. The snapshot from begin() brings back
        // its points, segments and ranges.
        m_history->rollBack();
        m_widget->Show3D(kTrue);
        refreshActions();
        showError(replace ? tr("Cannot Open Figure") : tr("Cannot Append Figure"),
                  tr("%1 cannot be read:\n%2").arg(shown, problem));
        return false;
    }
    const QString name = QFileInfo(fileName).fileName();
    m_history->record((replace ? tr("Open %1") : tr("Append %1")).arg(name).toStdString());
    // Reads the file once more and compares it with the tables, so it has to follow the successful
    // load.
    const LoadCounts counts = countLoad(QtHost::toFileName(fileName), c, pointsBefore, segmentsBefore);
    if (replace) {
        // reset() also declares the present figure saved, so it must come before the choice
        // between markUnsaved() and markSaved(). Placed after it, it would hide that a cut figure
        // differs from its file.
        if (untouched)
            m_history->reset();
        setCurrentFile(fileName);
        // A figure cut on loading is not what its file holds: saving it over the file asks first.
        if (counts.droppedAny()) {
            m_history->markUnsaved();
            m_cutFile = CutFile{fileName, counts};
        } else {
            m_history->markSaved();
            m_cutFile.reset();
        }
        addRecentFile(fileName);
    }
    refreshActions();
    QString done = replace ? tr("Opened %1").arg(name) : tr("Appended %1").arg(name);
    // The message about dropped content has no time limit and stays until another replaces it; the
    // plain one goes after 4 seconds.
    if (counts.droppedAny()) {
        const QString dropped = QString::fromStdString(counts.describe());
        statusBar()->showMessage(tr("%1; %2").arg(done, dropped));
        warnDropped(tr("%1: %2").arg(name, dropped));
    } else {
        statusBar()->showMessage(done, 4000);
    }
    return true;
}

void MainWindow::warnDropped(const QString& text)
{
    if (m_quiet) {
        std::fprintf(stderr, "trelvo: %s\n", qPrintable(text));
        return;
    }
    QSettings settings;
    // With no stored value the box is shown; only a ticked check box stores false.
    if (!settings.value(QLatin1String(kWarnDroppedKey), true).toBool())
        return;
    QMessageBox box(QMessageBox::Information, tr("Figure Is Full"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("droppedMessage"));
    // The status bar says it every time; the box only until the user has had enough.
    auto* never = new QCheckBox(tr("Don't show this again"), &box);
    box.setCheckBox(never);
    box.exec();
    if (never->isChecked())
        settings.setValue(QLatin1String(kWarnDroppedKey), false);
}

bool MainWindow::openFile(const QString& fileName)
{
    return loadInto(fileName, true);
}

bool MainWindow::appendFile(const QString& fileName)
{
    return loadInto(fileName, false);
}

bool MainWindow::openFiles(const QStringList& fileNames)
{
    // Without the first file there is nothing to append to, so a failure here leaves the others
    // unread.
    if (fileNames.isEmpty() || !openFile(fileNames.front()))
        return false;
    if (fileNames.size() == 1)
        return true;
    // Later failures do not stop the loop. With a, b, c and an unreadable b, the result is a with
    // c appended, and false is returned.
    bool ok = true;
    QStringList appended;
    for (qsizetype i = 1; i < fileNames.size(); ++i) {
        if (appendFile(fileNames[i]))
            appended << QFileInfo(fileNames[i]).fileName();
        else
            ok = false;
    }
    // If no append succeeded, the figure is still the first file's, so its name and saved state
    // stay.
    if (appended.isEmpty())
        return ok;
    // A merge is none of its sources: saving it asks for a name of its own.
    setCurrentFile(QString());
    m_history->markUnsaved();
    m_cutFile.reset();
    refreshActions();
    statusBar()->showMessage(tr("Opened %1 with %2 appended: the merged figure has no file yet")
                                 .arg(QFileInfo(fileNames.front()).fileName(), appended.join(QStringLiteral(", "))));
    return ok;
}

bool MainWindow::saveFile(const QString& fileName)
{
    // Finishes a deletion still under way, so that it becomes a step now and markSaved() can take
    // a fresh snapshot instead of falling back on the last one seen.
    m_widget->control().completePendingCompactions();
    recordInput();
    try {
        m_widget->SaveFigure(fileName);
    } catch (const Error& e) {
        showError(tr("Cannot Save Figure"),
                  tr("%1 cannot be written:\n%2").arg(QDir::toNativeSeparators(fileName), e.what()));
        return false;
    }
    setCurrentFile(fileName);
    // Reached only when the write succeeded. After a failure the name, the saved state and the
    // note about a cut file all stay as they were.
    m_history->markSaved();
    m_cutFile.reset();
    addRecentFile(fileName);
    refreshActions();
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(fileName)), 4000);
    return true;
}

QImage MainWindow::chartImage() const
{
    return toQImage(grabWindowImage(m_widget->chartWindow()));
}

bool MainWindow::saveImage(const QString& fileName)
{
    // Vector names are tried first, then bitmaps. A name that fits neither throws into the same
    // catch, so each kind of failure gives the same message and a false result.
    try {
        // Bitmaps are the control's own SaveImage; other formats are encoded from the same capture,
        // vectors from the same drawing.
        if (!vectorFormatFor(fileName).isEmpty())
            saveVectorFile(app::recordChart(m_widget->control()), fileName);
        else if (imageFormatFor(fileName) == "bmp")
            m_widget->SaveImage(fileName);
        else if (!imageFormatFor(fileName).isEmpty())
            saveImageFile(chartImage(), fileName);
        else
            throw Error(ErrorCategory::InvalidArgument, "the name must end in " + imageExtensions().toStdString()
                                                            + ", .svg or .pdf");
    } catch (const Error& e) {
        showError(tr("Cannot Save Image"),
                  tr("%1 cannot be written:\n%2").arg(QDir::toNativeSeparators(fileName), e.what()));
        return false;
    }
    statusBar()->showMessage(tr("Saved the chart image to %1").arg(QDir::toNativeSeparators(fileName)), 4000);
    return true;
}

void MainWindow::paintChartOn(QPrinter& printer, const ChartDrawing& drawing)
{
    QPainter painter;
    // The sizes are checked before they are used as divisors below, and before the printer starts
    // a document.
    if (drawing.width <= 0 || drawing.height <= 0 || !painter.begin(&printer))
        throw Error(ErrorCategory::PrinterError, "the printer cannot start a document");
    // The whole chart on the page, as large as the printable area lets it be, centred, its lines as lines.
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    // The smaller ratio makes both sides fit. A drawing of 800 by 600 on a page of 4000 by 4000
    // gives 5 and about 6.7, so it is drawn at 5, as 4000 by 3000.
    const double scale = std::min(page.width() / drawing.width, page.height() / drawing.height);
    // In that example the shift is 0 across and 500 down. It is in page pixels, so it has to come
    // before the scaling, which would otherwise multiply it.
    painter.translate(page.center() - QPointF(drawing.width, drawing.height) * scale / 2);
    painter.scale(scale, scale);
    paintDrawing(painter, drawing);
    if (!painter.end())
        throw Error(ErrorCategory::PrinterError, "the printer did not take the page");
}

void MainWindow::preparePrinter(QPrinter& printer, const QImage& image) const
{
    const QSettings settings;
    const std::vector<double> size = keptNumbers(settings, kPageSizeKey, 2);
    // The older key is read only when the newer one gives no usable pair. If that is missing too,
    // the size is invalid and the printer keeps its own paper.
    const QSizeF mm = size.empty() ? settings.value(QLatin1String(kOldPageSizeKey)).toSizeF() : QSizeF(size[0], size[1]);
    if (mm.isValid()) {
        const QPageSize pageSize(mm, QPageSize::Millimeter);
        if (pageSize.isValid())
            printer.setPageSize(pageSize);
    }
    // The four numbers are left, top, right, bottom, in the order rememberPageSetup() writes them.
    if (const std::vector<double> m = keptNumbers(settings, kPageMarginsKey, 4); !m.empty())
        printer.setPageMargins(QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Millimeter);
    // Orientation is not stored but follows the shape of the picture each time; a square one goes
    // on a portrait page.
    printer.setPageOrientation(image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void MainWindow::rememberPageSetup(const QPrinter& printer)
{
    QSettings settings;
    // By its size: a standard paper is recognised again from it.
    const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    // A page size knows no orientation, so a landscape page does not swap the two numbers.
    settings.setValue(QLatin1String(kPageSizeKey), plainNumbers({size.width(), size.height()}));
    // With the new key written, the old one would never be read again.
    settings.remove(QLatin1String(kOldPageSizeKey));
    const QMarginsF mm = printer.pageLayout().margins(QPageLayout::Millimeter);
    settings.setValue(QLatin1String(kPageMarginsKey), plainNumbers({mm.left(), mm.top(), mm.right(), mm.bottom()}));
}

bool MainWindow::printOn(QPrinter& printer)
{
    try {
        const ChartDrawing drawing = app::recordChart(m_widget->control());
        // Set again here, whatever a dialog has chosen in between, and before the painter begins
        // the document.
        printer.setPageOrientation(drawing.width > drawing.height ? QPageLayout::Landscape : QPageLayout::Portrait);
        paintChartOn(printer, drawing);
    } catch (const Error& e) {
        showError(tr("Cannot Print"), QString::fromUtf8(e.what()));
        return false;
    }
    statusBar()->showMessage(tr("Printed the chart"), 4000);
    return true;
}

void MainWindow::newFigure()
{
    if (!maybeSave())
        return;
    recordInput();
    // The clearing is an ordinary undo step: the history is not reset, so undo can still bring
    // back the figure that was there.
    m_history->begin();
    m_widget->ClearAll3D();
    m_history->record(tr("New Figure").toStdString());
    setCurrentFile(QString());
    // After the record, so that the empty figure is the saved one and closing the window right
    // away asks nothing.
    m_history->markSaved();
    m_cutFile.reset();
    refreshActions();
    // A new figure is made in the figure's tables.
    if (auto* dock = findChild<QDockWidget*>(QStringLiteral("figureDock"))) {
        dock->show();
        dock->raise();
    }
    m_editor->points().setFocus();
}

void MainWindow::clearFigure(bool segmentsOnly)
{
    // Capturing by reference is enough, as editFigure() runs the function before it returns.
    editFigure(segmentsOnly ? tr("Clear Segments") : tr("Clear Figure"), [&] {
        if (segmentsOnly)
            m_widget->ClearAll3Dsegments();
        else
            m_widget->ClearAll3D();
    });
}

// The frame for the viewer's edits. Between begin() and record() the history claims the changes as
// its own, so the signals they raise make no steps, and several changes end as one. If nothing
// differs afterwards, no step is made.
void MainWindow::editFigure(const QString& label, const std::function<void()>& change)
{
    recordInput();
    m_history->begin();
    try {
        change();
    } catch (const Error& e) {
        showError(label, QString::fromUtf8(e.what()));
    }
    // A change that failed part-way is still one step, of what it did.
    m_history->record(label.toStdString());
    refreshActions();
}

void MainWindow::onRangesChanged()
{
    // A change of the ranges that no edit of the viewer's made (a host's set) is a step of its own.
    if (!m_history->ownEdit())
        m_history->record(tr("Set Ranges").toStdString());
    // Needed during an edit of the viewer's as well, since the ranges decide the magnification and
    // whether the figure differs from the saved one.
    refreshActions();
}

void MainWindow::undo()
{
    // A deletion still being compacted is finished and recorded first, so it is the step that this
    // undo takes back, not the one before it.
    m_widget->control().completePendingCompactions();
    recordInput();
    m_history->undo();
    refreshActions();
}

void MainWindow::redo()
{
    m_widget->control().completePendingCompactions();
    // If a change was waiting, recording it empties the redo steps, and redo() then has nothing to
    // do.
    recordInput();
    m_history->redo();
    refreshActions();
}

void MainWindow::resetView()
{
    // The view is no part of the snapshots, so this does not go through editFigure() and makes no
    // step.
    m_widget->resetView();
    refreshViewStatus();
}

void MainWindow::zoomBy(double factor)
{
    m_widget->Zoom(factor);
    // The chart is redrawn explicitly after the zoom is set.
    m_widget->Show3D(kTrue);
    refreshViewStatus();
}

void MainWindow::showHelp()
{
    // Made on first use and then kept; closing it only hides it, so later calls show the same
    // window.
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

static QString figureFilter()
{
    return MainWindow::tr("Figure files (*.txt);;All files (*)");
}

void MainWindow::openDialog()
{
    // Asked before the file is chosen, so a Cancel there spares the user the file dialog.
    if (!maybeSave())
        return;
    const QString f = QFileDialog::getOpenFileName(this, tr("Open Figure"), dialogFolder(),
                                                   figureFilter());
    if (!f.isEmpty())
        openFile(f);
}

void MainWindow::appendDialog()
{
    // No question about unsaved changes here: appending keeps the present figure and can be
    // undone.
    const QString f = QFileDialog::getOpenFileName(this, tr("Append Figure"), dialogFolder(),
                                                   figureFilter());
    if (!f.isEmpty())
        appendFile(f);
}

bool MainWindow::save()
{
    if (m_fileName.isEmpty())
        return saveAsDialog();
    // The note belongs to one file name, so the question comes up only when that very file is
    // about to be overwritten. An append in between does not remove it.
    if (m_cutFile && m_cutFile->fileName == m_fileName) {
        switch (askOverwriteCutFile()) {
        case CutFileAnswer::Overwrite: break;
        case CutFileAnswer::SaveAs: return saveAsDialog();
        case CutFileAnswer::Cancel: return false;
        }
    }
    return saveFile(m_fileName);
}

MainWindow::CutFileAnswer MainWindow::askOverwriteCutFile()
{
    // Expects m_cutFile to be set, which save() has checked. A file of 20 points with 4 dropped is
    // reported as holding 20, of which the figure took 16.
    const LoadCounts& counts = m_cutFile->counts;
    QMessageBox box(QMessageBox::Warning, tr("Save Over a Cut File?"),
                    tr("%1 holds %2 and %3; the figure took only %4 and %5 of them.\n"
                       "Saving over the file loses the rest. Save the figure under another name?")
                        .arg(QFileInfo(m_fileName).fileName(), counted(counts.filePoints, "point", "points"),
                             counted(counts.fileSegments, "segment", "segments"),
                             counted(counts.filePoints - counts.droppedPoints, "point", "points"),
                             counted(counts.fileSegments - counts.droppedSegments, "segment", "segments")),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("overwriteCutMessage"));
    // Save As is the answer that loses nothing.
    QPushButton* saveAs = box.addButton(tr("Save &As…"), QMessageBox::AcceptRole);
    QPushButton* overwrite = box.addButton(tr("&Overwrite"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.exec();
    if (box.clickedButton() == saveAs)
        return CutFileAnswer::SaveAs;
    if (box.clickedButton() == overwrite)
        return CutFileAnswer::Overwrite;
    // Also the answer when the box is closed without a choice, so the file stays as it is.
    return CutFileAnswer::Cancel;
}

bool MainWindow::saveAsDialog()
{
    QString f = QFileDialog::getSaveFileName(this, tr("Save Figure"), m_fileName, figureFilter());
    if (f.isEmpty())
        return false;
    if (QFileInfo(f).suffix().isEmpty())
        f += QStringLiteral(".txt");
    return saveFile(f);
}

QString MainWindow::dialogFolder() const
{
    if (!m_fileName.isEmpty())
        return QFileInfo(m_fileName).absolutePath();
    return QDir::currentPath();
}

void MainWindow::saveImageDialog()
{
    QString selected;
    // Drops the last extension only: "cube.v2.txt" suggests "cube.v2.png".
    const QString base = m_fileName.isEmpty() ? QStringLiteral("chart") : QFileInfo(m_fileName).completeBaseName();
    QString f = QFileDialog::getSaveFileName(
        this, tr("Save Chart Image"), dialogFolder() + QLatin1Char('/') + base + QStringLiteral(".png"),
        tr("PNG image (*.png);;Windows bitmap (*.bmp);;JPEG image (*.jpg *.jpeg);;SVG drawing (*.svg);;PDF document (*.pdf)"),
        &selected);
    if (f.isEmpty())
        return;
    // A name without an extension takes that of the chosen filter, recognised by the pattern in
    // its text, so translations must leave the patterns unchanged. An empty or unknown filter
    // gives .png.
    if (QFileInfo(f).suffix().isEmpty())
        f += selected.contains(QLatin1String("bmp"))   ? QStringLiteral(".bmp")
             : selected.contains(QLatin1String("jpg")) ? QStringLiteral(".jpg")
             : selected.contains(QLatin1String("svg")) ? QStringLiteral(".svg")
             : selected.contains(QLatin1String("pdf")) ? QStringLiteral(".pdf")
                                                        : QStringLiteral(".png");
    saveImage(f);
}

void MainWindow::printDialog()
{
    QPrinter printer;
    setUpPrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Chart"));
    if (dialog.exec() == QDialog::Accepted)
        printOn(printer);
}

void MainWindow::setUpPrinter(QPrinter& printer) const
{
    // The printer is chosen before the page is prepared, so that paper and margins are set on that
    // printer.
    if (const auto name = QtHost::systemDefaultPrinter())
        printer.setPrinterName(*name);
    preparePrinter(printer, chartImage());
}

void MainWindow::printPreviewDialog()
{
    QPrinter printer;
    setUpPrinter(printer);
    // Recorded once, outside the handler: the preview may ask for its pages repeatedly, and each
    // time gets the same drawing.
    const ChartDrawing drawing = app::recordChart(m_widget->control());
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printPreviewDialog"));
    dialog.setWindowTitle(tr("Print Preview"));
    // An Error must not travel out of a handler that Qt calls, so its text is kept and shown after
    // the dialog has closed.
    QString problem;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
        try {
            paintChartOn(*p, drawing);
        } catch (const Error& e) {
            problem = QString::fromUtf8(e.what());
        }
    });
    dialog.exec();
    // The page set in the preview is remembered however the dialog ends, unlike in Page Setup,
    // where only an accepted dialog counts.
    rememberPageSetup(printer);
    if (!problem.isEmpty())
        showError(tr("Cannot Print"), problem);
}

void MainWindow::pageSetupDialog()
{
    QPrinter printer;
    preparePrinter(printer, chartImage());
    QPageSetupDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Page Setup"));
    if (dialog.exec() == QDialog::Accepted)
        rememberPageSetup(printer);
}

void MainWindow::copyChart()
{
    QGuiApplication::clipboard()->setImage(chartImage());
    statusBar()->showMessage(tr("Copied the chart image"), 4000);
}

// One shortcut serves three places, told apart by focus: the point table, the segment table, and
// otherwise the marks on the chart.
void MainWindow::deleteMarked()
{
    // In the figure's tables, Del deletes their chosen rows.
    if (m_editor->points().hasFocus()) {
        m_editor->deleteSelectedPoints();
        return;
    }
    if (m_editor->segments().hasFocus()) {
        m_editor->deleteSelectedSegments();
        return;
    }
    // What the chart's own Delete key does: its shortcut here would otherwise keep the key from the chart.
    try {
        m_widget->deleteMarked();
    } catch (const Error& e) {
        showError(tr("Cannot Delete"), QString::fromUtf8(e.what()));
    }
    // Records the deletion if the tables are already settled; otherwise it keeps waiting for the
    // compaction.
    recordInput();
}

// Answers whether the caller may go on and discard the figure. Quiet mode says yes without asking.
bool MainWindow::maybeSave()
{
    recordInput();
    if (m_quiet || !isFigureModified())
        return true;
    const auto answer = QMessageBox::warning(
        this, tr("Unsaved Changes"),
        tr("The figure has changes that are not saved.\nSave them first?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // A save that fails or is cancelled returns false, so the caller stops and the figure is kept.
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

namespace {

QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    // Addresses that are not local files are skipped, so a drop of nothing else gives an empty
    // list, and both drag handlers then leave it alone.
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // As on the command line: the first is opened, the others appended.
    if (maybeSave())
        openFiles(files);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The chart's first paint: its frame reaches the screen as this paint
    // ends, and what waited for it follows.
    if (m_firstFrameFirst && event->type() == QEvent::Paint && watched == &m_widget->chartWindow())
        QMetaObject::invokeMethod(this, &MainWindow::afterFirstFrame, Qt::QueuedConnection);
    auto* w = qobject_cast<QWidget*>(watched);
    // Dialogs are windows of their own, so their events pass through unchanged, as do those of
    // objects that are no widgets, for which the cast gives null.
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    ChartWindow& chart = m_widget->chartWindow();
    // These cases keep track of whether the chart was the last thing clicked and, while the
    // pointer is over it, send it the keys that another widget of the window would get.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The widget under the pointer hears a press first, its parents only if it lets the press through.
        if (w == &chart)
            m_chartClickedLast = true;
        else if (!w->isAncestorOf(&chart))
            m_chartClickedLast = false;
        break;
    case QEvent::FocusIn: {
        // The user took the keys elsewhere with the keyboard.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus set by a click or by code does not count here: clicks are judged by the press
        // itself, and a setFocus() in the program is not the user leaving the chart.
        if (w != &chart
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
            m_chartClickedLast = false;
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Not a key the chart let through to its parents, nor the copy handed to it here.
        if (w != &chart && !w->isAncestorOf(&chart) && !m_redirectingKey && keysBelongToChart()) {
            chart.setFocus();
            // A shortcut is then the window's, as with the chart focused, which claims none.
            if (event->type() == QEvent::ShortcutOverride)
                return true;
            const auto* key = static_cast<QKeyEvent*>(event);
            // The chart gets a copy with all the key's details, while the true returned below
            // keeps the original from the widget that had the focus.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                           key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
            // sendEvent() brings the copy through this same filter; the flag stops it from being
            // sent round again and falls back when the block ends.
            const QScopedValueRollback redirecting(m_redirectingKey, true);
            QCoreApplication::sendEvent(&chart, &copy);
            return true;
        }
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::keysBelongToChart() const
{
    const ChartWindow& chart = m_widget->chartWindow();
    // Open menus and modal dialogs keep their keys, even with the pointer over the chart. The
    // cursor is global, so it is mapped to the chart before the comparison.
    return m_chartClickedLast && chart.isVisible() && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget() && chart.rect().contains(chart.mapFromGlobal(QCursor::pos()));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Comes before anything is stored: a cancelled close leaves the settings and the window
    // untouched.
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    saveProperties();
    QSettings settings;
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings.setValue(QLatin1String(kStateKey), saveState());
    if (m_help)
        m_help->close();
    event->accept();
}

} // namespace trelvo::app
