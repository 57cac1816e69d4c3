#pragma once
#include "trelvo/platform/host/PropertyBag.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trelvo {

/// The largest property bag file: load() reads no more, and toText() and
/// save() refuse content that would take more, so that whatever is saved
/// loads again. Far beyond any control's properties, small enough that a
/// wrong file is refused at once.
inline constexpr std::uint64_t kMaxPropertyBagFileBytes = 1 << 20;

/// A property bag kept in a text file, for a program that remembers its
/// control's design-time properties between runs.
///
/// Like MemoryPropertyBag it leaves out values equal to their default. The
/// file holds one value a line, `key=type:value`, in key order, with LF line
/// ends (CR LF is read as well). The types are `empty`, `int16`, `int32`,
/// `single`, `double`, `string` and `bool` (its exact 16-bit value, -1 for
/// True). Numbers are written in the shortest form that reads back to the same
/// value, with '.' as the decimal separator in every locale. In a string a
/// backslash, CR, LF and the other control characters are escaped as `\\`,
/// `\r`, `\n` and `\xNN`. Blank lines and lines that start with '#' are skipped.
class FilePropertyBag : public MemoryPropertyBag {
public:
    /// Replaces the content with the file's. A file that cannot be opened, is
    /// not a regular file or holds more than kMaxPropertyBagFileBytes fails
    /// with a file-not-found error, a failing read with an I/O error; a
    /// malformed file fails as fromText does, naming the file. On failure the
    /// content stays as it was.
    void load(const std::string& path);
    /// Writes the content to the file atomically: a failed save leaves an
    /// earlier file as it was. Fails as toText() does.
    void save(const std::string& path) const;

    /// The file text of the content. A name that cannot be stored fails with
    /// an invalid-argument error, a text longer than kMaxPropertyBagFileBytes
    /// with an invalid-property-value error that names the longest value.
    std::string toText() const;
    /// Replaces the content with the values of a file's text. Fails with an
    /// invalid-property-value error at the first malformed line, naming the line
    /// and the cause (for instance "line 3: 'Xmin=double:abc': 'abc' is not a
    /// double"), and leaves the content as it was.
    void fromText(std::string_view text);
};

} // namespace trelvo
