// Trelvo.ocx embedded in a container: Wine's ATL control host in a window
// of this program, driven by real input (SendInput) with this program's own
// event sink and message loop. Where the host offers no ambients and drops
// the active object, a site of this program's own stands in (TestSite).
//
// For each picture compared with the Linux build's renderer, the program
// leaves NAME.bmp (the pixels), NAME.txt (the figure, saved by the control)
// and NAME.options (the view, as trelvo render's options) in WORK.
//   trelvo-win-container-tests WORK FIGURE
#include "AtlContainer.h"
#include "TestSite.h"
#include "WinCheck.h"

#include "trelvo/platform/files/WideTextWin32.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace trelvo;
using namespace trelvo::wintest;

namespace {

std::wstring g_work;
std::wstring g_figure;

// The figure's points and their colours on the screen (0xRRGGBB).
struct FigurePoint {
    double x, y, z;
    short width;
    LONG color;
    std::uint32_t rgb;
};
constexpr FigurePoint kP1{-6, -6, 0, 5, 0x008000, 0x008000};
constexpr FigurePoint kP2{6, -6, 0, 5, 0x800000, 0x000080};
constexpr FigurePoint kP3{0, 6, 4, 5, 0x008080, 0x808000};

// Event ids of __Trelvoctl.
constexpr DISPID kLineSelected = 1, kPointSelected = 2, kResize = 4, kPaint = 6, kMouseUp = 7, kMouseMove = 8, kMouseDown = 9,
                 kKeyDown = 12, kClick = 15;

constexpr std::uint32_t kRed = 0xFF0000, kMagenta = 0xFF00FF;

std::wstring workPath(const std::wstring& name)
{
    return g_work + L"\\" + name;
}

HRESULT loadFigure(_Trelvoctl& control)
{
    Bstr path(g_figure.c_str());
    VARIANT_BOOL takeRanges = VARIANT_TRUE;
    return control.LoadFigure(path.address(), &takeRanges);
}

bool showsPoint(Container& c, const FigurePoint& p)
{
    POINT at;
    return findColour(windowPixels(c.chart()), p.rgb, at);
}

/// A new control in the container's host, the figure loaded and drawn.
bool hostFigure(Container& c)
{
    if (!CHECK(c.host()))
        return false;
    CHECK_EQ(hex(loadFigure(*c.control.Get())), hex(S_OK));
    VARIANT_BOOL withoutTrails = VARIANT_TRUE;
    c.control->Show3D(&withoutTrails);
    return CHECK(c.pumpUntil([&] { return showsPoint(c, kP1) && showsPoint(c, kP2) && showsPoint(c, kP3); }));
}

/// Where a point is drawn on the chart (client pixels).
POINT pointOnChart(Container& c, const FigurePoint& p)
{
    POINT at{0, 0};
    CHECK(findColour(windowPixels(c.chart()), p.rgb, at));
    return at;
}

bool waitForEvents(Container& c, DISPID id, int count)
{
    return c.pumpUntil([&] { return c.sink && c.sink->count(id) >= count; });
}

/// The arguments of the last event of that id.
std::vector<VARIANT> lastEvent(Container& c, DISPID id)
{
    for (auto e = c.sink->events.rbegin(); e != c.sink->events.rend(); ++e)
        if (e->id == id)
            return e->args;
    return {};
}

/// The lines of the figure file the control saves now.
std::vector<std::string> savedFigure(Container& c, const std::wstring& name)
{
    Bstr path(workPath(name).c_str());
    CHECK_EQ(hex(c.control->SaveFigure(path.address())), hex(S_OK));
    std::ifstream in(fromWide(workPath(name)), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int pointCount(const std::vector<std::string>& figure)
{
    return figure.size() > 1 ? std::atoi(figure[1].c_str()) : -1;
}

/// The segment lines of a saved figure.
std::vector<std::string> segments(const std::vector<std::string>& figure)
{
    const int points = pointCount(figure);
    if (points < 0 || figure.size() < static_cast<std::size_t>(points) + 3)
        return {};
    return {figure.begin() + points + 3, figure.end()};
}

double property(HRESULT (STDMETHODCALLTYPE _Trelvoctl::*get)(double*), _Trelvoctl& control)
{
    double v = 0;
    (control.*get)(&v);
    return v;
}

std::string number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

/// Leaves what the chart shows, the figure and the view's render options
/// (with the border the control has) for the comparison with the Linux build's renderer.
void leaveForComparison(Container& c, const std::wstring& name, const Picture& picture, const std::string& view)
{
    savedFigure(c, name + L".txt");
    writePicture(picture, workPath(name + L".bmp"));
    short border = 0;
    c.control->get_BorderStyle(&border);
    std::ofstream(fromWide(workPath(name + L".options")), std::ios::binary)
        << view << (border ? " --border" : "") << "\n";
}

/// How many pixels differ between two pictures of the same size, and the
/// box around them.
struct Difference {
    int pixels = 0;
    RECT box{LONG_MAX, LONG_MAX, -1, -1};
    bool hasColour = false;
};

Difference difference(const Picture& before, const Picture& after, std::uint32_t colour)
{
    Difference d;
    if (before.width != after.width || before.height != after.height)
        return d;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++d.pixels;
                d.box.left = std::min<LONG>(d.box.left, x);
                d.box.top = std::min<LONG>(d.box.top, y);
                d.box.right = std::max<LONG>(d.box.right, x);
                d.box.bottom = std::max<LONG>(d.box.bottom, y);
                d.hasColour |= (after.pixel(x, y) & 0xFFFFFF) == colour;
            }
    return d;
}

bool containsColour(const Picture& picture, std::uint32_t rgb)
{
    POINT at;
    return findColour(picture, rgb, at);
}

POINT offset(POINT p, int dx, int dy)
{
    return POINT{p.x + dx, p.y + dy};
}

/// Sends one move and waits until the chart has taken it.
bool moveOver(Container& c, POINT at)
{
    int moves = 0;
    c.onMessage = [&](const MSG& m) { moves += m.message == WM_MOUSEMOVE && m.hwnd == c.chart(); };
    pointerTo(c.chart(), at);
    const bool taken = c.pumpUntil([&] { return moves > 0; });
    c.onMessage = nullptr;
    return taken;
}

/// A control loaded from a bag, as a container that keeps property bags makes it before the host takes it.
ComPtr<IPersistPropertyBag> loadedFrom(IPropertyBag* bag)
{
    ComPtr<IPersistPropertyBag> control;
    CHECK_EQ(hex(CoCreateInstance(CLSID_Trelvoctl, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistPropertyBag,
                                  reinterpret_cast<void**>(control.GetAddressOf()))),
             hex(S_OK));
    if (control)
        CHECK_EQ(hex(control->Load(bag, nullptr)), hex(S_OK));
    return control;
}

/// A control loaded from `bag`, attached to the container; false (and checked) when it is not.
bool attachLoaded(Container& c, IPropertyBag* bag)
{
    ComPtr<IPersistPropertyBag> restored = loadedFrom(bag);
    return CHECK(c.attach(restored.Get()));
}

class CountingAdviseSink final : public trelvo::win::RefCounted<IAdviseSink> {
public:
    int viewChanges = 0, closes = 0, saves = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IAdviseSink) {
            *out = static_cast<IAdviseSink*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override { ++viewChanges; }
    void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
    void STDMETHODCALLTYPE OnSave() override { ++saves; }
    void STDMETHODCALLTYPE OnClose() override { ++closes; }
};

// --- The cases ---------------------------------------------------------------------

WIN_TEST(TheHostActivatesTheControlInPlaceAtTheSizeOfItsWindow)
{
    Container c;
    if (!hostFigure(c))
        return;
    ComPtr<IOleInPlaceObject> inPlace;
    CHECK_EQ(hex(c.control.As(&inPlace)), hex(S_OK));
    HWND window = nullptr;
    inPlace->GetWindow(&window);
    CHECK(GetParent(window) == c.hostWindow());
    CHECK(IsWindowVisible(window));
    // The control passes the focus it is given on to its chart.
    SetFocus(window);
    CHECK(c.pumpUntil([&] { return GetFocus() == c.chart(); }));

    // The size comes from the host's rectangle, whatever extent the host passed.
    RECT r{};
    GetClientRect(c.chart(), &r);
    CHECK_EQ(r.right, kControlWidth);
    CHECK_EQ(r.bottom, kControlHeight);

    ComPtr<IOleObject> ole;
    c.control.As(&ole);
    SIZEL extent{};
    CHECK_EQ(hex(ole->GetExtent(DVASPECT_CONTENT, &extent)), hex(S_OK));
    CHECK_EQ(extent.cx, std::lround(kControlWidth * 2540.0 / 96));
    CHECK_EQ(extent.cy, std::lround(kControlHeight * 2540.0 / 96));
    DWORD status = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &status);
    CHECK_EQ(status, static_cast<DWORD>(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT
                                        | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST));

    leaveForComparison(c, L"hosted", windowPixels(c.chart()), "");

    // The host follows its window's size: the control's rectangles, the chart's Resize, a redraw.
    const int resizes = c.sink->count(kResize);
    MoveWindow(c.hostWindow(), 10, 44, 320, 240, TRUE);
    CHECK(c.pumpUntil([&] {
        RECT now{};
        GetClientRect(c.chart(), &now);
        return now.right == 320 && now.bottom == 240 && showsPoint(c, kP1);
    }));
    CHECK(c.sink->count(kResize) > resizes);
    // The window was painted again, from the chart's persistent image: no Paint for the host.
    CHECK_EQ(c.sink->count(kPaint), 0);
    leaveForComparison(c, L"resized", windowPixels(c.chart()), "");

    // A rectangle too large for any picture fails quietly; the next one draws again.
    const RECT huge{0, 0, 60000, 60000}, normal{0, 0, 320, 240};
    inPlace->SetObjectRects(&huge, &huge);
    c.pump();
    CHECK_EQ(hex(inPlace->SetObjectRects(&normal, &normal)), hex(S_OK));
    CHECK(c.pumpUntil([&] { return showsPoint(c, kP1); }));
}

WIN_TEST(HoveringOverAPointMarksItAndTellsTheContainersSink)
{
    Container c;
    if (!hostFigure(c))
        return;
    const POINT p3 = pointOnChart(c, kP3);
    const Picture before = windowPixels(c.chart());
    pointerTo(c.chart(), p3);
    if (!CHECK(waitForEvents(c, kPointSelected, 1)))
        return;
    const auto args = lastEvent(c, kPointSelected);
    if (CHECK_EQ(args.size(), 5u)) {
        CHECK_EQ(args[0].dblVal, kP3.x);
        CHECK_EQ(args[1].dblVal, kP3.y);
        CHECK_EQ(args[2].dblVal, kP3.z);
        CHECK_EQ(args[3].iVal, kP3.width);
        CHECK_EQ(args[4].lVal, kP3.color);
    }
    // The control took the focus as the pointer came over it.
    CHECK(GetFocus() == c.chart());

    // The red mark is on the screen, around the point and nowhere else.
    Difference mark;
    CHECK(c.pumpUntil([&] {
        mark = difference(before, windowPixels(c.chart()), kRed);
        return mark.hasColour;
    }));
    CHECK(mark.box.left >= p3.x - 4 && mark.box.right <= p3.x + 4);
    CHECK(mark.box.top >= p3.y - 4 && mark.box.bottom <= p3.y + 4);

    // A repaint the container asks for redraws the chart, and the mark goes with it.
    RedrawWindow(c.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    CHECK(c.pumpUntil([&] { return windowPixels(c.chart()) == before; }));

    // Half-way along the segment from P1 to P2: the segment is marked, with its ends' coordinates.
    const POINT p1 = pointOnChart(c, kP1), p2 = pointOnChart(c, kP2);
    pointerTo(c.chart(), POINT{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2});
    if (CHECK(waitForEvents(c, kLineSelected, 1))) {
        const auto line = lastEvent(c, kLineSelected);
        if (CHECK_EQ(line.size(), 8u)) {
            CHECK_EQ(line[0].dblVal, kP1.x);
            CHECK_EQ(line[3].dblVal, kP2.x);
            CHECK_EQ(line[6].iVal, 2);
        }
    }
}

WIN_TEST(HoldingPastTheGateAndDraggingTurnsTheViewAndTheReleaseRedraws)
{
    Container c;
    if (!hostFigure(c))
        return;
    // Empty space, away from the figure.
    const POINT press{40, 40};
    CHECK(moveOver(c, press));
    mouseButton(true);
    if (!CHECK(waitForEvents(c, kMouseDown, 1)))
        return;
    // Moves within the 300 ms gate do nothing; the first one after it starts the preview.
    int tries = 0;
    CHECK(c.pumpUntil(
        [&] {
            if (c.sink->count(kMouseMove) > 0)
                return true;
            moveOver(c, offset(press, 1 + tries++ % 2, 0));
            return c.sink->count(kMouseMove) > 0;
        },
        10000));
    CHECK(tries >= 1);
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -35.0);
    // The preview shows the frame alone, under the four-pointed pointer.
    CHECK(!showsPoint(c, kP1));
    CHECK(GetCursor() == LoadCursorW(nullptr, IDC_SIZEALL));

    // Left, compared with the press: angle1 grows by 3; then up: angle2 grows by 3.
    CHECK(moveOver(c, offset(press, -10, 0)));
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -32.0);
    CHECK(moveOver(c, offset(press, -10, -10)));
    CHECK_EQ(property(&_Trelvoctl::get_angle2, *c.control.Get()), 68.0);
    CHECK(moveOver(c, offset(press, 20, -10)));
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -35.0);
    CHECK(!showsPoint(c, kP1));

    mouseButton(false);
    CHECK(c.pumpUntil([&] { return showsPoint(c, kP1); }));
    CHECK_EQ(c.sink->count(kMouseUp), 0);
    CHECK(GetCursor() == LoadCursorW(nullptr, IDC_ARROW));
    leaveForComparison(c, L"dragged", windowPixels(c.chart()), "--angle1 -35 --angle2 68");
}

