/*
 * Decides by extension and content whether a file becomes text, and turns its bytes into a string
 * with "\n" as the only line break. The CAD extensions are tested first, so a drawing file that
 * reads as text still becomes an object.
 */
#include "calcsheets/FileInsertion.h"

#include "foundation/Cp932.h"
#include "foundation/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zq::calcsheets {

const QStringList &CadExtensions()
{
    static const QStringList list = {QStringLiteral(".dxf"), QStringLiteral(".p21"),
                                     QStringLiteral(".sfc"), QStringLiteral(".sxf")};
    return list;
}

bool IsCadFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return !suffix.isEmpty() &&
           CadExtensions().contains(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
}

bool InsertsAsText(const QString &fileName)
{
    return !IsCadFile(fileName) && IsTextFile(fileName);
}

QString DecodeTextBytes(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error too, so such a file is
    // read as CP932.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Cp932Decode(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

QString ReadInsertedText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
    QString text = DecodeTextBytes(file.readAll());
    // CR LF before the lone CR, or each pair would give two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A zero byte ends a line of a text file.
    text.replace(QChar(0), QLatin1Char('\n'));
    return text;
}

} // namespace zq::calcsheets
