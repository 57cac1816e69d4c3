/*
 * Turns failures into forms a host can keep or show: a fixed English phrase for a category, and a
 * plain record of an exception that outlives the exception itself.
 */
#include "trelvo/platform/basics/Error.h"

namespace trelvo {

const char* categoryName(ErrorCategory category)
{
    switch (category) {
    case ErrorCategory::FileNotFound: return "File not found";
    case ErrorCategory::PathNotFound: return "Path not found";
    case ErrorCategory::InvalidPicture: return "Invalid picture";
    case ErrorCategory::InvalidPropertyValue: return "Invalid property value";
    case ErrorCategory::Overflow: return "Overflow";
    case ErrorCategory::DivisionByZero: return "Division by zero";
    case ErrorCategory::TypeMismatch: return "Type mismatch";
    case ErrorCategory::OutOfRange: return "Subscript out of range";
    case ErrorCategory::TableLocked: return "This array is fixed or temporarily locked";
    case ErrorCategory::PrinterError: return "Printer error";
    case ErrorCategory::IoError: return "Device I/O error";
    case ErrorCategory::InvalidArgument: return "Invalid procedure call or argument";
    case ErrorCategory::MemberNotFound: return "Member not found";
    case ErrorCategory::OutOfMemory: return "Out of memory";
    }
    // Reached only by a value outside the cases above; a new category without its own case would
    // also end up here.
    return "Error";
}

// `error` must not be null, since rethrowing a null exception_ptr is undefined.
ErrorReport reportOf(std::exception_ptr error, std::string where)
{
    ErrorReport report;
    report.where = std::move(where);
    // Rethrowing lets the handlers sort the exception by type. Error has to come before its base
    // std::exception, or its category would stay -1.
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        report.message = e.what();
        report.category = static_cast<int>(e.category());
    } catch (const std::exception& e) {
        report.message = e.what();
    } catch (...) {
        report.message = "unknown exception";
    }
    return report;
}

} // namespace trelvo
