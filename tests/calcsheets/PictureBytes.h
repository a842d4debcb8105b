#pragma once
// Picture bytes for the tests: a BMP file of one colour.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace zqtest {

inline QByteArray BmpBytes(int width, int height, QColor color = Qt::blue)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace zqtest
