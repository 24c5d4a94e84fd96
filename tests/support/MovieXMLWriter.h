// The XML form of a whole movie as the tests and swfcheck write it (the model reads this form with
// LoadFromXML): the header's attributes on the root "SWF", then one element per tag.
#pragma once

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <cstdint>

namespace swftest {

// The XML form of a movie read into its tags: a root "SWF" in twips with the header's attributes
// ("FrameCount" only when the frames do not give it, "RectBits", "RectPadding" and "Trailing" only when the
// movie has them), then one element per tag.
inline void WriteMovieXML(swf::TSWFStreamReader& movie, platform::TXMLDocument& doc) {
  swf::CoordFactor = 1;
  const platform::IXMLNode root = doc.CreateDocumentElement("SWF");
  root.SetAttribute("SystemCoord", "Twips");
  swf::WriteRectAttrs(root, movie.MovieRect);
  root.SetAttribute("FPS", swf::Fixed8ToFloat(movie.FrameRate()));
  root.SetAttribute("Version", movie.Version());
  root.SetAttribute("Compressed", movie.Compressed());
  std::uint32_t frames = 0;
  for (const auto& entry : movie.TagList) {
    if (entry->TagObject() == nullptr) throw platform::EWriteError("an entry without a tag object");
    // Counted as LoadFromXML counts them: by the code each tag is written under, so a ShowFrame
    // kept raw (its length was cut) is a frame too.
    frames += swf::WrittenTagCode(*entry->TagObject()) == swf::tagShowFrame ? 1 : 0;
  }
  if (frames != movie.FrameCount) root.SetAttribute("FrameCount", movie.FrameCount);
  // A frame rectangle in a form the rule would not give (more bits than needed, minimum above
  // maximum) and bytes after the last tag are part of the header and the body as read.
  // The bit count goes with every kept form of the rectangle (its padding and reversed axes too).
  const unsigned rectBits = movie.HeaderRectBits();
  swf::WriteKeptAttr(root, swf::TKept::RectBits, rectBits, movie.HeaderRectKeepsForm() ? swf::NoKeptBits : rectBits);
  swf::WriteKeptAttr(root, swf::TKept::RectPadding, movie.HeaderRectPadding(), std::uint8_t{0});
  if (!movie.TrailingBytes.empty()) root.SetAttribute("Trailing", swf::BytesToHex(movie.TrailingBytes));
  for (const auto& entry : movie.TagList) swf::WriteTagElement(root, *entry->TagObject(), movie.Settings);
}

}  // namespace swftest
