#include "trelvo/control/Trelvoctl.h"

#include "trelvo/platform/Error.h"

// Interim: the files and output subsystem replaces these.
namespace trelvo {

void Trelvoctl::SaveFigure(const std::string&) { throw Error(ErrorCategory::IoError, "SaveFigure: not available yet"); }
void Trelvoctl::LoadFigure(const std::string&, Flag16) {}
void Trelvoctl::SaveImage(const std::string&) { throw Error(ErrorCategory::IoError, "SaveImage: not available yet"); }
void Trelvoctl::PrintImage() { throw Error(ErrorCategory::PrinterError, "PrintImage: not available yet"); }
void Trelvoctl::ReadProperties(PropertyBag&) {}
void Trelvoctl::WriteProperties(PropertyBag&) {}

} // namespace trelvo
