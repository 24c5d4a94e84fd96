// The XML form of a block of payload bytes, shared by every tag that carries one (raw tags,
// binary data, bitmaps, sounds, video, fonts, actions): the element's hexadecimal text, or, when
// the settings keep the data kind in external files, a file of its own that the element's "File"
// attribute names.
#pragma once

#include "swf/XMLSettings.h"

#include "platform/XMLNode.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace swf {

// The attribute naming the external file of a payload.
inline constexpr std::string_view PayloadFileAttr = "File";

// Writes the payload into the element: as hexadecimal text (empty for no bytes) unless the
// settings keep `kind` in external files and there are bytes; then into a new external file named
// by NextFileName of the kind, with `suffix` inserted before its extension, and "File" names it.
void WritePayloadToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TXMLDataKind kind,
                       std::span<const std::uint8_t> bytes, std::string_view suffix = {});
// Reads the payload of the element into `bytes`: the contents of the external file that "File"
// names, or the element's hexadecimal text. False (and no bytes) when "File" names a file that
// does not exist; EFOpenError for a refused name, EConvertError for text that is no hexadecimal.
bool ReadPayloadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TXMLDataKind kind,
                        std::vector<std::uint8_t>& bytes);

}  // namespace swf
