// The raster device's damage as tiles of the window: worked out when someone
// takes it, from the notes the device keeps anyway to erase what it drew, so
// drawing itself pays nothing for it.
#include "trelvo/platform/raster/RasterDevice.h"

#include <algorithm>

namespace trelvo {

const DamageTiles& RasterDevice::takeDamageTiles()
{
    if (!m_tiles.on) {
        // What changed before the tiles were kept is known as a rectangle
        // only; the notes so far are for the next erase.
        m_tiles.on = true;
        syncTiles();
        foldNotes();
        m_tiles.changed.clear();
        tileDamageRect();
    }
    syncTiles();
    foldNotes();
    if (m_wholeWindowDamaged)
        m_tiles.changed.addAll();
    std::swap(m_tiles.taken, m_tiles.changed);
    m_tiles.changed.clear();
    m_damage = Rect{};
    m_wholeWindowDamaged = false;
    return m_tiles.taken;
}

void RasterDevice::changedByPlatform(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    // Not in the notes: the next clear fills the whole image, and the
    // change's tiles are its rectangle's.
    if (m_drawn.known)
        forgetDrawn();
    touched(x0, y0, x1, y1);
}

void RasterDevice::damageErased()
{
    // The erase puts back the pixels of the notes: their tiles, and all of
    // them within the rectangle of what was drawn.
    const Rect& e = m_drawn.bounds;
    if (!e.empty())
        touched(e.left, e.top, e.right - 1, e.bottom - 1);
    if (!m_tiles.on)
        return;
    syncTiles();
    foldNotes();
    m_tiles.changed.add(m_tiles.drawn);
}

void RasterDevice::damageImage()
{
    touched(0, 0, m_image.width - 1, m_image.height - 1);
    if (m_tiles.on)
        m_tiles.changed.addRect(m_border, m_border, m_border + m_image.width - 1, m_border + m_image.height - 1);
}

void RasterDevice::tilesForgetting()
{
    syncTiles();
    // Notes not folded in yet go, and a drawing under way goes on unnoted:
    // all of it lies within the rectangle of what changed since the last take.
    if (m_drawn.known)
        tileDamageRect();
    m_tiles.drawn.clear();
    m_tiles.spans = 0;
    m_tiles.lines = 0;
}

void RasterDevice::tileDamageRect()
{
    if (!m_damage.empty())
        m_tiles.changed.addRect(m_damage.left + m_border, m_damage.top + m_border, m_damage.right - 1 + m_border,
                                m_damage.bottom - 1 + m_border);
}

void RasterDevice::syncTiles()
{
    const int w = m_window.width, h = m_window.height;
    if (m_tiles.changed.sameArea(w, h))
        return;
    // A new buffer: its whole window is damaged anyway.
    m_tiles.changed.reset(w, h);
    m_tiles.drawn.reset(w, h);
    m_tiles.taken.reset(w, h);
    m_tiles.fresh.reset(w, h);
    m_tiles.spans = 0;
    m_tiles.lines = 0;
}

void RasterDevice::foldNotes()
{
    if (m_tiles.spans > m_drawn.spans.size() || m_tiles.lines > m_drawn.lines.size()) {
        m_tiles.spans = 0;
        m_tiles.lines = 0;
    }
    DamageTiles& f = m_tiles.fresh;
    const int b = m_border;
    constexpr int kColumnShift = DamageTiles::kColumnShift, kRowShift = DamageTiles::kRowShift;
    // A primitive's rows come one after another: the tiles of those in one
    // row of tiles that meet or touch go in as one run.
    int row = -1, lo = 0, hi = -1;
    for (; m_tiles.spans < m_drawn.spans.size(); ++m_tiles.spans) {
        const Span& s = m_drawn.spans[m_tiles.spans];
        const int r = (s.y + b) >> kRowShift, c0 = (s.x0 + b) >> kColumnShift, c1 = (s.x1 + b) >> kColumnShift;
        if (r == row && c0 <= hi + 1 && c1 >= lo - 1) {
            lo = std::min(lo, c0);
            hi = std::max(hi, c1);
            continue;
        }
        if (row >= 0)
            f.addSpan(row << kRowShift, lo << kColumnShift, ((hi + 1) << kColumnShift) - 1);
        row = r;
        lo = c0;
        hi = c1;
    }
    if (row >= 0)
        f.addSpan(row << kRowShift, lo << kColumnShift, ((hi + 1) << kColumnShift) - 1);
    for (; m_tiles.lines < m_drawn.lines.size(); ++m_tiles.lines) {
        const ThinLine& l = m_drawn.lines[m_tiles.lines];
        f.addLine(l.x1 + b, l.y1 + b, l.x2 + b, l.y2 + b);
    }
    if (f.empty())
        return;
    m_tiles.changed.add(f);
    m_tiles.drawn.add(f);
    f.clear();
}

} // namespace trelvo
