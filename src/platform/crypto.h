#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Cryptographic and text-encoding primitives of the saved game, built on OpenSSL 3 EVP
// (hashing, key derivation, cipher) plus the text conversions it needs. Byte strings are
// std::vector<std::uint8_t>; texts are UTF-8 std::string.
namespace orbrail::Crypto {

using Bytes = std::vector<std::uint8_t>;

// MD5 (RFC 1321) of the bytes: 16 bytes.
Bytes Md5(std::span<const std::uint8_t> data);
// Lowercase hexadecimal text of the bytes, two digits per byte.
std::string ToHex(std::span<const std::uint8_t> data);

// PBKDF2 with HMAC-SHA1 (RFC 2898 / RFC 8018): `length` bytes derived from the password
// bytes and the salt in `iterations` rounds.
Bytes Pbkdf2HmacSha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                     int iterations, std::size_t length);

// AES-256 in CBC mode with PKCS#7 padding. `key` is 32 bytes, `iv` 16 bytes. Decryption
// yields nothing when the ciphertext is not a whole number of blocks or the padding is bad.
Bytes Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> plain);
std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher);

// Base64 with the standard alphabet and "=" padding. Decoding is strict: a length that is not
// a multiple of 4, a character outside the alphabet or misplaced padding yields nothing.
std::string Base64Encode(std::span<const std::uint8_t> data);
std::optional<Bytes> Base64Decode(std::string_view text);

// UTF-8 text to UTF-16 little-endian bytes without a byte-order mark. Ill-formed UTF-8
// sequences become U+FFFD, one per maximal bad subsequence.
Bytes Utf8ToUtf16Le(std::string_view text);
// UTF-16 little-endian bytes to UTF-8. An odd byte count yields nothing; an unpaired
// surrogate becomes U+FFFD.
std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

// The bytes of a text, for the functions above.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace orbrail::Crypto
