// The name of an object's dynamic class as the code spells it ("swf::TSWFDefineShape"), for
// messages of the coverage checks that name the class a row is missing for.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace testsupport {

inline std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

template <typename T>
std::string ClassNameOf(const T& object) {
  return ClassNameOf(typeid(object));
}

}  // namespace testsupport