WIN_TEST(DraggingFromAPointToAnotherAddsASegment)
{
    Container c;
    if (!hostFigure(c))
        return;
    // From P3, which ends no segment (a segment's mark would take the point's).
    const POINT p1 = pointOnChart(c, kP1), p3 = pointOnChart(c, kP3);
    pointerTo(c.chart(), p3);
    if (!CHECK(waitForEvents(c, kPointSelected, 1)))
        return;
    mouseButton(true);
    CHECK(waitForEvents(c, kMouseDown, 1));
    // The rubber band follows the pointer.
    CHECK(moveOver(c, POINT{(p1.x + p3.x) / 2, (p1.y + p3.y) / 2}));
    CHECK(c.pumpUntil([&] { return containsColour(windowPixels(c.chart()), kMagenta); }));
    CHECK(moveOver(c, p1));
    mouseButton(false);
    if (!CHECK(waitForEvents(c, kMouseUp, 1)))
        return;
    // No point is reported between the press and the release.
    bool dragging = false;
    for (const EventSink::Event& e : c.sink->events) {
        dragging = e.id == kMouseDown || (dragging && e.id != kMouseUp);
        CHECK(!(dragging && e.id == kPointSelected));
    }
    // A press and release over the chart is a click too.
    CHECK(waitForEvents(c, kClick, 1));
    const auto lines = segments(savedFigure(c, L"connected-saved.txt"));
    if (CHECK_EQ(lines.size(), 2u))
        CHECK_EQ(lines[1], std::string("3,1,2,0"));
}

