// The XML form of an action list, shared by every owner of one (DoAction and DoInitAction, the
// condition actions of buttons, the clip event actions of placed objects): one child element per
// action, branch targets named by the labels of "Offset" elements, or the whole list in an
// external code file of the "actions" kind ("AC": an XML document holding the element;
// "bytecode": the action records without the end code).
#pragma once

#include "swf/XMLSettings.h"
#include "swf/actions/ActionBase.h"

#include "platform/XMLNode.h"

namespace swf {

// Writes the list into the element: a child per action (AddXMLNode), or, when the settings keep
// the "actions" kind in external files, a new file in their code file form that the element's
// "File" and "FileType" name (the "AC" file holds the element as it stands then, its attributes
// included, and the element then loses its children). An empty list writes nothing.
void WriteActionListToXML(const platform::IXMLNode& node, const TSWFActionList& list, TXMLReadWriteSettings& settings);

// Appends the actions of the element, or of the external file its "File" names, to the list and
// resolves the branch labels among them: each branch's marker takes the place of the first
// "Offset" element whose label equals the branch's (ASCII letter case ignored), the marker then
// being active, so writing works every offset and size out from the positions; an empty label
// gives a Jump or If the offset 0 and leaves a block empty, and a label that names no "Offset"
// element (or one that another branch took) is an EConvertError naming it. Branches that carry
// their stored values (an attribute of their own) keep them. Elements that name no action are
// passed over. A "bytecode" file becomes one raw-bytes action (none for an
// empty file). EFOpenError for a "File" that does not exist or that lies outside the base folder;
// the errors of the actions' readers for their elements.
void ReadActionListFromXML(const platform::IXMLNode& node, TSWFActionList& list, TXMLReadWriteSettings& settings);

}  // namespace swf
