/*
 * Shows the chart's keys and gestures as rich text above a Close button, filled when the window is
 * built. The text is one translatable HTML string from a static method, so it can be had without a
 * window. Shortcuts, menu names and numbers stand in it as plain words, not read from the code
 * that defines them, so a change there has to be repeated here by hand.
 */
#include "HelpWindow.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace trelvo::app {

// The children get this dialog as parent, so Qt deletes them with it. The constructor does not
// show the window, and closing it only hides it, so the same object can be shown again.
HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Trelvo Keys and Gestures"));
    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("helpText"));
    text->setHtml(html());
    // A click on an external link, should the text ever hold one, is not handed to the desktop's
    // browser.
    text->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so a press comes out as rejected(), not accepted(). Without this
    // connection the button would do nothing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(560, 640);
}

// A translation is looked up by the exact source text, so a change of one character here makes an
// existing translation miss and the English show until it is updated.
QString HelpWindow::html()
{
    // The raw literal lets the quotes of the attributes stand unescaped, but as HTML the text
    // still needs &gt; in the menu paths. The 6 pixels and the half degree repeat pickTolerance
    // 6.0 and turnDegreesPerPixel 0.5 from MainWindow::createOptionsMenu().
    return tr(R"(
<h3>Mouse</h3>
<table cellspacing="4">
<tr><td><b>Hover</b></td><td>Marks the point or segment under the pointer in red and shows it in the status bar
(View &gt; Select Points by Hovering, Select Segments by Hovering).</td></tr>
<tr><td><b>Hold a button 300 ms, then drag</b></td><td>Turns the view: left and right change angle 1,
up and down change angle 2, 3 degrees a step. Only the frame is drawn while dragging; the figure comes back on release.</td></tr>
<tr><td><b>Press on a marked point, drag to another point, release</b></td><td>Adds a segment between the two points,
with the line colour and the width of the last segment added. Over a point that ends segments, the segment
takes the mark: switch off View &gt; Select Segments by Hovering, or point just beside the segments.</td></tr>
</table>
<p>Every mouse button does the same. Click the chart to give it the keys (with View &gt; Chart Behaviour &gt;
Keep the Keyboard Focus Where It Is off, the chart takes them whenever the pointer moves over it).</p>
<h3>Keys</h3>
<table cellspacing="4">
<tr><td><b>Left, Right</b> (keypad 4, 6)</td><td>Angle 1 up or down by 5 degrees.</td></tr>
<tr><td><b>Up, Down</b> (keypad 8, 2)</td><td>Angle 2 up or down by 5 degrees.</td></tr>
<tr><td><b>Page Up</b>, keypad <b>+</b></td><td>Zoom in (the figure shows larger).</td></tr>
<tr><td><b>Page Down</b>, keypad <b>-</b></td><td>Zoom out.</td></tr>
<tr><td><b>A</b>, <b>B</b>, <b>C</b></td><td>Move the figure by 1 along x, y, z: with Shift in the positive direction,
without (or with other modifiers) in the negative one.</td></tr>
<tr><td><b>X</b>, <b>Y</b>, <b>Z</b></td><td>Turn the figure 10 degrees about the x, y, z axis (Shift: the other way).</td></tr>
<tr><td><b>O</b></td><td>Eye distance (distanceO) down by 1; with Shift up by 1.</td></tr>
<tr><td><b>P</b></td><td>Image-plane distance (distanceP) down by 1; with Shift up by 1.</td></tr>
<tr><td><b>L</b>, <b>R</b>, <b>D</b>, <b>U</b></td><td>Pan the picture left, right, down, up.</td></tr>
<tr><td><b>Delete</b></td><td>Remove the marked point (with its segments) and the marked segment.</td></tr>
</table>
<h3>Viewer</h3>
<table cellspacing="4">
<tr><td><b>Ctrl+Z</b>, <b>Ctrl+Shift+Z</b></td><td>Undo and redo figure edits: added and deleted elements,
moves and turns, opening, appending and clearing.</td></tr>
<tr><td><b>Ctrl++</b>, <b>Ctrl+-</b>, <b>Ctrl+0</b></td><td>Zoom in, zoom out, reset the view.</td></tr>
<tr><td><b>Ctrl+F</b></td><td>Fit the ranges to the figure.</td></tr>
<tr><td><b>Mouse wheel</b></td><td>Zoom in (away from you) and out, 1.2 a notch.</td></tr>
<tr><td><b>Ctrl+drag</b></td><td>Pan the picture.</td></tr>
<tr><td><b>Ctrl+C</b></td><td>Copy the chart to the clipboard as an image.</td></tr>
<tr><td><b>Delete</b>, Edit &gt; Delete Marked</td><td>Remove what is marked, as the chart's Delete key does.</td></tr>
<tr><td><b>Ctrl+S</b>, <b>Ctrl+Shift+S</b>, <b>Ctrl+E</b></td><td>Save, save as, save the chart image
(.png, .bmp or .jpg).</td></tr>
</table>
<p>Keys with Ctrl, Alt or Meta are the viewer's: they never reach the chart's letter commands.
The viewer also aims generously (a point is found 6 pixels off, and wins over the segments it ends),
turns the view by the distance dragged (half a degree a pixel), leaves the keyboard focus where it is
when the pointer crosses the chart (click the chart to type to it), and draws smooth lines.
Each of these can be switched off in View &gt; Chart Behaviour, which gives the chart the control's
own behaviour.</p>
<h3>Figure panel</h3>
<p>The points and segments as tables: add and delete rows, type into cells, double-click a colour to
choose it. Every change can be undone; the tables follow the chart.</p>
)");
}

} // namespace trelvo::app