WIN_TEST(ASinkThatMovesTheSelectedPointAndSavesSavesTheNewPlace)
{
    Container c;
    if (!hostFigure(c))
        return;
    std::vector<std::string> during;
    c.sink->handler = [&](DISPID id, DISPPARAMS& p) {
        // The sink sees the arguments from the last to the first: z is the third of five.
        if (id != kPointSelected || p.cArgs != 5 || p.rgvarg[2].vt != (VT_BYREF | VT_R8) || !during.empty())
            return;
        *p.rgvarg[2].pdblVal = 2.5;
        during = savedFigure(c, L"moved-during.txt");
    };
    pointerTo(c.chart(), pointOnChart(c, kP3));
    const bool selected = CHECK(waitForEvents(c, kPointSelected, 1));
    c.sink->handler = nullptr;
    if (!selected || !CHECK_EQ(pointCount(during), 3))
        return;
    CHECK_EQ(during[4].rfind("0,6,2.5,5,", 0), 0u);
    CHECK_EQ(savedFigure(c, L"moved-after.txt")[4], during[4]);
}

WIN_TEST(DeleteRemovesTheMarkedPoint)
{
    Container c;
    if (!hostFigure(c))
        return;
    pointerTo(c.chart(), pointOnChart(c, kP3));
    if (!CHECK(waitForEvents(c, kPointSelected, 1)))
        return;
    pressKey(VK_DELETE);
    if (CHECK(waitForEvents(c, kKeyDown, 1)))
        CHECK_EQ(lastEvent(c, kKeyDown)[0].iVal, VK_DELETE);
    // The tables shrink at the removal's tick, and the chart is redrawn without the point.
    std::vector<std::string> figure;
    CHECK(c.pumpUntil([&] {
        figure = savedFigure(c, L"deleted-saved.txt");
        return pointCount(figure) == 2;
    }));
    CHECK_EQ(segments(figure).size(), 1u);
    CHECK(c.pumpUntil([&] { return !showsPoint(c, kP3) && showsPoint(c, kP1); }));
}

