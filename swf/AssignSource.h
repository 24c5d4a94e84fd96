// The source of an Assign. Every family of copyable objects (tags, actions, filters, fill styles,
// shape records) copies only from a source of the copying class, and refuses any other with one
// message: "Cannot assign <noun> of type <source> to one of type <target>".
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace swf {

// What a family tells Assign, specialised once for the family's base class:
//   static constexpr std::string_view Noun;        what the message calls an object ("a filter")
//   static std::string TypeName(const Base&);      how it names an object's type in the message
//   static bool Accepts(const Base& source, const Base& target);
//                                                  what the family asks of a source beyond its class
template <typename Base>
struct TAssignFamily;

// EConvertError "Cannot assign <noun> of type <source> to one of type <target>".
[[noreturn]] void RaiseAssignMismatch(std::string_view noun, const std::string& sourceType,
                                      const std::string& targetType);

// The same error, the types named by the family of the base class.
template <typename Base>
[[noreturn]] void RaiseAssignMismatch(const Base& source, const std::type_identity_t<Base>& target) {
  using Family = TAssignFamily<Base>;
  RaiseAssignMismatch(Family::Noun, Family::TypeName(source), Family::TypeName(target));
}

// The source of an Assign as the class T that copies from it: EConvertError unless the source is
// a T that its family accepts for the target.
template <typename T, typename Base>
const T& AssignSource(const Base& source, const std::type_identity_t<Base>& target) {
  const T* typed = dynamic_cast<const T*>(&source);
  if (typed == nullptr || !TAssignFamily<Base>::Accepts(source, target)) RaiseAssignMismatch(source, target);
  return *typed;
}

}  // namespace swf
