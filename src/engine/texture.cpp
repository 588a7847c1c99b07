#include "engine/texture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <jpeglib.h>
#include <png.h>

namespace orbrail {

namespace {

// Longest decoder message kept (libjpeg's own bound is JMSG_LENGTH_MAX, 200).
constexpr std::size_t DECODE_MESSAGE = 256;
// libpng: the largest ancillary chunk it may allocate (a colour profile or compressed text;
// the picture's own data streams and is bounded by its size), and how many such chunks.
constexpr png_alloc_size_t PNG_CHUNK_MAX_BYTES = 1024 * 1024;
constexpr png_uint_32 PNG_CHUNK_CACHE_MAX = 128;
// libjpeg: the working memory it may take beside the output (a progressive picture keeps its
// coefficients, 128 bytes a pixel block), the scans of a progressive picture (real ones have
// about ten; each further scan costs a pass over the whole picture), and the warnings about
// corrupt data one picture may raise before it is refused.
constexpr long JPEG_MAX_WORK_BYTES = 64L * 1024 * 1024;
constexpr int JPEG_MAX_SCANS = 100;
constexpr int JPEG_MAX_WARNINGS = 100;

bool PictureSizeAllowed(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
           static_cast<std::int64_t>(width) * height <= MAX_PICTURE_PIXELS;
}

std::string RefusedSize(const char* format, std::uint32_t width, std::uint32_t height) {
    return std::string(format) + " picture of " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels is refused (at most " +
           std::to_string(MAX_PICTURE_SIDE) + " a side and " + std::to_string(MAX_PICTURE_PIXELS) +
           " pixels)";
}

// --- PNG -----------------------------------------------------------------------------------

// What the libpng callbacks share with the decode. Plain data only: libpng leaves an error by
// a long jump, which must cross no frame that holds an object with a destructor.
struct PngDecodeState {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    char message[DECODE_MESSAGE] = {};
    char warning[DECODE_MESSAGE] = {};  // the first one (it may say why the error came)
    std::uint32_t refusedWidth = 0, refusedHeight = 0;  // nonzero: refused for its size
};

void PngDecodeError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngDecodeState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void PngDecodeWarning(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngDecodeState*>(png_get_error_ptr(png));
    if (state->warning[0] == '\0')
        std::snprintf(state->warning, sizeof state->warning, "%s", message);
}

void PngDecodeRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    if (length > state->size - state->at) png_error(png, "the picture is cut short");
    std::memcpy(out, state->data + state->at, length);
    state->at += length;
}

// Reads the picture into `texture` as RGBA (rows found through `rows`, both owned by the
// caller so that no destructor is skipped). False with the state's message set.
bool PngDecodeInto(png_structp png, png_infop info, PngDecodeState& state, Texture& texture,
                   std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    png_set_chunk_malloc_max(png, PNG_CHUNK_MAX_BYTES);
    png_set_chunk_cache_max(png, PNG_CHUNK_CACHE_MAX);
    png_set_read_fn(png, &state, PngDecodeRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!PictureSizeAllowed(width, height)) {
        state.refusedWidth = width;
        state.refusedHeight = height;
        return false;
    }
    // Any depth, palette, grey or transparency becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        std::snprintf(state.message, sizeof state.message, "unexpected row layout");
        return false;
    }
    texture.width = static_cast<int>(width);
    texture.height = static_cast<int>(height);
    texture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = texture.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    return true;
}

std::shared_ptr<const Texture> DecodePng(std::string_view bytes, std::string& error) {
    PngDecodeState state;
    state.data = reinterpret_cast<const unsigned char*>(bytes.data());
    state.size = bytes.size();
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngDecodeError, PngDecodeWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "the PNG decoder cannot start";
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    std::vector<png_bytep> rows;
    bool decoded = false;
    try {
        decoded = PngDecodeInto(png, info, state, *texture, rows);
    } catch (const std::bad_alloc&) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (decoded) return texture;
    if (state.refusedWidth != 0) {
        error = RefusedSize("PNG", state.refusedWidth, state.refusedHeight);
    } else {
        error = std::string("the PNG picture does not decode: ") + state.message;
        if (state.warning[0] != '\0') error += std::string(" (") + state.warning + ")";
    }
    return nullptr;
}

// --- JPEG ----------------------------------------------------------------------------------

// libjpeg's error manager with the jump back to the decode, and the progress monitor that
// bounds the scans. Plain data only, as for PNG.
struct JpegDecodeState {
    jpeg_error_mgr err;  // first: libjpeg's `err` pointer is this struct's address
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[DECODE_MESSAGE] = {};
    int warnings = 0;
    std::uint32_t refusedWidth = 0, refusedHeight = 0;
};

[[noreturn]] void JpegDecodeFail(j_common_ptr cinfo) {
    auto* state = reinterpret_cast<JpegDecodeState*>(cinfo->err);
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    std::snprintf(state->message, sizeof state->message, "%s", buffer);
    std::longjmp(state->jump, 1);
}

void JpegDecodeMessage(j_common_ptr cinfo, int level) {
    auto* state = reinterpret_cast<JpegDecodeState*>(cinfo->err);
    // Level -1 is a warning about corrupt data; higher levels are traces.
    if (level < 0 && ++state->warnings > JPEG_MAX_WARNINGS) {
        std::snprintf(state->message, sizeof state->message,
                      "more than %d warnings about corrupt data", JPEG_MAX_WARNINGS);
        std::longjmp(state->jump, 1);
    }
}

void JpegDecodeProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* state = reinterpret_cast<JpegDecodeState*>(cinfo->err);
    if (d->input_scan_number > JPEG_MAX_SCANS) {
        std::snprintf(state->message, sizeof state->message, "more than %d scans", JPEG_MAX_SCANS);
        std::longjmp(state->jump, 1);
    }
}

