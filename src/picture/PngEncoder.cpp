#include "picture/PngEncoder.h"

#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <zlib.h>

namespace tarnel {

namespace {

// Quick and still small for a picture of mostly white: the rows, filtered by "Up", are
// long runs of zeros, and zlib looking for runs alone is several times quicker than its
// search for repeats, at the same size on such a picture.
constexpr int DeflateLevel = 1;
constexpr int DeflateStrategy = Z_RLE;

// libpng reports its errors by a long jump back to the setjmp of the call that began
// the work. Only C frames and this function's own lie between the two, so no C++
// destructor is skipped: `work` must hold no object with one.
template <typename Work> bool RunGuarded(png_structp png, Work& work)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    work();
    return true;
}

// Appends libpng's output to the file; out of memory is a libpng error, not an
// exception through its C frames.
void AppendToFile(png_structp png, png_bytep data, size_t length)
{
    try {
        static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void NoFlush(png_structp) { }

AppError PngFailure(const QString& file)
{
    return CannotCreateFile(file, QStringLiteral("Das Bild kann nicht als PNG gespeichert werden"));
}

} // namespace

struct PngEncoder::Png {
    png_structp write = nullptr;
    png_infop info = nullptr;
};

PngEncoder::PngEncoder(QSize size, const QString& file)
    : png_(new Png)
    , fileName_(file)
    , size_(size)
{
    png_->write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_->write != nullptr)
        png_->info = png_create_info_struct(png_->write);
    if (png_->info == nullptr) {
        png_destroy_write_struct(&png_->write, nullptr);
        delete png_;
        throw PngFailure(fileName_);
    }
    png_structp png = png_->write;
    png_infop info = png_->info;
    QByteArray* bytes = &file_;
    auto start = [png, info, bytes, size] {
        png_set_write_fn(png, bytes, AppendToFile, NoFlush);
        png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGB,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, DeflateLevel);
        png_set_compression_strategy(png, DeflateStrategy);
        png_write_info(png, info);
        // An RGB32 row holds each pixel as the word 0xffRRGGBB: libpng takes its bytes in
        // memory order and drops the filler.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    };
    if (!RunGuarded(png, start)) {
        png_destroy_write_struct(&png_->write, &png_->info);
        delete png_;
        throw PngFailure(fileName_);
    }
}

PngEncoder::~PngEncoder()
{
    png_destroy_write_struct(&png_->write, &png_->info);
    delete png_;
}

void PngEncoder::addRows(const QImage& band, int count)
{
    const int rows = std::min(count, size_.height() - rowsDone_);
    png_structp png = png_->write;
    auto write = [png, &band, rows] {
        for (int y = 0; y < rows; ++y)
            png_write_row(png, band.constScanLine(y));
    };
    if (!RunGuarded(png, write))
        throw PngFailure(fileName_);
    rowsDone_ += rows;
}

QByteArray PngEncoder::finish()
{
    png_structp png = png_->write;
    auto end = [png] { png_write_end(png, nullptr); };
    if (!RunGuarded(png, end))
        throw PngFailure(fileName_);
    return std::move(file_);
}

} // namespace tarnel
