/*
 * Checks the Crypto functions against published test vectors: MD5, PBKDF2 with HMAC-SHA1,
 * AES-256-CBC, Base64 and UTF-8/UTF-16LE conversion. Binary values are written as hex, with
 * FromHex building inputs and ToHex turning results into comparable text. Decoders are also given
 * malformed input, which they must answer with an empty optional.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace orbrail::Crypto {
namespace {

// Reads two digits per byte, so "0a1b" gives 0x0a, 0x1b. An odd digit at the end is ignored.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// The 80-character text is longer than MD5's 64-byte block, so it also covers carrying state from
// one block to the next.
TEST(CryptoTest, Md5MatchesRfc1321Suite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(Md5(AsBytes(c.text))), c.digest) << c.text;
}

// The 25-byte key needs two 20-byte SHA-1 blocks, the second cut to 5 bytes, while the 16-byte key
// cuts the first. The sv suffix keeps the zero bytes inside the last password and salt; a plain C
// string would end at them.
TEST(CryptoTest, Pbkdf2HmacSha1MatchesRfc6070) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view password, salt;
        int rounds;
        std::size_t length;
        const char* key;
    } cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"sv, "sa\0lt"sv, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHex(Pbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.rounds, c.length)),
                  c.key)
            << c.password << " " << c.rounds;
    }
}

TEST(CryptoTest, AesCbcMatchesSp800_38aAndRejectsBadPadding) {
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    const Bytes cipher = Aes256CbcEncrypt(key, iv, plain);
    // One block of data plus one whole block of PKCS#7 padding.
    ASSERT_EQ(cipher.size(), 32u);
    // Only the first block is compared with the published vector, which has no padding; the
    // padding block is checked by the decryption.
    EXPECT_EQ(ToHex(std::span(cipher).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    EXPECT_EQ(Aes256CbcDecrypt(key, iv, cipher), plain);

    Bytes tampered = cipher;
    tampered.back() ^= 0x01;  // breaks the padding of the last block
    EXPECT_FALSE(Aes256CbcDecrypt(key, iv, tampered));
    // 20 bytes is not a multiple of the 16-byte block. Empty input is refused too, because padded
    // data always has at least one block.
    EXPECT_FALSE(Aes256CbcDecrypt(key, iv, std::span(cipher).first(20)));
    EXPECT_FALSE(Aes256CbcDecrypt(key, iv, Bytes{}));
}

TEST(CryptoTest, Base64RoundTripsRfc4648VectorsAndRejectsMalformedText) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(c.plain)), c.encoded);
        const auto decoded = Base64Decode(c.encoded);
        ASSERT_TRUE(decoded) << c.encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.plain);
    }
    // In order: a length that is not a multiple of four, a character outside the alphabet, too
    // much padding, nothing but padding, data after padding, and a space.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "====", "Zg=a", "Zm 9v"}) {
        EXPECT_FALSE(Base64Decode(bad)) << bad;
    }
}

TEST(CryptoTest, Utf16LeConversion) {
    // a, é, €, and an emoji outside the basic plane (a surrogate pair).
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const Bytes utf16 = Utf8ToUtf16Le(text);
    // The emoji is U+1F600: less 0x10000 it is 0xF600, whose upper ten bits give D83D and lower
    // ten DE00, each stored low byte first.
    EXPECT_EQ(ToHex(utf16), "6100e900ac203dd800de");
    EXPECT_EQ(Utf16LeToUtf8(utf16), text);

    EXPECT_FALSE(Utf16LeToUtf8(Bytes{0x61}));  // odd byte count
    // An unpaired surrogate and ill-formed UTF-8 become U+FFFD rather than failing.
    EXPECT_EQ(Utf16LeToUtf8(Bytes{0x3d, 0xd8, 0x61, 0x00}),
              "\xEF\xBF\xBD"
              "a");
    // Each of the two invalid bytes becomes its own U+FFFD, whereas the cut-off three-byte
    // sequence below becomes a single one. The literal is split so that the b is not read as
    // another hex digit of the escape.
    EXPECT_EQ(ToHex(Utf8ToUtf16Le("\xC0\xAF"
                                  "b")),
              "fdfffdff6200");
    EXPECT_EQ(ToHex(Utf8ToUtf16Le("\xE2\x82")), "fdff");
}

}  // namespace
}  // namespace orbrail::Crypto
