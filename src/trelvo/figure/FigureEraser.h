#pragma once
#include "trelvo/figure/FigureObserver.h"
#include "trelvo/platform/basics/Types.h"

namespace trelvo {

/// Whatever shows the figure, as a removal needs it: a removed element is
/// painted over in the background colour where it is shown, after it has
/// taken that colour and before the last element takes its slot.
class FigureEraser {
public:
    virtual ~FigureEraser() = default;

    /// The colour that paints an element over, read when the element takes it.
    virtual Color32 backgroundColor() const = 0;
    /// Paints the element in `slot` of the table over.
    virtual void paintOver(FigureTable table, int slot) = 0;

protected:
    FigureEraser() = default;
    FigureEraser(const FigureEraser&) = default;
    FigureEraser& operator=(const FigureEraser&) = default;
};

} // namespace trelvo
