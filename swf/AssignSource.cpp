/*
 * Builds and throws the EConvertError that every Assign family raises for a source of the wrong
 * class.
 */
#include "swf/AssignSource.h"

#include "platform/Exceptions.h"

namespace swf {

void RaiseAssignMismatch(std::string_view noun, const std::string& sourceType, const std::string& targetType) {
  throw platform::EConvertError("Cannot assign " + std::string(noun) + " of type " + sourceType +
                                " to one of type " + targetType);
}

}  // namespace swf
