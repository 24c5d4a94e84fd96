// The control tags: SetBackgroundColor, the tag whose colour the desktop program shows.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagRegistry.h"
#include "swf/SWFTypes.h"

#include <span>

namespace swf {

// SetBackgroundColor (9): the movie's background colour, an RGB.
class TSWFSetBackgroundColor : public TSWFObject {
public:
  TSWFSetBackgroundColor() : TSWFObject(tagSetBackgroundColor) {}

  TSWFRGB Color;

  void Assign(const TBasedSWFObject& source) override;
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) override;
  // "Color" as "#" and RRGGBB.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // "Color" in any colour notation; black when absent.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ControlTagClasses();

}  // namespace swf