WIN_TEST(ArrowsAndPageKeysTurnAndZoomWhileTabGoesToTheContainer)
{
    Container c;
    if (!hostFigure(c))
        return;
    CHECK(moveOver(c, POINT{40, 40}));
    if (!CHECK(c.pumpUntil([&] { return GetFocus() == c.chart(); })))
        return;
    pressKey(VK_LEFT);
    pressKey(VK_UP);
    pressKey(VK_PRIOR);
    CHECK(waitForEvents(c, kKeyDown, 3));
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -30.0);
    CHECK_EQ(property(&_Trelvoctl::get_angle2, *c.control.Get()), 70.0);
    leaveForComparison(c, L"keys", windowPixels(c.chart()),
                       "--angle1 -30 --angle2 70 --zoom " + number(1 / 1.2));

    // Shift as the keyboard has it: A with Shift alone moves the figure by +1 along x.
    holdKey(VK_SHIFT, true);
    pressKey('A');
    holdKey(VK_SHIFT, false);
    if (CHECK(waitForEvents(c, kKeyDown, 5))) {
        const auto a = lastEvent(c, kKeyDown);
        CHECK_EQ(a[0].iVal, 'A');
        CHECK_EQ(a[1].iVal, 1);
    }
    const auto figure = savedFigure(c, L"keys-moved.txt");
    if (CHECK(figure.size() > 2))
        CHECK_EQ(figure[2], std::string("-5,-6,0,5,32768"));

    // The control takes its keys before the container's dialog navigation
    // could, and leaves Tab to it.
    ComPtr<IOleInPlaceActiveObject> active;
    c.control.As(&active);
    MSG right{c.chart(), WM_KEYDOWN, VK_RIGHT, 0, 0, {0, 0}};
    CHECK_EQ(hex(active->TranslateAccelerator(&right)), hex(S_OK));
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -35.0);
    MSG tab{c.chart(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    CHECK_EQ(hex(active->TranslateAccelerator(&tab)), hex(S_FALSE));
    pressKey(VK_TAB);
    CHECK(c.pumpUntil([&] { return GetFocus() == c.button(); }));
}

WIN_TEST(PropertiesAndViewComeBackFromASavedStream)
{
    Container c;
    if (!CHECK(c.host()))
        return;
    c.control->put_Xmin(-12);
    c.control->put_angle1(-50);
    c.control->put_isPerspective(VARIANT_TRUE);
    c.control->put_LineColor(255);
    c.control->put_SelectPointByMouse(VARIANT_FALSE);
    c.control->put_show3DaxesNames(VARIANT_TRUE);
    ComPtr<IPersistStreamInit> persist;
    c.control.As(&persist);
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    CHECK_EQ(hex(persist->Save(stream.Get(), TRUE)), hex(S_OK));
    persist.Reset();
    c.unhost();

    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (!CHECK(c.host(stream.Get())))
        return;
    CHECK_EQ(property(&_Trelvoctl::get_Xmin, *c.control.Get()), -12.0);
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -50.0);
    VARIANT_BOOL flag = 0;
    c.control->get_isPerspective(&flag);
    CHECK_EQ(flag, VARIANT_TRUE);
    c.control->get_SelectPointByMouse(&flag);
    CHECK_EQ(flag, VARIANT_FALSE);
    LONG colour = 0;
    c.control->get_LineColor(&colour);
    CHECK_EQ(colour, 255);
    c.pump();
    leaveForComparison(c, L"from-stream", windowPixels(c.chart()), "--angle1 -50 --perspective --axis-names");
}

