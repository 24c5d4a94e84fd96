/*
 * Turns a payload into an element's hexadecimal text or an external file, and back.
 */
#include "swf/XMLPayload.h"

#include "swf/XMLValues.h"

#include <string>

namespace swf {

void WritePayloadToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TXMLDataKind kind,
                       std::span<const std::uint8_t> bytes, std::string_view suffix) {
  // An empty payload stays inline even for an external kind, so no empty file is made.
  if (bytes.empty() || !settings.IsExternal(kind)) {
    node.SetText(BytesToHex(bytes.data(), bytes.size()));
    return;
  }
  std::string name = settings.NextFileName(kind);
  if (!suffix.empty()) {
    // NextFileName ends every name with the extension; the suffix goes in front of it.
    const std::size_t extension = name.ends_with(settings.Extension) ? settings.Extension.size() : 0;
    // With Extension ".dat", the name "image4.dat" and the suffix "_a" give "image4_a.dat"; a name
    // without that ending gets the suffix appended.
    name.insert(name.size() - extension, suffix);
  }
  node.SetAttribute(PayloadFileAttr, settings.WriteExternalFile(kind, name, bytes.data(), bytes.size()));
}

bool ReadPayloadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TXMLDataKind kind,
                        std::vector<std::uint8_t>& bytes) {
  // Cleared first so that a missing file returns false with no bytes.
  bytes.clear();
  if (node.HasAttribute(PayloadFileAttr)) return settings.ReadExternalFile(kind, node.Attribute(PayloadFileAttr), bytes);
  std::string scratch;
  const std::string_view text = node.TextView(scratch);
  if (!text.empty()) bytes = HexToBytes(text);
  return true;
}

}  // namespace swf
