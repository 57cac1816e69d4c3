/*
 * A dialog shows a fixed HTML text on the mouse, the keys and the panels in a scrolling text
 * browser above a Close button. The constructor fetches the text from the static html(), which
 * needs no window. The text is written by hand and repeats numbers, menu names and shortcuts that
 * are set elsewhere, so a change of those has to be made here as well.
 */
#include "HelpWindow.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace trelvo::app {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Trelvo Keys and Gestures"));
    // The browser and the button box are children of the dialog, so Qt deletes them with it.
    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("helpText"));
    // The text is translated once, here; a dialog that already exists keeps its language.
    text->setHtml(html());
    text->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so a click arrives as rejected(). close() merely hides the
    // dialog, which carries no delete-on-close attribute, so its owner can show the same one
    // again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // A first size only: the layout lets the user change it, and the browser scrolls what does not
    // fit.
    resize(560, 640);
}

// The whole text is one source string for tr(), so altering a single character here means that an
// existing translation no longer matches and the untranslated text appears.
QString HelpWindow::html()
{
    // In the raw literal quotes and line breaks stand as they are, and the first closing bracket
    // followed directly by a quote ends it, so the text may not contain that pair. Being HTML, it
    // needs &gt; for a greater-than sign, and its line breaks show as spaces. The figures mirror
    // the viewer's option values: with turnDegreesPerPixel at 0.5, a drag of 90 pixels turns the
    // view by 45 degrees, and the 6 pixels of Generous Aim are pickTolerance.
    return tr(R"(
<p>As the viewer starts; View &gt; Chart Behaviour switches each comfort, and with all of them off the
chart behaves as the control does on its own (in brackets below).</p>
<h3>Mouse</h3>
<table cellspacing="4">
<tr><td><b>Hover</b></td><td>Marks the point under the pointer with a red square, or the segment with its line
drawn again in the exact (not-xor) pen of red: red on white, its colour's opposite over the segment itself
(cyan over a dark grey one). The status bar names it at its right, where no message covers it
(View &gt; Select Points by Hovering, Select Segments by Hovering). A point is found 6 pixels off, and wins over
the segments it ends (Generous Aim; the control looks 2 pixels round the pointer).</td></tr>
<tr><td><b>Drag</b></td><td>Turns the view from the first motion, the whole figure drawn as it turns: left and
right change angle 1, up and down angle 2, half a degree a pixel dragged (Live Turning, Turn by Distance;
the control waits until a button has been held 300 ms, then turns 3 degrees a motion event and draws only the
frame until the release).</td></tr>
<tr><td><b>Press on a marked point, drag to another point, release</b></td><td>Adds a segment between the two points,
with the line colour and the width of the last segment added; the chart is then drawn afresh.</td></tr>
<tr><td><b>Mouse wheel</b></td><td>Zooms in (away from you) and out, 1.2 a notch, about the point under the pointer,
which stays where it is (Wheel Zooms About the Pointer; else about the chart's centre).</td></tr>
<tr><td><b>Ctrl+drag</b></td><td>Pans the picture.</td></tr>
</table>
<p>Every mouse button does the same. The keys below go to the chart when the chart was the last thing clicked
and the pointer is over it; a field of the Properties panel that has the keys shows it with a tinted
background. (With Keep the Keyboard Focus Where It Is off, the chart takes the keys whenever the pointer
moves over it.)</p>
<h3>Keys</h3>
<table cellspacing="4">
<tr><td><b>Left, Right</b> (keypad 4, 6)</td><td>Angle 1 up or down by 5 degrees.</td></tr>
<tr><td><b>Up, Down</b> (keypad 8, 2)</td><td>Angle 2 up or down by 5 degrees.</td></tr>
<tr><td><b>Page Up</b>, keypad <b>+</b></td><td>Zoom in (the figure shows larger).</td></tr>
<tr><td><b>Page Down</b>, keypad <b>-</b></td><td>Zoom out.</td></tr>
<tr><td><b>A</b>, <b>B</b>, <b>C</b></td><td>Move the figure by 1 along x, y, z: with Shift in the positive direction,
without in the negative one.</td></tr>
<tr><td><b>X</b>, <b>Y</b>, <b>Z</b></td><td>Turn the figure 10 degrees about the x, y, z axis (Shift: the other way).</td></tr>
<tr><td><b>O</b></td><td>Eye distance (distanceO) down by 1; with Shift up by 1.</td></tr>
<tr><td><b>P</b></td><td>Image-plane distance (distanceP) down by 1; with Shift up by 1.</td></tr>
<tr><td><b>L</b>, <b>R</b>, <b>D</b>, <b>U</b></td><td>Pan the picture left, right, down, up.</td></tr>
<tr><td><b>Delete</b></td><td>Remove the marked point (with its segments) and the marked segment.</td></tr>
</table>
<h3>Viewer</h3>
<table cellspacing="4">
<tr><td><b>Ctrl+Z</b>, <b>Ctrl+Shift+Z</b></td><td>Undo and redo every change of what a figure file holds, one named
step each: added, edited and deleted elements, moves and turns of the figure, ranges typed or fitted, opening,
appending and clearing. Turning, zooming and panning the view are no edits.</td></tr>
<tr><td><b>Ctrl++</b>, <b>Ctrl+-</b>, <b>Ctrl+0</b></td><td>Zoom in, zoom out, reset the view (angles,
distances, zoom and pan; the ranges stay).</td></tr>
<tr><td><b>Ctrl+F</b></td><td>Fit the ranges to the figure (an undo step) and reset the zoom and the pan.</td></tr>
<tr><td><b>Ctrl+C</b></td><td>Copy the chart to the clipboard as an image.</td></tr>
<tr><td><b>Delete</b>, Edit &gt; Delete Marked</td><td>Remove what is marked, as the chart's Delete key does.</td></tr>
<tr><td><b>Ctrl+S</b>, <b>Ctrl+Shift+S</b>, <b>Ctrl+E</b></td><td>Save, save as, save the chart image
(.png, .bmp, .jpg, or the vectors of .svg and .pdf). Saving over a file that was cut on opening (it held more
than 16 points or segments) asks first.</td></tr>
</table>
<p>Keys with Ctrl, Alt or Meta are the viewer's: they never reach the chart's letter commands. Lines are drawn
smooth (Smooth Lines).</p>
<h3>Figure panel</h3>
<p>The points and segments as tables: add and delete rows, type into cells, double-click a colour to
choose it. Tab and Shift+Tab go to the next and the previous cell, Enter down a row, and the arrows out of a
cell being typed into (in a cell opened with F2 or a double click, left and right move in the text); each
move keeps what was typed. A new point comes in sight: the first a quarter of the way from the box's centre to
its upper corner, the next beside the last. Every change can be undone; the tables follow the chart.</p>
)");
}

} // namespace trelvo::app
