// Trelvo.Trelvoctl through Wine's JScript: made by its programmatic ids,
// every property by name, the methods with literals and with variables,
// the call file run and its figure saved, and the errors a script sees.
//   cscript //nologo control.js WORK DATA SAMPLES
var work = WScript.Arguments(0), data = WScript.Arguments(1), samples = WScript.Arguments(2);
var fso = new ActiveXObject("Scripting.FileSystemObject");

function show(label, value) { WScript.Echo(label + " = " + value); }
function record(path, n) {
    var s = fso.OpenTextFile(path, 1), text = s.ReadAll();
    s.Close();
    return text.split("\r\n")[n];
}
function attempt(label, f) {
    try {
        f();
        WScript.Echo(label + ": no error");
    } catch (e) {
        WScript.Echo(label + ": " + (e.number >>> 0).toString(16) + " | " + e.description.split(work).join("WORK"));
    }
}

var names = ["Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax", "show3DplaneXY", "angle1", "angle2",
             "drawXYZproportional2Ranges", "show3Dboundaries", "show3Daxes", "isPerspective", "LineColor",
             "BackColor", "PictureFileName", "distanceP", "distanceO", "BorderStyle", "show3DaxesNames",
             "SelectLineByMouse", "SelectPointByMouse"];
var written = [-1, 1, -2, 2, -3, 3, false, 10, 20, false, false, true, true, 255, 0xC0C0C0, "", 50, 60, 0, true,
               false, false];

WScript.Echo("-- a new instance, every property read, written and read again");
var c = new ActiveXObject("Trelvo.Trelvoctl.1");
for (var i = 0; i < names.length; ++i) {
    var before = c[names[i]];
    c[names[i]] = written[i];
    show(names[i], before + " -> " + c[names[i]] + " (" + typeof c[names[i]] + ")");
}
show("hwnd and hDC", typeof c.hwnd + " " + (c.hwnd != 0) + " " + (c.hDC != 0));

WScript.Echo("-- the version-independent id, methods with literals and with variables");
c = new ActiveXObject("Trelvo.Trelvoctl");
show("AddPoint3D", c.AddPoint3D(1, 2, 3, 4, 255));
var x = 1.25, y = -2, z = 1e-3, w = 2, col = 0x00FF00;
show("AddPoint3D", c.AddPoint3D(x, y, z, w, col));
show("AddLine3DbyPoints", c.AddLine3DbyPoints(1, 2, w, col));
show("RemoveLine3D", c.RemoveLine3D(1, 2, 3, x, y, z, false));
show("variables unchanged", x + " " + y + " " + z + " " + w + " " + col);
c.Zoom(2);
c.Show3D(true);
c.SaveFigure(work + "\\js-figure.txt");
show("points", record(work + "\\js-figure.txt", 1));

WScript.Echo("-- LoadFigure with and without changeXYZranges");
c = new ActiveXObject("Trelvo.Trelvoctl.1");
c.LoadFigure(samples + "\\house.txt");
show("ranges kept", c.Xmin + " " + c.Xmax);
c.LoadFigure(samples + "\\octahedron.txt", true);
show("ranges taken", c.Xmin + " " + c.Xmax);

WScript.Echo("-- the call file");
c = new ActiveXObject("Trelvo.Trelvoctl.1");
var calls = fso.OpenTextFile(data + "\\script-calls\\figure-calls.txt", 1), count = 0;
while (!calls.AtEndOfStream) {
    var line = calls.ReadLine();
    if (line.charAt(0) == "'")
        continue;
    // VBScript's "c.Name a, b" is JScript's "c.Name(a, b)"; a property set reads the same in both.
    eval(line.indexOf(" = ") > 0 ? line : line.replace(/^(c\.\w+) (.*)$/, "$1($2)"));
    ++count;
}
calls.Close();
c.SaveFigure(work + "\\calls-js.txt");
show("calls", count);

WScript.Echo("-- errors");
attempt("SaveFigure to a missing folder", function () { c.SaveFigure(work + "\\no\\such\\folder\\f.txt"); });
attempt("PictureFileName of a missing file", function () { c.PictureFileName = work + "\\no-such.bmp"; });
attempt("BorderStyle 2", function () { c.BorderStyle = 2; });
attempt("angle1 of text", function () { c.angle1 = "wide"; });
attempt("colour beyond 32 bits", function () { c.AddPoint3D(0, 0, 0, 1, 5e9); });
attempt("too few arguments", function () { c.Show3D(); });
attempt("too many arguments", function () { c.Zoom(1, 2); });
attempt("no such member", function () { c.Rotate(1); });
WScript.Echo("done");