WIN_TEST(PropertiesAndViewComeBackFromASavedPropertyBag)
{
    auto* bag = new MemoryBag();
    {
        Container c;
        if (!CHECK(c.host()))
            return;
        c.control->put_Zmax(4);
        c.control->put_angle2(40);
        c.control->put_show3DplaneXY(VARIANT_FALSE);
        c.control->put_BorderStyle(0);
        ComPtr<IPersistPropertyBag> persist;
        c.control.As(&persist);
        CHECK_EQ(hex(persist->Save(bag, TRUE, FALSE)), hex(S_OK));
    }
    CHECK(bag->values.count(L"Zmax") == 1);

    Container c;
    const bool attached = attachLoaded(c, bag);
    bag->Release();
    if (!attached)
        return;
    CHECK_EQ(property(&_Trelvoctl::get_Zmax, *c.control.Get()), 4.0);
    CHECK_EQ(property(&_Trelvoctl::get_angle2, *c.control.Get()), 40.0);
    short border = -1;
    c.control->get_BorderStyle(&border);
    CHECK_EQ(border, 0);
    RECT r{};
    GetClientRect(c.chart(), &r);
    CHECK_EQ(r.right, kControlWidth);
    c.pump();
    leaveForComparison(c, L"from-bag", windowPixels(c.chart()), "--angle2 40 --no-plane");
}

