/*
 * Renders the modified data rows of a sheet as CSV, with a chosen set of columns in a chosen
 * order. CsvLines asks FieldText for each cell, where Pick decides between value and memo from the
 * Data and Memo switches. WriteCsv joins the lines, checks that they can be encoded and then saves
 * them. Cells are read at export time, so the sheet must outlive the model.
 */
#include "WizOutModel.h"

#include "Sheet.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/TextFile.h"

#include <QFileInfo>

namespace zq {

TWizOutModel::TWizOutModel(TSheet *sheet)
    : m_sheet(sheet)
{
    for (int c = 1; c <= sheet->GetColCount(); ++c) {
        const QString &name = sheet->GetColRecord(c, 0)->Name;
        // The test trims but the stored name is left as it is, because CsvLines finds columns by
        // exact name.
        if (!name.trimmed().isEmpty())
            m_sysFields << name;
    }
    m_memoEnabled = sheet->HasMemoRows();
    if (!m_memoEnabled)
        Memo = false;
}

void TWizOutModel::AddField(const QString &name)
{
    if (m_sysFields.contains(name) && !m_outFields.contains(name))
        m_outFields << name;
}

void TWizOutModel::RemoveField(int index)
{
    if (index >= 0 && index < m_outFields.size())
        m_outFields.removeAt(index);
}

// A memo input of 0 swaps the two lines: memo first, value second. With Memo alone, 255 still
// gives the value. With both switches off, rows are written with empty fields.
TWizOutModel::TPick TWizOutModel::Pick(uint8_t memoInput, bool secondLine) const
{
    if (secondLine)
        return memoInput == 0 ? TPick::Value : TPick::Memo;
    if (Data && Memo)
        return memoInput == 0 ? TPick::Memo : TPick::Value;
    if (Data)
        return TPick::Value;
    if (Memo)
        return memoInput == 255 ? TPick::Value : TPick::Memo;
    return TPick::Empty;
}

QString TWizOutModel::FieldText(int col, int row, bool secondLine) const
{
    const TCellObj *cell = m_sheet->GetCell(col, row, 2);
    QString text;
    switch (Pick(cell->MemoInput, secondLine)) {
    case TPick::Value:
        text = cell->HasFormula(0) ? cell->DisplayText(0) : cell->ValueText(0);
        break;
    case TPick::Memo:
        text = cell->ValueText(1);
        break;
    case TPick::Empty:
        return QString();
    }
    switch (cell->DataType) {
    case 1:
    case 2:
        return text;
    case 0:
    case 3:
    case 4:
        // Blank text is caught before the conversion so that an empty cell does not come out as a
        // number.
        return text.trimmed().isEmpty() ? QString() : FloatToPlainStr(StrToFloatSafe(text));
    default:
        return QString();
    }
}

QStringList TWizOutModel::CsvLines() const
{
    QStringList lines;
    const int fixed = m_sheet->GetFixedRows();
    // Output position of each sheet column (-1: not written).
    std::vector<int> position(size_t(m_sheet->GetColCount()) + 1, -1);
    // With B and A chosen from sheet columns A and B, A gets position 1 and B position 0. Slot 0
    // of the vector stays unused, since columns count from 1.
    for (int c = 1; c <= m_sheet->GetColCount(); ++c)
        position[size_t(c)] = int(m_outFields.indexOf(m_sheet->GetColRecord(c, 0)->Name));
    if (Title) {
        TCSVList title;
        for (const QString &item : m_outFields) {
            QString text = item;
            // The title comes from the last fixed row; without fixed rows the column name stands
            // in.
            for (int c = 1; c <= m_sheet->GetColCount() && fixed > 0; ++c)
                if (m_sheet->GetColRecord(c, 0)->Name == item) {
                    text = m_sheet->GetCell(c, fixed, 2)->ValueText(0);
                    break;
                }
            title << text;
        }
        lines << title.GetCSVText();
    }
    const bool twoLines = m_memoEnabled && Data && Memo;
    for (int r = fixed + 1; r <= m_sheet->GetRowCount(); ++r) {
        if (!m_sheet->GetRowRecord(r, 0)->Modified)
            continue;
        for (int pass = 0; pass < (twoLines ? 2 : 1); ++pass) {
            TCSVList fields;
            for (qsizetype i = 0; i < m_outFields.size(); ++i)
                fields << QString();
            for (int c = 1; c <= m_sheet->GetColCount(); ++c)
                if (position[size_t(c)] >= 0)
                    fields[position[size_t(c)]] = FieldText(c, r, pass == 1);
            lines << fields.GetCSVText();
        }
    }
    return lines;
}

void TWizOutModel::WriteCsv(const QString &fileName) const
{
    QString text;
    for (const QString &line : CsvLines())
        text += line + QStringLiteral("\r\n");
    const QString missing = Cp932MissingChars(text);
    if (!missing.isEmpty())
        throw EZQError(
            QStringLiteral("次の文字は Shift_JIS で書き出せないため、「%1」に出力できません。\n%2")
                .arg(QFileInfo(fileName).fileName(), missing));
    const QByteArray bytes = Cp932Encode(text);
    SaveFileAtomic(fileName, [&bytes](QIODevice *out) {
        // Throwing inside the callback keeps a short write from passing as a complete file.
        if (out->write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("ファイルに書き込めません。"));
    });
}

} // namespace zq
