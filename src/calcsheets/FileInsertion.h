#pragma once
// How a file dropped on or pasted into the formula editor is taken: CAD drawing-exchange files
// and anything that is not text become objects; text files become formula text, read as UTF-8
// when they are valid UTF-8 and as CP932 otherwise.
#include <QString>
#include <QStringList>

namespace zq::calcsheets {

// ".sxf", ".dxf", ".p21", ".sfc", sorted.
const QStringList &CadExtensions();
// The extension compared without regard to case.
bool IsCadFile(const QString &fileName);
bool InsertsAsText(const QString &fileName);
// Line breaks come back as "\n". Raises EFileError naming the file when it cannot be read.
QString ReadInsertedText(const QString &fileName);
// UTF-8 with or without its byte-order mark when the bytes are valid UTF-8, else CP932.
QString DecodeTextBytes(const QByteArray &bytes);

} // namespace zq::calcsheets