WIN_TEST(DrawPaintsTheChartIntoAContainersDeviceContext)
{
    Container c;
    if (!hostFigure(c))
        return;
    ComPtr<IViewObject2> view;
    CHECK_EQ(hex(c.control.As(&view)), hex(S_OK));
    SIZEL extent{};
    view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent);
    CHECK_EQ(extent.cx, std::lround(kControlWidth * 2540.0 / 96));

    // A memory DC with a bitmap of the window's size: Draw gives the window's pixels.
    MemoryCanvas canvas(kControlWidth, kControlHeight);
    RECTL bounds{0, 0, kControlWidth, kControlHeight};
    CHECK_EQ(hex(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr,
                            0)),
             hex(S_OK));
    CHECK_EQ(hex(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr, 0)),
             hex(DV_E_DVASPECT));
    const Picture drawn = canvas.pixels();
    CHECK(drawn == windowPixels(c.chart()));
    leaveForComparison(c, L"drawn", drawn, "");
}

WIN_TEST(DrawPaintsAControlThatIsNotActiveAtItsExtent)
{
    // As a container prints or previews a control it has not activated: new, sized in HIMETRIC, drawn.
    Container c;
    ComPtr<IOleObject> ole;
    CHECK_EQ(hex(CoCreateInstance(CLSID_Trelvoctl, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(ole.GetAddressOf()))),
             hex(S_OK));
    ComPtr<IPersistStreamInit> persist;
    ole.As(&persist);
    persist->InitNew();
    const int width = 200, height = 150;
    SIZEL extent{std::lround(width * 2540.0 / 96), std::lround(height * 2540.0 / 96)};
    CHECK_EQ(hex(ole->SetExtent(DVASPECT_CONTENT, &extent)), hex(S_OK));
    ole.As(&c.control);
    CHECK_EQ(hex(loadFigure(*c.control.Get())), hex(S_OK));
    ComPtr<IViewObject2> view;
    ole.As(&view);
    MemoryCanvas canvas(width, height);
    RECTL bounds{0, 0, width, height};
    CHECK_EQ(hex(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr,
                            0)),
             hex(S_OK));
    const Picture drawn = canvas.pixels();
    POINT at;
    CHECK(findColour(drawn, kP3.rgb, at));
    leaveForComparison(c, L"drawn-inactive", drawn, "");
    c.control.Reset();
}

WIN_TEST(AdviseSinksHearOfViewChangesSavesAndTheClose)
{
    auto* sink = new CountingAdviseSink();
    {
        Container c;
        if (!CHECK(c.host()))
            return;
        ComPtr<IOleObject> ole;
        ComPtr<IViewObject2> view;
        c.control.As(&ole);
        c.control.As(&view);
        DWORD cookie = 0;
        CHECK_EQ(hex(ole->Advise(sink, &cookie)), hex(S_OK));
        CHECK_EQ(hex(view->SetAdvise(DVASPECT_CONTENT, 0, sink)), hex(S_OK));
        c.pump();
        const int before = sink->viewChanges;
        c.control->put_show3DplaneXY(VARIANT_FALSE);
        CHECK(c.pumpUntil([&] { return sink->viewChanges > before; }));
        ComPtr<IPersistStreamInit> persist;
        c.control.As(&persist);
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        CHECK_EQ(hex(persist->Save(stream.Get(), TRUE)), hex(S_OK));
        CHECK_EQ(sink->saves, 1);
        CHECK_EQ(sink->closes, 0);
    }
    // The host closed the control as it went.
    CHECK_EQ(sink->closes, 1);
    sink->Release();
}

