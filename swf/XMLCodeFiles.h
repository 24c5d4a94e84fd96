// The XML form of a block of code (an action list, an AS3 byte-code block, the glyphs of a font):
// written into its element, or into an external file of its data kind ("actions" for code,
// "font" for glyphs) that the element's "File" attribute names, its "FileType" saying which form
// the file has: "AC", an XML document holding the element (the declaration line, CR LF, the
// element's XML text), or "bytecode", the code's bytes. Every owner shares these files and their
// counter.
#pragma once

#include "swf/XMLSettings.h"

#include "platform/XMLNode.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace swf {

// The attributes naming an external code file and its form, and the words of the two forms.
inline constexpr std::string_view CodeFileAttr = "File";
inline constexpr std::string_view CodeFileTypeAttr = "FileType";
inline constexpr std::string_view CodeFileTypeXMLWord = "AC";
inline constexpr std::string_view CodeFileTypeByteCodeWord = "bytecode";

// "AC" for CodeFileTypeXML, "bytecode" for CodeFileTypeByteCode, empty for any other value.
std::string_view CodeFileTypeWord(std::uint8_t fileType);

// True when the settings keep data of the kind in external files.
bool CodeGoesToFile(const TXMLReadWriteSettings& settings, TXMLDataKind kind = dkActions);

// Fills the element with its code content (children, text).
using TCodeContentWriter = std::function<void(const platform::IXMLNode& node)>;
// The code's bytes for a "bytecode" file.
using TCodeBytesWriter = std::function<std::vector<std::uint8_t>()>;

// Writes code into its element, whose attributes the caller has already set. While the settings
// keep the kind inline, `content` fills the element. Otherwise a new file of the kind, named by
// NextFileName, receives it: for CodeFileTypeXML, `content` fills the element, the element is
// written as the file's document and then loses its children and text; for CodeFileTypeByteCode
// the file receives what `bytes` returns. Then "File" names the file and "FileType" gives its form.
// EFCreateError when the file cannot be written; ERangeError for another file type.
void WriteCodeToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, std::uint8_t fileType,
                    const TCodeContentWriter& content, const TCodeBytesWriter& bytes,
                    TXMLDataKind kind = dkActions);

// Where the code of an element stands.
struct TCodeSource {
  // The element that holds the code: the element itself (no "File"), or the root element of the
  // external "AC" document; null for a "bytecode" file.
  platform::IXMLNode Element;
  // The code came from a "bytecode" file: its whole content.
  bool IsByteCode = false;
  std::vector<std::uint8_t> Bytes;
  // The code came from an external file.
  bool External = false;
};

// Finds the code of an element: without "File", the element itself. With "File", the file of the
// kind it names below the base folder: its bytes when "FileType" is exactly "bytecode", else the file
// loaded as an XML document (without DTDs or entities) and its root element. EFOpenError naming
// the file when it does not exist or its name is refused; the errors of the document loader for a
// file that is no XML document.
TCodeSource ReadCodeFromXML(const platform::IXMLNode& node, const TXMLReadWriteSettings& settings,
                            TXMLDataKind kind = dkActions);

}  // namespace swf
