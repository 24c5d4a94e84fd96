/*
 * Moves a block of code between its XML element and an external file chosen by the settings.
 * Writing either fills the element in place or, for an external kind, writes the element's
 * document or the code's bytes under the next file name and records that name and the form in
 * attributes. Reading returns the element itself, the file's bytes, or the root of the loaded
 * document, and throws when the named file is missing.
 */
#include "swf/XMLCodeFiles.h"

#include "platform/Exceptions.h"

#include <string>

namespace swf {

std::string_view CodeFileTypeWord(std::uint8_t fileType) {
  switch (fileType) {
    case CodeFileTypeXML: return CodeFileTypeXMLWord;
    case CodeFileTypeByteCode: return CodeFileTypeByteCodeWord;
    default: return {};
  }
}

bool CodeGoesToFile(const TXMLReadWriteSettings& settings, TXMLDataKind kind) { return settings.IsExternal(kind); }

void WriteCodeToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, std::uint8_t fileType,
                    const TCodeContentWriter& content, const TCodeBytesWriter& bytes, TXMLDataKind kind) {
  if (!CodeGoesToFile(settings, kind)) {
    content(node);
    return;
  }
  const std::string_view word = CodeFileTypeWord(fileType);
  // The word is checked before NextFileName, so an unknown type throws without advancing the file
  // counter.
  if (word.empty())
    throw platform::ERangeError("Code file type " + std::to_string(fileType) + " is neither \"AC\" nor \"bytecode\"");
  std::string file;
  if (fileType == CodeFileTypeXML) {
    // Printed into its file, emptied and given the file's attributes after its content.
    node.HoldForChanges();
    content(node);
    file = settings.WriteExternalXMLFile(kind, settings.NextFileName(kind), node);
    node.ChildNodes().Clear();
  } else {
    const std::vector<std::uint8_t> code = bytes();
    file = settings.WriteExternalFile(kind, settings.NextFileName(kind), code.data(), code.size());
  }
  node.SetAttribute(CodeFileAttr, file);
  node.SetAttribute(CodeFileTypeAttr, word);
}

TCodeSource ReadCodeFromXML(const platform::IXMLNode& node, const TXMLReadWriteSettings& settings,
                            TXMLDataKind kind) {
  TCodeSource source;
  if (!node.HasAttribute(CodeFileAttr)) {
    source.Element = node;
    return source;
  }
  const std::string name = node.Attribute(CodeFileAttr);
  source.External = true;
  bool found = false;
  // The form is told by the exact word: any other "FileType", or none, is an XML document.
  if (ReadAttribute(node, CodeFileTypeAttr, "") == CodeFileTypeByteCodeWord) {
    source.IsByteCode = true;
    found = settings.ReadExternalFile(kind, name, source.Bytes);
  } else {
    platform::TXMLDocument document;
    found = settings.LoadExternalXMLFile(kind, name, document);
    if (found) source.Element = document.DocumentElement();
  }
  // A missing file raises the same error for both forms.
  if (!found) throw platform::EFOpenError("External code file \"" + name + "\" does not exist");
  return source;
}

}  // namespace swf