WIN_TEST(DesignModeLeavesTheMouseToTheContainerUntilRunMode)
{
    Container c;
    const RECT position{10, 44, 10 + kControlWidth, 44 + kControlHeight};
    auto* site = new TestSite(c.window(), position);
    site->userMode = false;
    ComPtr<IOleObject> ole;
    CHECK_EQ(hex(CoCreateInstance(CLSID_Trelvoctl, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(ole.GetAddressOf()))),
             hex(S_OK));
    // A container that quick-activates hands over the site, the ambients and its event sink at once.
    ComPtr<IQuickActivate> quick;
    CHECK_EQ(hex(ole.As(&quick)), hex(S_OK));
    c.sink = new EventSink();
    QACONTAINER container{};
    container.cbSize = sizeof container;
    container.pClientSite = site;
    container.pUnkEventSink = c.sink;
    container.dwAmbientFlags = 0;
    QACONTROL control{};
    control.cbSize = sizeof control;
    CHECK_EQ(hex(quick->QuickActivate(&container, &control)), hex(S_OK));
    CHECK(control.dwEventCookie != 0);
    DWORD status = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &status);
    CHECK_EQ(control.dwMiscStatus, status);
    ComPtr<IPersistStreamInit> persist;
    ole.As(&persist);
    persist->InitNew();
    CHECK_EQ(hex(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, c.window(), &position)), hex(S_OK));
    CHECK_EQ(site->inPlaceActivations, 1);
    ole.As(&c.control);
    if (!CHECK(GetParent(GetParent(c.chart())) == c.window()))
        return;
    CHECK_EQ(hex(loadFigure(*c.control.Get())), hex(S_OK));
    CHECK(c.pumpUntil([&] { return showsPoint(c, kP2); }));

    // Design mode: the pointer over a point marks nothing and takes no focus.
    const POINT p2 = pointOnChart(c, kP2);
    CHECK(moveOver(c, p2));
    CHECK(moveOver(c, offset(p2, 1, 0)));
    CHECK_EQ(c.sink->count(kPointSelected), 0);
    CHECK(GetFocus() != c.chart());

    // Run mode, told through the ambient change: the same moves mark the point,
    // and the control becomes the UI-active object as it takes the focus.
    site->userMode = true;
    ComPtr<IOleControl> oleControl;
    ole.As(&oleControl);
    CHECK_EQ(hex(oleControl->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE)), hex(S_OK));
    CHECK(moveOver(c, p2));
    CHECK(waitForEvents(c, kPointSelected, 1));
    CHECK(GetFocus() == c.chart());
    CHECK_EQ(site->uiActivations, 1);
    CHECK(!site->focusNotices.empty() && site->focusNotices.back());
    CHECK(site->activeObject != nullptr);

    // While the container freezes the events they go nowhere.
    CONTROLINFO info{};
    info.cb = sizeof info;
    CHECK_EQ(hex(oleControl->GetControlInfo(&info)), hex(S_OK));
    CHECK_EQ(info.cAccel, 0);
    oleControl->FreezeEvents(TRUE);
    const int selections = c.sink->count(kPointSelected);
    CHECK(moveOver(c, offset(p2, 1, 0)));
    CHECK_EQ(c.sink->count(kPointSelected), selections);
    oleControl->FreezeEvents(FALSE);
    CHECK(moveOver(c, p2));
    CHECK(waitForEvents(c, kPointSelected, selections + 1));

    // Keys reach the chart through the active object the frame was given.
    c.activeObject = site->activeObject;
    pressKey(VK_NEXT);
    pressKey(VK_RIGHT);
    CHECK(waitForEvents(c, kKeyDown, 2));
    CHECK_EQ(property(&_Trelvoctl::get_angle1, *c.control.Get()), -40.0);
    pressKey(VK_TAB);
    CHECK(c.pumpUntil([&] { return site->keysOffered > 0; }));

    // Hidden and shown again by verbs; the content's extent is the object's.
    CHECK_EQ(hex(ole->DoVerb(OLEIVERB_HIDE, nullptr, site, 0, c.window(), &position)), hex(S_OK));
    CHECK(!IsWindowVisible(c.chart()));
    CHECK_EQ(hex(ole->DoVerb(OLEIVERB_SHOW, nullptr, site, 0, c.window(), &position)), hex(S_OK));
    CHECK(IsWindowVisible(c.chart()));
    CHECK_EQ(site->uiActivations, 2);
    SIZEL content{}, extent{};
    quick->GetContentExtent(&content);
    ole->GetExtent(DVASPECT_CONTENT, &extent);
    CHECK_EQ(content.cx, extent.cx);
    CHECK_EQ(extent.cx, std::lround(kControlWidth * 2540.0 / 96));

    // The site's clip rectangle: the window shows only what lies within it.
    ComPtr<IOleInPlaceObject> inPlace;
    ole.As(&inPlace);
    const RECT clip{10, 44, 10 + kControlWidth / 2, 44 + kControlHeight};
    CHECK_EQ(hex(inPlace->SetObjectRects(&position, &clip)), hex(S_OK));
    HWND controlWindow = GetParent(c.chart());
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT shown{};
    CHECK_EQ(GetWindowRgn(controlWindow, region), SIMPLEREGION);
    GetRgnBox(region, &shown);
    DeleteObject(region);
    CHECK_EQ(shown.right, kControlWidth / 2);
    CHECK_EQ(shown.bottom, kControlHeight);
    inPlace->SetObjectRects(&position, &position);
    CHECK_EQ(GetWindowRgn(controlWindow, region), ERROR);

    // Deactivation: the control's window leaves the container's window.
    c.activeObject.Reset();
    CHECK_EQ(hex(ole->Close(OLECLOSE_NOSAVE)), hex(S_OK));
    CHECK_EQ(site->uiDeactivations, site->uiActivations);
    CHECK_EQ(site->inPlaceDeactivations, 1);
    HWND window = nullptr;
    ComPtr<IOleWindow> oleWindow;
    ole.As(&oleWindow);
    oleWindow->GetWindow(&window);
    CHECK(GetParent(window) != c.window() && !IsWindowVisible(window));
    ole->SetClientSite(nullptr);
    site->Release();
    c.control.Reset();
}

