/*
 * Moves a general table between record buffers and an XML file in two independent directions.
 * Writing puts an information node first, then one table node for the sheet records and one for
 * the rows. Reading checks the kind and version in the information node before it takes any
 * record, and brings old sheet lines up to date between loading the sheets and the rows. Replacing
 * a table's own records is a separate last step that matches records by position, so the order in
 * the file matters.
 */
#include "CalCCGFile.h"

#include "database/DesignTables.h"
#include "database/ExportInfo.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLTag.h"

#include <QDir>

namespace zq {

namespace {

const QString kExtension = QStringLiteral("zqa");
const QString kData = QStringLiteral("DATA");
const QString kSheets = QStringLiteral("TblSLW");
const QString kRows = QStringLiteral("TblCLW");

// Files before 2013.01 kept the orientation in field 1 and knew neither paper nor zoom.
void UpgradeSheetLine(TMemSLW &sheets)
{
    // A sheet record without a document or without the form node is left unchanged.
    TXMLTag *doc = sheets.GetXML(slwSUMLISTSANSIKI);
    TXMLNode *root = doc ? doc->FindRoot() : nullptr;
    TXMLNode *form = root ? doc->FindNode(root, {QStringLiteral("%sheetform")}) : nullptr;
    if (!form)
        return;
    TCSVList line;
    line.SetCSVText(doc->ReadString(form, QStringLiteral("%sheet")));
    // Pads the line to twelve fields so that the indexes up to 11 exist.
    while (line.size() < 12)
        line.append(QString());
    line[10] = QStringLiteral("9");
    // The orientation has to be copied before field 1 is emptied on the next line. An old "0"
    // there ends up in field 9, where the layout reader takes it as landscape.
    line[9] = line[1];
    line[1] = QString();
    line[11] = QStringLiteral("100");
    doc->WriteString(form, line.GetCSVText(), QStringLiteral("%sheet"));
    sheets.SetXML(slwSUMLISTSANSIKI, doc);
}

// The refusal names the file: the user may have picked it among many.
[[noreturn]] void Refuse(const QString &fileName, const QString &text)
{
    throw ECalcData(text + QStringLiteral("\r\n") + QDir::toNativeSeparators(fileName));
}

// A missing table node simply adds no records. The caller refuses a file without sheets but
// accepts one without rows.
void ReadRecords(TXMLTag &doc, TXMLNode *table, TMyMem &records)
{
    if (!table)
        return;
    for (TXMLNode *data = doc.FindNode(table, {kData}); data; data = doc.NextNode(data)) {
        records.AddRow();
        records.ReadXML(doc, data);
    }
}

// Marks everything deleted first, then writes the read records over the front. With three existing
// and two read records, the third keeps its mark of -1.
void Overwrite(TMyMem &read, TMyMem &existing, int keyField, int delField, int sheetFlag0)
{
    for (int i = 0; i < existing.Count(); ++i) {
        existing.SetRowIndex(i);
        existing.SetInteger(delField, -1);
    }
    for (int i = 0; i < read.Count(); ++i) {
        read.SetRowIndex(i);
        int key = 0;
        if (i < existing.Count()) {
            existing.SetRowIndex(i);
            // The number is taken before the copy, which brings in the file's own, and is put back
            // afterwards.
            key = existing.GetInteger(keyField);
        } else {
            existing.AddRow();
        }
        read.CopyToMem(existing);
        existing.SetInteger(keyField, key);
        existing.SetFlag(0, sheetFlag0);
        existing.SetFlag(1, 0);
    }
}

} // namespace

void WriteCalCCGFile(const QString &fileName, const TDBVerList &version, const QString &name,
                     const QString &kindCode, TMemSLW &sheets, TMemCLW &rows,
                     const std::vector<int> &rowRecords)
{
    TXMLTag doc;
    doc.SetIndent(true);
    TXMLNode *info = WriteExportInfo(doc, version, kExtension);
    doc.WriteString(info, name, QStringLiteral("LsNam"));
    doc.WriteString(info, kindCode, QStringLiteral("LsTyp"));
    TXMLNode *root = doc.FindRoot();
    TXMLNode *sheetTable = doc.ForceNode(root, {kSheets});
    for (int i = 0; i < sheets.Count(); ++i) {
        sheets.SetRowIndex(i);
        sheets.WriteXML(doc, doc.AddNode(sheetTable, {kData}));
    }
    TXMLNode *rowTable = doc.ForceNode(root, {kRows});
    for (int index : rowRecords) {
        // The node is added before the index is checked, so a row without a record keeps its
        // place: records 0, -1, 1 give three nodes with the middle one empty, and reading gives
        // three rows again.
        TXMLNode *data = doc.AddNode(rowTable, {kData});
        if (index < 0 || index >= rows.Count())
            continue;
        rows.SetRowIndex(index);
        rows.WriteXML(doc, data);
    }
    doc.SaveToFile(fileName);
}

void ReadCalCCGFile(const QString &fileName, const QString &kindCode, TCalCCGFile &file)
{
    TXMLTag doc;
    try {
        doc.LoadFromFile(fileName);
    } catch (const EZQError &e) {
        // Rethrown as ECalcData, so that callers get load errors and refusals as one type with the
        // file name attached.
        Refuse(fileName, e.Message());
    }
    TXMLNode *info = FindExportInfo(doc);
    if (ExportInfoExtension(doc) != kExtension ||
        doc.ReadString(info, QStringLiteral("LsTyp")) != kindCode)
        Refuse(fileName, ForeignExportFileText());
    const std::optional<TDBVerList> version = ExportInfoVersion(doc);
    if (!version)
        Refuse(fileName, UnknownExportVersionText(doc));
    file.Version = version->Number;
    file.LsNam = doc.ReadString(info, QStringLiteral("LsNam"));
    file.LsTyp = kindCode;
    TXMLNode *root = doc.FindRoot();
    ReadRecords(doc, doc.FindNode(root, {kSheets}), file.Sheets);
    if (file.Sheets.Count() == 0)
        Refuse(fileName, ForeignExportFileText());
    // The version's hexadecimal digits read as year and month: 0x201212 is upgraded, 0x201301 is
    // not.
    if (file.Version < 0x201301) {
        for (int i = 0; i < file.Sheets.Count(); ++i) {
            file.Sheets.SetRowIndex(i);
            UpgradeSheetLine(file.Sheets);
        }
    }
    ReadRecords(doc, doc.FindNode(root, {kRows}), file.Rows);
}

void ReplaceCalCCGRecords(TCalCCGFile &file, TMemSLW &sheets, TMemCLW &rows, int sheetFlag0)
{
    Overwrite(file.Sheets, sheets, slwSUMLISTNO, slwDELCOUNT, sheetFlag0);
    Overwrite(file.Rows, rows, clwCALCLISTNO, clwDELCOUNT, sheetFlag0);
}

} // namespace zq
