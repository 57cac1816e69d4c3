// The web element's share of the control's members: members.js, the data
// from which <trelvo-chart> defines its properties, methods, events and
// attributes, and trelvo-chart.d.ts, their TypeScript declarations.
#include "Emitter.h"

#include "trelvo/platform/basics/Numbers.h"

#include <sstream>

namespace trelvo::members {

// Named apart from the other emitters, with which a unity build compiles it.
namespace webelement {

// Each numeric type keeps its own tag here, where tsType() folds them into number, so a reader of
// members.js can still tell an int16 from a double.
const char* typeName(ValueType type)
{
    switch (type) {
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Single: return "single";
    case ValueType::Double: return "double";
    case ValueType::Flag16: return "flag16";
    case ValueType::String: return "string";
    case ValueType::PropertyBag: return "propertyBag";
    case ValueType::Void: break;
    }
    return "void";
}

// JavaScript's number stands for all four numeric types, so their widths are lost. Flag16 is
// boolean, in line with the true and false that jsLiteral() writes for its defaults.
const char* tsType(ValueType type)
{
    switch (type) {
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Single:
    case ValueType::Double: return "number";
    case ValueType::Flag16: return "boolean";
    case ValueType::String: return "string";
    case ValueType::PropertyBag: return "undefined";
    case ValueType::Void: break;
    }
    return "void";
}

// A constant as the element's property of its type takes it.
std::string jsLiteral(const ConstantValue& c)
{
    // Any number but 0 counts as true, so -1 and 1 both give true.
    if (c.type == ValueType::Flag16)
        return c.number != 0 ? "true" : "false";
    if (c.type == ValueType::String)
        return quotedLiteral(c.text);
    // The text runs from buf to the returned ptr; the string is built from that range and needs no
    // terminating null.
    char buf[32];
    return std::string(buf, toChars(buf, buf + sizeof buf, c.number).ptr);
}

// The method test comes first, so isWritable() is asked of properties alone.
const char* shapeName(const MemberEntry& m)
{
    return m.shape == MemberShape::Method ? "method" : (m.isWritable() ? "property" : "readonly");
}

// Entries keep the table's order, and each ends in a comma, which JavaScript also allows after the
// last one. A read-only Double X that is not persisted becomes { name: "X", shape: "readonly",
// type: "double", params: [] }.
std::string membersJs()
{
    std::ostringstream out;
    // The count is that of the interface description, not of the table walked below, where a
    // writable property is a single entry.
    out << generatedBanner("web-element") << "export const slots = " << trelvoctlInterface().members.size() << ";\n"
        << "export const members = [\n";
    for (const MemberEntry& m : trelvoctlMembers()) {
        out << "  { name: " << quotedLiteral(m.name) << ", shape: \"" << shapeName(m) << "\", type: \"" << typeName(m.type)
            << "\"";
        // An entry that is not persisted lacks both keys, so a script reads undefined there and
        // can tell it from a persisted default such as 0 or an empty string.
        if (m.isPersisted())
            out << ", persistOrder: " << m.persistOrder << ", default: " << jsLiteral(m.defaultValue);
        out << ", params: [";
        for (std::size_t i = 0; i < m.params.size(); ++i)
            out << (i ? ", " : "") << "{ name: " << quotedLiteral(m.params[i].name) << ", type: \""
                << typeName(m.params[i].type) << "\", optional: " << (m.params[i].isOptional() ? "true" : "false")
                << " }";
        out << "] },\n";
    }
    out << "];\nexport const events = [\n";
    for (const MemberDesc& e : events().members) {
        // The id is written out with each event, so a script need not derive it from the position
        // in the array.
        out << "  { name: " << quotedLiteral(e.name) << ", id: " << e.dispId << ", params: [";
        for (std::size_t i = 0; i < e.params.size(); ++i)
            out << (i ? ", " : "") << "{ name: " << quotedLiteral(e.params[i].name) << ", type: \""
                << typeName(e.params[i].type) << "\" }";
        out << "] },\n";
    }
    out << "];\n";
    return out.str();
}

// The help text goes in as it stands, so it must not contain the mark that closes a comment. An
// empty one leaves no line at all.
std::string doc(const std::string& help)
{
    return help.empty() ? std::string() : "  /** " + help + " */\n";
}

// Only the loops follow the table and the type library's events. The rest is fixed text, which
// must be changed by hand when the element's script changes.
std::string declarations()
{
    std::ostringstream out;
    out << generatedBanner("web-element")
        << "/** A failed call: the classic error number, its description and its source (\"Trelvo.Trelvoctl\"). */\n"
           "export declare class TrelvoError extends Error {\n"
           "  readonly number: number;\n"
           "  readonly description: string;\n"
           "  readonly source: string;\n"
           "  /** The 32-bit result code of the late-bound call. */\n"
           "  readonly code: number;\n"
           "}\n\n";
    for (const MemberDesc& e : events().members) {
        out << "export interface " << e.name << "Detail {\n";
        // A property bag is left out of the detail, though members.js still lists it as
        // propertyBag; an event with bags alone gets an empty interface. The interface's name must
        // stay the one the event map refers to below.
        for (const ParamDesc& p : e.params)
            if (p.type != ValueType::PropertyBag)
                out << "  " << p.name << ": " << tsType(p.type) << ";\n";
        out << "}\n";
    }
    // The element's error and load events carry details of their own, not the DOM's.
    out << "\nexport interface TrelvoChartEventMap extends Omit<HTMLElementEventMap, \"error\" | \"load\"> {\n";
    for (const MemberDesc& e : events().members)
        out << "  " << e.name << ": CustomEvent<" << e.name << "Detail>;\n";
    // These are the two keys that Omit takes out above. TypeScript rejects an extending interface
    // whose property does not fit the inherited type, and the DOM's error is an ErrorEvent, which
    // a CustomEvent is not.
    out << "  /** An error no call could receive: from input, a timer tick, an attribute, `src` or a drop. */\n"
           "  error: CustomEvent<{ where: string; message: string; number?: number }>;\n"
           "  /** The figure named by `src`, or dropped on the chart (with accept-drops), is shown. */\n"
           "  load: CustomEvent<{ src: string }>;\n"
           "}\n\n"
           "/** The Trelvo control as the custom element <trelvo-chart>. */\n"
           "export declare class TrelvoChart extends HTMLElement {\n";
    for (const MemberEntry& m : trelvoctlMembers()) {
        out << doc(m.helpString);
        if (m.shape == MemberShape::Method) {
            out << "  " << m.name << "(";
            // An optional Double X becomes "X?: number". TypeScript accepts no required parameter
            // after an optional one, so here too the optional ones must come last in the table.
            for (std::size_t i = 0; i < m.params.size(); ++i)
                out << (i ? ", " : "") << m.params[i].name << (m.params[i].isOptional() ? "?" : "") << ": "
                    << tsType(m.params[i].type);
            out << "): " << tsType(m.type) << ";\n";
        } else {
            out << "  " << (m.isWritable() ? "" : "readonly ") << m.name << ": " << tsType(m.type) << ";\n";
        }
    }
    // The typed addEventListener stands before the general one because TypeScript takes the first
    // overload that fits: a name in the event map gets its own event type, another string falls
    // through. "declare global" is allowed only in a module, which the exports make of this
    // output; its entry lets createElement("trelvo-chart") give a TrelvoChart.
    out << "  /** Offers a file of the in-memory file system to the user as a download. */\n"
           "  download(fileName: string, suggestedName?: string): void;\n"
           "  /** Asks the user for a file and writes it into the in-memory file system; its name there. */\n"
           "  pickFile(accept?: string): Promise<string | null>;\n"
           "  /** Writes a file the user gave (picked or dropped) into the in-memory file system; its name there. */\n"
           "  takeFile(file: Blob & { name?: string }): Promise<string>;\n"
           "  /** Writes a picture the user gave into the in-memory file system as a bitmap for PictureFileName; its name there. */\n"
           "  takePicture(file: Blob & { name?: string }): Promise<string>;\n"
           "  /** Ends the control behind the element: its timers stop and its memory goes; a later use starts a new one. */\n"
           "  dispose(): void;\n"
           "  /** Appends a figure file of the in-memory file system as LoadFigure does; why it stopped early, or \"\". */\n"
           "  loadFigureReport(fileName: string, changeXYZranges?: boolean): string;\n"
           "  /** Frames the figure: the zoom and the pan that show it whole. */\n"
           "  fitToFigure(): void;\n"
           "  /** The view of a new instance again: pan 0, zoom 1, the default angles and distances. */\n"
           "  resetView(): void;\n"
           "  /** The chart as SVG vectors: the dots, lines and text the chart draws. */\n"
           "  svg(): string;\n"
           "  /** The persisted properties that differ from their defaults, as the attributes that hold them. */\n"
           "  persistedAttributes(): Record<string, string>;\n"
           "  addEventListener<K extends keyof TrelvoChartEventMap>(type: K, listener: (this: TrelvoChart, ev: "
           "TrelvoChartEventMap[K]) => any, options?: boolean | AddEventListenerOptions): void;\n"
           "  addEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | "
           "AddEventListenerOptions): void;\n"
           "}\n\n"
           "/** The module's in-memory file system (Emscripten's FS). */\n"
           "export declare const FS: {\n"
           "  readFile(path: string, opts?: { encoding?: \"binary\" }): Uint8Array;\n"
           "  writeFile(path: string, data: string | ArrayBufferView): void;\n"
           "  unlink(path: string): void;\n"
           "  mkdir(path: string): void;\n"
           "};\n\n"
           "declare global {\n"
           "  interface HTMLElementTagNameMap {\n"
           "    \"trelvo-chart\": TrelvoChart;\n"
           "  }\n"
           "}\n";
    return out.str();
}

// The order is that of the two descriptions in webElementEmitter(); swapping one without the other
// would put each text into the wrong file.
std::vector<std::string> emit()
{
    return {membersJs(), declarations()};
}

} // namespace webelement

const Emitter& webElementEmitter()
{
    // Initialised once, on first use; emit() runs only when main() has matched the name and the
    // number of outputs.
    static const Emitter e{"web-element",
                           {"members.js: the element's members, events and persisted properties, as data",
                            "trelvo-chart.d.ts: their TypeScript declarations"},
                           &webelement::emit};
    return e;
}

} // namespace trelvo::members