WIN_TEST(AStoredBorderTheChartRefusesLeavesTheHostedControlUsable)
{
    auto* bag = new MemoryBag();
    VARIANT border;
    VariantInit(&border);
    border.vt = VT_I2;
    border.iVal = 3;
    bag->put(L"BorderStyle", border);
    // Showing it in the container fails on the border, with no one to tell.
    Container c;
    const bool attached = attachLoaded(c, bag);
    bag->Release();
    if (!attached)
        return;
    c.pump();
    CHECK_EQ(hex(c.control->put_BorderStyle(1)), hex(S_OK));
    CHECK_EQ(hex(c.control->put_Zmax(4)), hex(S_OK));
    CHECK_EQ(property(&_Trelvoctl::get_Zmax, *c.control.Get()), 4.0);
}

WIN_TEST(AControlWhoseContainerWindowWentFirstStaysUsable)
{
    // A container that destroys its window without closing the control first.
    Container c;
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 44, kControlWidth, kControlHeight,
                                  c.window(), nullptr, GetModuleHandleW(nullptr), nullptr);
    const RECT position{0, 0, kControlWidth, kControlHeight};
    auto* site = new TestSite(parent, position);
    ComPtr<IOleObject> ole;
    CoCreateInstance(CLSID_Trelvoctl, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                     reinterpret_cast<void**>(ole.GetAddressOf()));
    if (!CHECK(ole))
        return;
    ole->SetClientSite(site);
    CHECK_EQ(hex(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, parent, &position)), hex(S_OK));
    ole.As(&c.control);
    CHECK_EQ(hex(loadFigure(*c.control.Get())), hex(S_OK));
    c.pump();
    DestroyWindow(parent);
    c.pump();
    VARIANT_BOOL withoutTrails = VARIANT_TRUE;
    CHECK_EQ(hex(c.control->Show3D(&withoutTrails)), hex(S_OK));
    Bstr image(workPath(L"after-the-window.bmp").c_str());
    CHECK_EQ(hex(c.control->SaveImage(image.address())), hex(S_OK));
    CHECK_EQ(hex(ole->Close(OLECLOSE_NOSAVE)), hex(S_OK));
    ole->SetClientSite(nullptr);
    site->Release();
    c.control.Reset();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: trelvo-win-container-tests WORK FIGURE\n");
        return 2;
    }
    g_work = argv[1];
    g_figure = argv[2];
    ComApartment apartment;
    OleInitialize(nullptr);
    const int result = runAll();
    OleUninitialize();
    return result;
}
