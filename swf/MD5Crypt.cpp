/*
 * Computes MD5 digests with a streaming hasher and builds MD5-crypt password strings on top of it.
 * TMD5 gathers input into 64-byte blocks through Update and runs Transform on each full block.
 * Finish pads the message, appends its bit length, reads out the digest and resets, so one object
 * can hash one message after another. MD5Crypt uses a single TMD5 that way: a digest of password,
 * salt and password feeds a second digest, which is rehashed 1000 times and encoded as "$1$", the
 * two-character salt, "$" and 22 characters.
 */
#include "swf/MD5Crypt.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

namespace swf {

// ---- MD5 ---------------------------------------------------------------------------------------

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr std::uint32_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

}  // namespace

// Finish calls this after each digest, so the same TMD5 can start the next message at once.
void TMD5::Reset() {
  state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  bitCount_ = 0;
  buffer_.fill(0);
}

// Reads the block as sixteen little-endian words, then runs 64 steps; each quarter of 16 steps has
// its own mixing function and its own order g of word indices, and the four results are added into
// the chaining state.
void TMD5::Transform(const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 16 | static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (unsigned i = 0; i < 64; ++i) {
    std::uint32_t f = 0;
    unsigned g = 0;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The four words rotate each step: the new b is b plus the rotated sum, c and d take the old b
    // and c, and a takes the old d.
    const std::uint32_t next = d;
    d = c;
    c = b;
    b = b + std::rotl(a + f + kSine[i] + x[g], static_cast<int>(kShift[i]));
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void TMD5::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Bytes already waiting in the buffer, taken before the count grows; after 70 bytes, used is 6,
  // so 58 more bytes complete the next block, and bytes short of a block wait for the next call or
  // Finish.
  std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
  bitCount_ += static_cast<std::uint64_t>(size) * 8;
  while (size > 0) {
    const std::size_t chunk = std::min(size, 64 - used);
    std::memcpy(buffer_.data() + used, bytes, chunk);
    used += chunk;
    bytes += chunk;
    size -= chunk;
    if (used == 64) {
      Transform(buffer_.data());
      used = 0;
    }
  }
}

TMD5Digest TMD5::Finish() {
  // 0x80, zeros up to 56 bytes modulo 64, then the message length in bits, little-endian.
  const std::uint64_t bits = bitCount_;
  const std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
  // bits was taken before the padding goes through Update, so the length written is the message's
  // alone; used 50 gives padding 6 (0x80 and five zeros), used 60 gives 60, both ending a block
  // after the 8 length bytes, and the largest case, used 56, needs 64 + 8 = 72 bytes of tail.
  const std::size_t padding = used < 56 ? 56 - used : 120 - used;
  std::uint8_t tail[72] = {0x80};
  for (int i = 0; i < 8; ++i) tail[padding + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  Update(tail, padding + 8);
  TMD5Digest digest;
  // Each state word gives four bytes, least significant first, words 0 to 3 in order.
  for (std::size_t i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  Reset();
  return digest;
}

TMD5Digest MD5(std::string_view text) {
  TMD5 md5;
  md5.Update(text);
  return md5.Finish();
}

// ---- MD5-crypt ---------------------------------------------------------------------------------

namespace {

constexpr std::string_view kMagic = "$1$";

std::string RandomSalt() {
  // The operating system's random source: nothing to seed, and no two processes share a sequence.
  std::random_device source;
  // Both characters are drawn uniformly from the whole of CryptAlphabet.
  std::uniform_int_distribution<std::size_t> pick(0, CryptAlphabet.size() - 1);
  std::string salt;
  salt += CryptAlphabet[pick(source)];
  salt += CryptAlphabet[pick(source)];
  return salt;
}

// Appends `count` characters for the 24-bit value, least significant six bits first.
void Encode(std::string& out, std::uint32_t value, int count) {
  // With count 2 and value 0x3F, this appends CryptAlphabet[63] and then CryptAlphabet[0].
  for (int i = 0; i < count; ++i) {
    out += CryptAlphabet[value & 0x3F];
    value >>= 6;
  }
}

}  // namespace

std::string MD5Crypt(std::string_view password, std::string_view salt) {
  // A salt with the "$1$" prefix, such as a whole earlier result, is read past it; only two
  // characters are used, and a shorter salt gets a random one, so the result then differs from
  // call to call.
  if (salt.starts_with(kMagic)) salt.remove_prefix(kMagic.size());
  const std::string saltText = salt.size() >= 2 ? std::string(salt.substr(0, 2)) : RandomSalt();

  TMD5 md5;
  md5.Update(password);
  md5.Update(saltText);
  md5.Update(password);
  const TMD5Digest alternate = md5.Finish();

  md5.Update(password);
  md5.Update(kMagic);
  md5.Update(saltText);
  // Adds as many bytes of the alternate digest as the password has, 16 at a time; a 20-byte
  // password adds all 16 bytes, then the first 4.
  for (std::size_t n = password.size(); n > 0; n -= std::min<std::size_t>(n, 16))
    md5.Update(alternate.data(), std::min<std::size_t>(n, 16));
  // Walks the bits of the password's length from the lowest: a set bit adds a 0 byte, a clear one
  // the password's first byte; length 5 (binary 101) adds 0, the first byte, then 0.
  for (std::size_t i = password.size(); i != 0; i >>= 1) {
    if (i & 1)
      md5.Update("\0", 1);
    else
      md5.Update(password.data(), 1);
  }
  TMD5Digest final = md5.Finish();

  // Each round is a fresh digest, since Finish resets; odd rounds start with the password and end
  // with the last digest, even rounds the other way round, the salt is left out on multiples of 3
  // and the middle password on multiples of 7.
  for (int round = 0; round < 1000; ++round) {
    if (round & 1)
      md5.Update(password);
    else
      md5.Update(final.data(), final.size());
    if (round % 3 != 0) md5.Update(saltText);
    if (round % 7 != 0) md5.Update(password);
    if (round & 1)
      md5.Update(final.data(), final.size());
    else
      md5.Update(password);
    final = md5.Finish();
  }

  std::string result;
  result.reserve(28);
  result += kMagic;
  result += saltText;
  result += '$';
  auto triple = [&](int a, int b, int c) {
    return static_cast<std::uint32_t>(final[static_cast<std::size_t>(a)]) << 16 |
           static_cast<std::uint32_t>(final[static_cast<std::size_t>(b)]) << 8 |
           static_cast<std::uint32_t>(final[static_cast<std::size_t>(c)]);
  };
  // Five triples give four characters each and byte 11 gives two, using each of the 16 bytes once:
  // 22 characters, 28 with the prefix, as reserved.
  Encode(result, triple(0, 6, 12), 4);
  Encode(result, triple(1, 7, 13), 4);
  Encode(result, triple(2, 8, 14), 4);
  Encode(result, triple(3, 9, 15), 4);
  Encode(result, triple(4, 10, 5), 4);
  Encode(result, final[11], 2);
  return result;
}

}  // namespace swf
