#pragma once
// The frame of the hand-over document: its root and row elements, the messages about its file,
// the repair of repeated row numbers and codes, the rewrite of its declared encoding, and the
// reading frame that works on a copy of the chosen file.
#include "foundation/XMLTag.h"

#include <QString>

namespace zq {

inline const QString kHandoverRoot = QStringLiteral("RENKEI_KANRI");
inline const QString kHandoverRow = QStringLiteral("RENKEI_DATA");

// "<file>"の書き込みに失敗しました。
QString HandoverWriteErrorText(const QString &fileName);
// The file (named without its folder) is no hand-over file.
QString NotHandoverFileText(const QString &fileName);

// Reads the file again and writes it back declaring EncodingName; nothing when it does not exist.
void RewriteEncoding(const QString &fileName, const QString &encodingName);

// Rewrites the file in place: a row number (UNIQUESURYOKEISAN) met before goes above the
// highest one, a names code (MSYO_CODE) of levels 0 to 4 met before counts its tail up until it
// is free. A file that is no hand-over file raises and stays as it was.
void RepairFileSerials(const QString &fileName);

// A hand-over file opened for reading through a copy in the run's work folder: the copy is
// parsed (once more declared "Shift_JIS" when the parser refuses it), its root checked, and on
// Finish either copied back over the chosen file (declared as the variant writes its files) or
// dropped. The copy goes on every way out.
class THandoverReadFrame
{
public:
    // Raises the not-a-hand-over-file message when the file does not parse, declares a
    // document type (the format has none), or has another root.
    explicit THandoverReadFrame(const QString &fileName);
    ~THandoverReadFrame();
    THandoverReadFrame(const THandoverReadFrame &) = delete;
    THandoverReadFrame &operator=(const THandoverReadFrame &) = delete;

    TXMLTag &Doc() { return m_doc; }
    TXMLNode *Root() const { return m_doc.FindRoot(); }
    const QString &CopyName() const { return m_copy; }
    // After the import: when it repaired the copy, the copy declared Encoding replaces the
    // chosen file.
    void Finish(bool repaired, const QString &encoding = QStringLiteral("MS932"));

private:
    QString m_file;
    QString m_copy;
    TXMLTag m_doc;
};

} // namespace zq
