#pragma once
#include "trelvo/platform/basics/Types.h"

namespace trelvo {

/// The property values that shape the view: ranges, angles, distances and
/// the display switches. The control owns them; the view reads them.
struct ViewSettings {
    double m_Xmin = 0, m_Xmax = 0, m_Ymin = 0, m_Ymax = 0, m_Zmin = 0, m_Zmax = 0;
    double m_angle1 = 0, m_angle2 = 0;
    double m_distanceO = 0, m_distanceP = 0;
    Flag16 m_isPerspective = kFalse;
    Flag16 m_show3DplaneXY = kFalse;
    Flag16 m_show3Dboundaries = kFalse;
    Flag16 m_show3Daxes = kFalse;
    Flag16 m_show3DaxesNames = kFalse;
    Flag16 m_drawXYZproportional2Ranges = kFalse;
};

/// The rotation flags the redraw looks at: while a button is held the frame
/// is drawn with the not-xor pen; while rotating the axis names are left out.
struct RedrawFlags {
    Flag16 m_buttonHeld = kFalse;
    Flag16 m_rotating = kFalse;
};

} // namespace trelvo
