// One emitter a generated output: the text a platform compiles, written from
// the control's member table (trelvo/automation/MemberTable.h) and its type
// library. See README.md.
#pragma once
#include "trelvo/automation/MemberTable.h"
#include "trelvo/automation/TypeLibrary.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo::members {

struct Emitter {
    /// The name the build gives on the command line ("qt-widget").
    const char* name;
    /// What each of its outputs holds, in the order the build names the files.
    std::vector<const char*> outputs;
    /// The text of each output, in that order.
    std::vector<std::string> (*emit)();
};

/// Every emitter the tool has, in the order `--list` shows them.
std::span<const Emitter* const> emitters();

// The emitters, one a file; a new one is declared here and listed in emitters().
const Emitter& idlEmitter();
const Emitter& qtWidgetEmitter();
const Emitter& comSlotsEmitter();
const Emitter& winResourcesEmitter();
const Emitter& webElementEmitter();

// What the emitters share.

/// The first line of a generated C or C++ file: where it comes from.
std::string generatedBanner(const char* emitter);
/// The control's function that sets a property: "set" and the name with its first letter upper-cased.
std::string setterName(const MemberEntry& m);
/// A string as a C, C++ or JavaScript literal: in double quotes, '"' and '\\' escaped.
std::string quotedLiteral(std::string_view text);
/// The C++ literal of a constant ("kFalse", "-10", "\"text\"").
std::string cppLiteral(const ConstantValue& c);
/// The type library's events, ids 1 to 16.
const InterfaceDesc& events();

} // namespace trelvo::members
