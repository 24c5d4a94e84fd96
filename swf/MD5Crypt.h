// MD5 (RFC 1321) and the "$1$" MD5-crypt password hash that the protection and debugger tags
// carry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace swf {

// The 16 bytes of an MD5 digest.
using TMD5Digest = std::array<std::uint8_t, 16>;

// An incremental MD5 computation: add bytes in any number of pieces, then Finish.
class TMD5 {
public:
  TMD5() { Reset(); }
  // Adds bytes to the message.
  void Update(const void* data, std::size_t size);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  // Pads the message, returns its digest and clears the state, which then starts a new message.
  TMD5Digest Finish();

private:
  void Reset();
  void Transform(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_;
  std::uint64_t bitCount_;
  std::array<std::uint8_t, 64> buffer_;
};

// The MD5 digest of a text's bytes.
TMD5Digest MD5(std::string_view text);

// The alphabet of the hash text and of generated salts.
inline constexpr std::string_view CryptAlphabet =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The "$1$" MD5-crypt hash of the password: "$1$", two salt characters, "$" and 22 characters of
// CryptAlphabet. A leading "$1$" of the salt is dropped and the first two characters left are
// the salt; with fewer than two left, two characters are drawn at random from CryptAlphabet.
std::string MD5Crypt(std::string_view password, std::string_view salt);

}  // namespace swf
