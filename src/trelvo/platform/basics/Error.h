#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace trelvo {

/// The kind of failure an Error reports; the late-bound dispatch gives each its error number.
enum class ErrorCategory {
    FileNotFound,
    PathNotFound,
    InvalidPicture,
    InvalidPropertyValue,
    Overflow,
    DivisionByZero,
    TypeMismatch,
    OutOfRange,
    TableLocked,
    PrinterError,
    IoError,
    InvalidArgument,
    MemberNotFound,
    OutOfMemory,
};

/// The name of a category as error results show it ("Overflow", "Type mismatch", ...).
const char* categoryName(ErrorCategory category);

/// The one error type of the library: a category and a message that names
/// the operation and the cause.
class Error : public std::runtime_error {
public:
    Error(ErrorCategory category, const std::string& message)
        : std::runtime_error(message), m_category(category) {}
    ErrorCategory category() const { return m_category; }

private:
    ErrorCategory m_category;
};

/// An error that reached no caller, as a host keeps or shows it: where it
/// arose, its message and its category (-1 for an exception that is not an Error).
struct ErrorReport {
    std::string where;
    std::string message;
    int category = -1;
};
/// The report of an exception that reached no caller, arisen at `where`.
ErrorReport reportOf(std::exception_ptr error, std::string where);

} // namespace trelvo
