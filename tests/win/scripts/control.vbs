' Trelvo.Trelvoctl through Wine's VBScript: made by its programmatic ids,
' every property read and written, the methods with literals and with
' variables, a figure saved, and the errors a script sees.
'   cscript //nologo control.vbs WORK DATA SAMPLES
Option Explicit
Dim work, data, samples, fso, c, r, x, y, z, w, col, flag
work = WScript.Arguments(0)
data = WScript.Arguments(1)
samples = WScript.Arguments(2)
Set fso = CreateObject("Scripting.FileSystemObject")

Sub Show(label, value)
    WScript.Echo label & " = " & value
End Sub

Sub ShowError(label)
    WScript.Echo label & ": " & Err.Number & " | " & Replace(Replace(Err.Description, work, "WORK"), samples, "SAMPLES") _
        & " | " & Err.Source
    Err.Clear
End Sub

Function Record(path, n)
    Dim records
    records = Split(ReadText(path), "|")
    Record = records(n)
End Function

Function ReadText(path)
    Dim s
    Set s = fso.OpenTextFile(path, 1)
    ReadText = Replace(s.ReadAll, vbCrLf, "|")
    s.Close
End Function

Sub ShowAll(ctl)
    Show "Xmin", ctl.Xmin
    Show "Xmax", ctl.Xmax
    Show "Ymin", ctl.Ymin
    Show "Ymax", ctl.Ymax
    Show "Zmin", ctl.Zmin
    Show "Zmax", ctl.Zmax
    Show "show3DplaneXY", ctl.show3DplaneXY
    Show "angle1", ctl.angle1
    Show "angle2", ctl.angle2
    Show "drawXYZproportional2Ranges", ctl.drawXYZproportional2Ranges
    Show "show3Dboundaries", ctl.show3Dboundaries
    Show "show3Daxes", ctl.show3Daxes
    Show "isPerspective", ctl.isPerspective
    Show "LineColor", Hex(ctl.LineColor)
    Show "BackColor", Hex(ctl.BackColor)
    Show "PictureFileName", "[" & Mid(ctl.PictureFileName, InStrRev(ctl.PictureFileName, "\") + 1) & "]"
    Show "distanceP", ctl.distanceP
    Show "distanceO", ctl.distanceO
    Show "BorderStyle", ctl.BorderStyle
    Show "show3DaxesNames", ctl.show3DaxesNames
    Show "SelectLineByMouse", ctl.SelectLineByMouse
    Show "SelectPointByMouse", ctl.SelectPointByMouse
End Sub

WScript.Echo "-- a new instance"
Set c = CreateObject("Trelvo.Trelvoctl.1")
Show "TypeName", TypeName(c)
ShowAll c
Show "hwnd is a window", (c.hwnd <> 0)
Show "hDC is a device context", (c.hDC <> 0 And c.hDC <> c.hwnd)

WScript.Echo "-- every property written"
c.SaveImage work & "\picture.bmp"
c.Xmin = -5
c.Xmax = 20
c.Ymin = -6
c.Ymax = 21
c.Zmin = -7
c.Zmax = 22
c.show3DplaneXY = False
c.angle1 = 30.5
c.angle2 = 45
c.drawXYZproportional2Ranges = False
c.show3Dboundaries = False
c.show3Daxes = 1
c.isPerspective = True
c.LineColor = &HFF00&
c.BackColor = &HC0C0C0
c.PictureFileName = work & "\picture.bmp"
c.distanceP = 90
c.distanceO = 110
c.BorderStyle = 0
c.show3DaxesNames = True
c.SelectLineByMouse = False
c.SelectPointByMouse = False
ShowAll c
c.PictureFileName = data & "\pictures\four-pixels-one-clear.gif"
Show "PictureFileName of a GIF", "[" & Mid(c.PictureFileName, InStrRev(c.PictureFileName, "\") + 1) & "]"
c.PictureFileName = ""
Show "PictureFileName cleared", "[" & c.PictureFileName & "]"

WScript.Echo "-- the version-independent id"
Set c = CreateObject("Trelvo.Trelvoctl")
Show "Xmax", c.Xmax

WScript.Echo "-- methods with literals"
Show "AddPoint3D", c.AddPoint3D(1, 2, 3, 4, 255)
c.AddPoint3D 4, 5, 6, 1, 0
Show "AddLine3D", c.AddLine3D(1, 2, 3, 4, 5, 6, 2, &HFF0000)
Show "AddLine3D to no point", c.AddLine3D(9, 9, 9, 4, 5, 6, 2, 0)
Show "AddLine3DbyPoints", c.AddLine3DbyPoints(1, 2, 3, 0)
Show "RemoveLine3D", c.RemoveLine3D(1, 2, 3, 4, 5, 6, True)
Show "RemovePoint3D", c.RemovePoint3D(4, 5, 6, False)
Show "RemovePoint3D again", c.RemovePoint3D(7, 7, 7, False)
c.vector 1, 1, 1
c.showVector 2, 2
c.rotateByXaxe 90
c.rotateByYaxe 90
c.rotateByZaxe 90
c.Zoom 1.5
c.Show3D True
c.draw3Dsystem
c.SaveFigure work & "\literals.txt"
Show "saved", ReadText(work & "\literals.txt")

WScript.Echo "-- methods with variables"
c.ClearAll3D
x = 1.5 : y = -2 : z = 3 : w = 2 : col = &HFF&
Show "AddPoint3D", c.AddPoint3D(x, y, z, w, col)
x = "2.5" : w = "3"
Show "AddPoint3D from text", c.AddPoint3D(x, y, z, w, col)
Show "AddLine3DbyPoints", c.AddLine3DbyPoints(w - 2, w - 1, w, col)
Show "variables unchanged", x & " " & y & " " & z & " " & w & " " & col
flag = True
c.Show3D flag
c.SaveFigure work & "\variables.txt"
Show "saved", ReadText(work & "\variables.txt")
c.ClearAll3Dsegments
c.SaveFigure work & "\no-segments.txt"
Show "segments cleared", ReadText(work & "\no-segments.txt")

WScript.Echo "-- LoadFigure with and without changeXYZranges"
Set c = CreateObject("Trelvo.Trelvoctl.1")
c.LoadFigure samples & "\pyramid.txt"
Show "ranges kept", c.Xmin & " " & c.Xmax & " " & c.Zmax
c.LoadFigure samples & "\octahedron.txt", True
Show "ranges taken", c.Xmin & " " & c.Xmax & " " & c.Zmax
c.SaveFigure work & "\loaded.txt"
Show "points", Record(work & "\loaded.txt", 1)
c.LoadFigure work & "\no-such-file.txt"
c.SaveFigure work & "\loaded.txt"
Show "a missing file changes nothing", Record(work & "\loaded.txt", 1)

WScript.Echo "-- errors"
On Error Resume Next
c.SaveFigure work & "\no\such\folder\f.txt"
ShowError "SaveFigure to a missing folder"
c.SaveImage work & "\no\such\folder\f.bmp"
ShowError "SaveImage to a missing folder"
c.PictureFileName = work & "\no-such-picture.bmp"
ShowError "PictureFileName of a missing file"
Show "PictureFileName kept", "[" & Mid(c.PictureFileName, InStrRev(c.PictureFileName, "\") + 1) & "]"
c.PictureFileName = samples & "\house.txt"
ShowError "PictureFileName of no picture"
c.BorderStyle = 7
ShowError "BorderStyle 7"
Show "BorderStyle stored", c.BorderStyle
c.Xmin = "ten"
ShowError "Xmin of text"
r = c.AddPoint3D(1, 2, 3, 40000, 0)
ShowError "width beyond 16 bits"
r = c.AddPoint3D(1, 2, 3)
ShowError "too few arguments"
r = c.AddPoint3D(1, 2, 3, 4, 5, 6)
ShowError "too many arguments"
c.NoSuchMember
ShowError "no such member"
c.hwnd = 5
ShowError "hwnd is read-only"
On Error GoTo 0

WScript.Echo "done"
