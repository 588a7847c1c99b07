/*
 * Wraps OpenSSL for MD5, PBKDF2, AES-256-CBC and Base64, and converts between UTF-8 and UTF-16LE
 * by hand. Both AES directions run through RunCipher. Decoders return an empty optional for data
 * they cannot accept, while wrong key sizes, oversized buffers and library failures throw. The
 * text conversions replace malformed sequences with U+FFFD; only an odd byte count makes one fail.
 */
#include "platform/crypto.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace orbrail::Crypto {
namespace {

// Frees the context on each way out of RunCipher, exceptions included.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Algorithms fetched once: OpenSSL 3 otherwise looks each one up again on every call.
const EVP_MD* Md5Algorithm() {
    // Initialised once, even with several threads, and kept until the process ends. If the fetch
    // fails, the built-in algorithm object is used instead.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md ? md : EVP_md5();
}
const EVP_CIPHER* Aes256CbcAlgorithm() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher ? cipher : EVP_aes_256_cbc();
}

// OpenSSL takes int lengths; every buffer of the saved game is far below that limit.
int IntSize(std::size_t size) {
    // Half the int range leaves room for results larger than their input, which OpenSSL also
    // counts in int: Base64 of the largest accepted buffer is about 1.43 billion characters.
    if (size > static_cast<std::size_t>(INT32_MAX) / 2)
        throw std::length_error("crypto: too large");
    return static_cast<int>(size);
}

std::optional<Bytes> RunCipher(bool encrypt, std::span<const std::uint8_t> key,
                               std::span<const std::uint8_t> iv, std::span<const std::uint8_t> in) {
    // OpenSSL receives bare pointers and reads 32 and 16 bytes from them, so shorter spans must be
    // stopped here.
    if (key.size() != 32 || iv.size() != 16) throw std::invalid_argument("crypto: key or iv size");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::bad_alloc();
    if (EVP_CipherInit_ex(ctx.get(), Aes256CbcAlgorithm(), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1) {
        throw std::runtime_error("crypto: cipher set-up failed");
    }
    // Padding adds 1 to 16 bytes when encrypting: 16 bytes of input become 32. Decryption shrinks
    // the data, and the final resize cuts the buffer to what was written.
    Bytes out(in.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), IntSize(in.size())) != 1) {
        return std::nullopt;
    }
    int last = 0;
    // When decrypting, this step checks and removes the padding. Damaged data or a wrong key
    // usually fails here, but success does not prove that the key was right.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// Returns -1 for '=' too, so padding must be counted off before characters are tested.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Expects a code point up to U+10FFFF that is not a surrogate; the caller ensures both. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(Bytes& out, char32_t cp) {
    auto unit = [&out](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    if (cp < 0x10000) {
        unit(cp);
    } else {
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give the pair D83D
        // DE00, stored as 3D D8 00 DE.
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Bytes Md5(std::span<const std::uint8_t> data) {
    Bytes out(16);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, Md5Algorithm(), nullptr) != 1 ||
        size != 16) {
        throw std::runtime_error("crypto: MD5 failed");
    }
    return out;
}

std::string ToHex(std::span<const std::uint8_t> data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        // The high half comes first, so 0x1F becomes "1f".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

Bytes Pbkdf2HmacSha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                     int iterations, std::size_t length) {
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), IntSize(password.size()),
                          salt.data(), IntSize(salt.size()), iterations, EVP_sha1(),
                          IntSize(length), out.data()) != 1) {
        throw std::runtime_error("crypto: PBKDF2 failed");
    }
    return out;
}

Bytes Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> plain) {
    auto out = RunCipher(true, key, iv, plain);
    // There is no bad input to report when encrypting, so an empty result is treated as a library
    // failure.
    if (!out) throw std::runtime_error("crypto: AES encryption failed");
    return std::move(*out);
}

std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher) {
    // Padded CBC output is a whole number of blocks and at least one, even for empty plain text,
    // so other lengths are refused before the cipher runs.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return RunCipher(false, key, iv, cipher);
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
    // EVP_EncodeBlock also writes a terminating zero, hence the extra byte, which the resize
    // drops. Five bytes need 4 * 2 + 1 = 9, of which 8 remain.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                        IntSize(data.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters after the length check, so the second last
    // exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    // EVP_DecodeBlock ignores white space around the text, so the alphabet is checked here first.
    // An '=' before the counted padding is refused as well.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (Base64Value(text[i]) < 0) return std::nullopt;
    }
    if (text.empty()) return Bytes{};
    Bytes out(text.size() / 4 * 3);
    const int written = EVP_DecodeBlock(
        out.data(), reinterpret_cast<const unsigned char*>(text.data()), IntSize(text.size()));
    if (written < 0) return std::nullopt;
    // The decoder counts padding as zero bytes: "TQ==" reports 3, and taking off 2 leaves the
    // single byte "M".
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

Bytes Utf8ToUtf16Le(std::string_view text) {
    Bytes out;
    // An upper bound: no UTF-8 byte yields more than two bytes of UTF-16, malformed ones included.
    out.reserve(text.size() * 2);
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            AppendUtf16(out, b);
            ++i;
            continue;
        }
        // Lead byte: sequence length and the allowed range of the second byte (which excludes
        // overlong forms, surrogates and values past U+10FFFF).
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j < len && i + j < n; ++j) {
            const std::uint8_t c = s[i + j];
            const std::uint8_t low = j == 1 ? lo : 0x80, high = j == 1 ? hi : 0xBF;
            if (c < low || c > high) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // A broken or cut-off sequence becomes one U+FFFD, and reading resumes at the byte that
        // broke it, so valid text after it survives: E2 82 41 gives U+FFFD and then "A".
        AppendUtf16(out, j == len ? cp : kReplacement);
        i += j;
    }
    return out;
}

std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unit = [&bytes](std::size_t k) -> char32_t {
        return static_cast<char32_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        // The bound check keeps a high surrogate at the very end from reading past the data; it
        // then falls through to the replacement below.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char32_t v = unit(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                // The low surrogate has been used up, so the loop must step over it as well.
                ++k;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    return out;
}

}  // namespace orbrail::Crypto
