#include "swf/tags/ControlTags.h"

#include "swf/XMLValues.h"

namespace swf {

namespace {

constexpr TTagClassRow Rows[] = {
    TagClass<TSWFSetBackgroundColor>(tagSetBackgroundColor),
};

}  // namespace

std::span<const TTagClassRow> ControlTagClasses() { return Rows; }

// ---- TSWFSetBackgroundColor ------------------------------------------------------------------

void TSWFSetBackgroundColor::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  Color.Assign(AssignSource<TSWFSetBackgroundColor>(source, *this).Color);
}

void TSWFSetBackgroundColor::ReadData(TBitsEngine& be) { Color.SetRec(be.ReadRGB()); }

void TSWFSetBackgroundColor::WriteData(TBitsEngine& be) { be.WriteRGB(Color.GetRec()); }

void TSWFSetBackgroundColor::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  WriteRGBAttr(node, ColorNotationHash, "Color", Color.GetRec());
}

void TSWFSetBackgroundColor::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Color.SetRec(ReadRGBAttr(node, "Color"));
}

}  // namespace swf