// Reads the frame size with jpeg_read_header, refuses it before jpeg_start_decompress
// allocates anything of its size, then decodes RGB rows into `texture` as RGBA.
bool JpegDecodeInto(jpeg_decompress_struct& cinfo, JpegDecodeState& state, std::string_view bytes,
                    Texture& texture, std::vector<unsigned char>& row) {
    if (setjmp(state.jump)) return false;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = JPEG_MAX_WORK_BYTES;
    cinfo.progress = &state.progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(state.message, sizeof state.message, "no picture in the file");
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height) ||
        !PictureSizeAllowed(cinfo.output_width, cinfo.output_height)) {
        state.refusedWidth = cinfo.image_width;
        state.refusedHeight = cinfo.image_height;
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        std::snprintf(state.message, sizeof state.message, "unexpected colour layout");
        return false;
    }
    const std::size_t width = cinfo.output_width;
    texture.width = static_cast<int>(cinfo.output_width);
    texture.height = static_cast<int>(cinfo.output_height);
    texture.rgba.resize(width * cinfo.output_height * 4);
    row.resize(width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rowPointer = row.data();
        const std::size_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &rowPointer, 1) != 1) {
            std::snprintf(state.message, sizeof state.message, "the picture is cut short");
            return false;
        }
        std::uint8_t* out = texture.rgba.data() + y * width * 4;
        for (std::size_t x = 0; x < width; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 0xff;
        }
    }
    return true;
}

std::shared_ptr<const Texture> DecodeJpeg(std::string_view bytes, std::string& error) {
    JpegDecodeState state;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&state.err);
    state.err.error_exit = JpegDecodeFail;
    state.err.emit_message = JpegDecodeMessage;
    state.progress.progress_monitor = JpegDecodeProgress;
    auto texture = std::make_shared<Texture>();
    std::vector<unsigned char> row;
    bool decoded = false;
    try {
        decoded = JpegDecodeInto(cinfo, state, bytes, *texture, row);
    } catch (const std::bad_alloc&) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
    }
    jpeg_destroy_decompress(&cinfo);
    if (decoded) return texture;
    error = state.refusedWidth != 0
                ? RefusedSize("JPEG", state.refusedWidth, state.refusedHeight)
                : std::string("the JPEG picture does not decode: ") + state.message;
    return nullptr;
}

}  // namespace

PictureFormat SniffPictureFormat(std::string_view b) {
    const auto starts = [b](std::string_view signature) { return b.starts_with(signature); };
    if (starts("\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
    if (starts("\xff\xd8\xff")) return PictureFormat::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return PictureFormat::Gif;
    if (starts("BM")) return PictureFormat::Bmp;
    if (b.size() >= 12 && starts("RIFF") && b.substr(8, 4) == "WEBP") return PictureFormat::Webp;
    return PictureFormat::Unknown;
}

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Gif:
            return "GIF";
        case PictureFormat::Bmp:
            return "BMP";
        case PictureFormat::Webp:
            return "WebP";
        case PictureFormat::Unknown:
            break;
    }
    return "unknown";
}

std::shared_ptr<const Texture> DecodePicture(std::string_view bytes, std::string& error) {
    try {
        switch (const PictureFormat format = SniffPictureFormat(bytes)) {
            case PictureFormat::Png:
                return DecodePng(bytes, error);
            case PictureFormat::Jpeg:
                return DecodeJpeg(bytes, error);
            case PictureFormat::Unknown:
                error = "not a PNG or JPEG picture";
                return nullptr;
            default:
                error = std::string(PictureFormatName(format)) +
                        " pictures are refused: only PNG and JPEG are decoded";
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory while decoding the picture";
        return nullptr;
    }
}

}  // namespace orbrail
