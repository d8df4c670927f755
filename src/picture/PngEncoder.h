#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QImage;

namespace tarnel {

// Makes an opaque PNG (8-bit RGB) with libpng a band of rows at a time, so that a
// picture far larger than the memory one image of it would take is never held whole.
// Each row is written with the "Up" filter and a quick deflate: on a picture that is
// mostly white this is many times faster than the toolkit's own writer, whose trial of
// every filter on every row takes seconds on a picture of 8,000 × 8,000 pixels.
class PngEncoder {
public:
    // Starts the file of a picture of this size (neither side 0). Its failures throw
    // AppError "Datei FILE kann nicht erstellt werden. …", with `file` the name that the
    // user is told.
    PngEncoder(QSize size, const QString& file);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Adds the first `count` rows of `band` (RGB32, as wide as the picture) below the
    // rows added so far.
    void addRows(const QImage& band, int count);
    // The whole file, once every row of the picture has been added.
    QByteArray finish();

private:
    struct Png; // libpng's write and info structures
    Png* png_; // owned; destroyed with the encoder
    QString fileName_; // the file the picture is for, named in an error
    QSize size_; // the picture's size
    int rowsDone_ = 0; // the rows added so far
    QByteArray file_; // the file up to the rows added so far
};

} // namespace tarnel
