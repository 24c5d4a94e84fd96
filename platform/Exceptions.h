// The exception hierarchy of the programs: every error they raise derives from Exception.
#pragma once

#include <exception>
#include <string>

namespace platform {

// Root of all errors the programs raise: a message and the class name used in error reports.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

#define QUILLON_DECLARE_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                               \
  public:                                                                  \
    using Base::Base;                                                      \
    const char* ClassName() const noexcept override { return #Name; }      \
  }

// Stream errors.
QUILLON_DECLARE_EXCEPTION(EStreamError, Exception);
QUILLON_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
QUILLON_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
QUILLON_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
QUILLON_DECLARE_EXCEPTION(EReadError, EStreamError);
QUILLON_DECLARE_EXCEPTION(EWriteError, EStreamError);

// A named resource that the program does not carry.
QUILLON_DECLARE_EXCEPTION(EResNotFound, Exception);

// Conversions of text to numbers and of missing or mistyped values.
QUILLON_DECLARE_EXCEPTION(EConvertError, Exception);
QUILLON_DECLARE_EXCEPTION(EVariantError, Exception);
QUILLON_DECLARE_EXCEPTION(ERangeError, Exception);

// Index of a list out of its bounds.
QUILLON_DECLARE_EXCEPTION(EListError, Exception);

// Registry access.
QUILLON_DECLARE_EXCEPTION(ERegistryException, Exception);

// zlib compression and decompression.
QUILLON_DECLARE_EXCEPTION(EZLibError, Exception);
QUILLON_DECLARE_EXCEPTION(ECompressionError, EZLibError);
QUILLON_DECLARE_EXCEPTION(EDecompressionError, EZLibError);

// The error text of the last failed system call ("No such file or directory").
std::string SysErrorMessage(int error);

}  // namespace platform
