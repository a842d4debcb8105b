/*
 * Loads, checks and repairs the XML hand-over file. A file chosen for reading is first copied into
 * the work folder; the copy is parsed there, and Finish either writes it back over the chosen file
 * or drops it. Parsing looks at the raw bytes before the XML loader sees them and then asks for
 * the expected root, with one and the same message for each refusal. The serial repair declares
 * its result Shift_JIS, so Finish rewrites the declared encoding before it copies the file back.
 */
#include "handover/xml/HandoverFile.h"

#include "formula/rules/ItemCodes.h"
#include "foundation/LibNumber.h"
#include "foundation/TextFile.h"
#include "foundation/XMLNode.h"

#include <QFile>
#include <QFileInfo>

#include <set>
#include <vector>

namespace zq {

namespace {

const QString kRowNumber = QStringLiteral("UNIQUESURYOKEISAN");
const QString kLevel = QStringLiteral("TREE_LEVEL");
const QString kCode = QStringLiteral("MSYO_CODE");

QByteArray ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\"を読み込めません。").arg(fileName));
    return file.readAll();
}

void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    SaveFileAtomic(fileName, [&bytes, &fileName](QIODevice *out) {
        // A short write and the -1 of a failed one both differ from the size, so either raises the
        // error.
        if (out->write(bytes) != bytes.size())
            throw EFileError(HandoverWriteErrorText(fileName));
    });
}

// A document type declaration could expand entities: a file from outside never gets that far.
bool DeclaresDocumentType(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(4096);
    // The zero bytes would end a plain literal after its first character, hence the explicit
    // lengths.
    return head.contains("<!DOCTYPE") ||
           head.contains(QByteArray("<\0!\0D\0O\0C\0T\0Y\0P\0E", 17)) ||
           head.contains(QByteArray("\0<\0!\0D\0O\0C\0T\0Y\0P\0E", 17));
}

// The document of a hand-over file, or the not-a-hand-over-file message (named by Shown).
void ParseHandover(TXMLTag &doc, const QString &fileName, const QString &shown)
{
    if (DeclaresDocumentType(ReadBytes(fileName)))
        throw EZQError(NotHandoverFileText(shown));
    try {
        doc.LoadXMLFile(fileName);
    } catch (const EZQError &) {
        // The loader's own error is replaced, so the user reads the name in shown and not that of
        // the working copy.
        throw EZQError(NotHandoverFileText(shown));
    }
    doc.SetRootName(kHandoverRoot);
    if (!doc.FindRoot())
        throw EZQError(NotHandoverFileText(shown));
}

// The way the program writes the document: Shift_JIS declared, two blanks per level.
void SetHandoverForm(TXMLTag &doc, const QString &encoding)
{
    doc.SetEncoding(encoding);
    doc.SetIndent(true, QStringLiteral("  "));
    doc.SetRootName(kHandoverRoot);
}

} // namespace

QString HandoverWriteErrorText(const QString &fileName)
{
    return QStringLiteral("\"%1\"の書き込みに失敗しました。").arg(fileName);
}

QString NotHandoverFileText(const QString &fileName)
{
    return QStringLiteral("\"%1\"は積算連携用のファイルではありません。\r\n"
                          "積算連携用のファイル(XML)を指定してください。")
        .arg(QFileInfo(fileName).fileName());
}

void RewriteEncoding(const QString &fileName, const QString &encodingName)
{
    if (!QFileInfo::exists(fileName))
        return;
    TXMLTag doc;
    doc.LoadXMLFile(fileName);
    SetHandoverForm(doc, encodingName);
    doc.SaveXMLFile(fileName);
}

void RepairFileSerials(const QString &fileName)
{
    TXMLTag doc;
    ParseHandover(doc, fileName, fileName);
    SetHandoverForm(doc, QStringLiteral("Shift_JIS"));
    TXMLNode *root = doc.FindRoot();
    std::set<qint64> numbers;
    std::set<QString> codes;
    // The first row with a number or code keeps it; later ones are collected here and changed
    // after the walk, when all values in use are known.
    std::vector<TXMLNode *> numberRepeats, codeRepeats;
    for (TXMLNode *row = doc.GetNode(root, {kHandoverRow}); row; row = doc.NextNode(row)) {
        const qint64 number = doc.ReadInteger(row, kRowNumber, 0);
        if (number > 0 && !numbers.insert(number).second)
            numberRepeats.push_back(row);
        if (doc.ReadInteger(row, kLevel, 0) <= 4) {
            // A row without a code has nothing that could clash.
            const QString code = doc.ReadString(row, kCode);
            if (!code.isEmpty() && !codes.insert(code).second)
                codeRepeats.push_back(row);
        }
    }
    // New numbers start above the highest one: rows numbered 3, 7, 7, 3 become 3, 7, 8, 9.
    qint64 next = numbers.empty() ? 0 : *numbers.rbegin();
    for (TXMLNode *row : numberRepeats)
        doc.WriteInteger(row, ++next, kRowNumber);
    for (TXMLNode *row : codeRepeats) {
        const int level = doc.ReadInteger(row, kLevel, 0);
        const QString code = doc.ReadString(row, kCode);
        const QString head = GetCodeHead(level, code);
        QString tail = GetCodeTail(level, code);
        QString repaired;
        do {
            // Counts up from the row's own tail, padded to three digits. If three rows share a
            // code with tail 001, the second gets 002; the third starts from 001 again, finds 002
            // taken and gets 003.
            tail = QStringLiteral("%1").arg(StrToIntSafe(tail) + 1, 3, 10, QLatin1Char('0'));
            repaired = MakeCodeWithTail(level, head, tail);
        } while (codes.count(repaired) > 0);
        codes.insert(repaired);
        doc.WriteString(row, repaired, kCode);
    }
    doc.SaveXMLFile(fileName);
}

THandoverReadFrame::THandoverReadFrame(const QString &fileName)
    : m_file(fileName)
{
    m_copy = CreateTempFileName(GetWorkFolder(), QStringLiteral("ZQXML"), QStringLiteral(".XML"));
    if (m_copy.isEmpty())
        throw EFileError(QStringLiteral("作業フォルダに一時ファイルを作成できません。"));
    try {
        QByteArray bytes = ReadBytes(fileName);
        WriteBytes(m_copy, bytes);
        try {
            ParseHandover(m_doc, m_copy, fileName);
        } catch (const EZQError &) {
            // The parser may not know the declared name: the same bytes declared Shift_JIS.
            qsizetype start = 0, length = 0;
            if (!DeclaredEncodingAt(bytes, start, length))
                throw;
            bytes.replace(start, length, "Shift_JIS");
            WriteBytes(m_copy, bytes);
            ParseHandover(m_doc, m_copy, fileName);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the copy is
        // removed here.
        QFile::remove(m_copy);
        throw;
    }
}

THandoverReadFrame::~THandoverReadFrame()
{
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
}

void THandoverReadFrame::Finish(bool repaired, const QString &encoding)
{
    // The encoding is set on the copy first, so the chosen file is replaced by the final bytes. If
    // a step throws, m_copy is still set and the destructor removes the copy.
    if (repaired) {
        RewriteEncoding(m_copy, encoding);
        WriteBytes(m_file, ReadBytes(m_copy));
    }
    QFile::remove(m_copy);
    m_copy.clear();
}

} // namespace zq
