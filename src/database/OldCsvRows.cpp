// CSV rows of the design files older than data version 0x40000. Two bands differ: below
// 0x30000 the sheet tables carried a one-letter sheet code and a flag text of another layout,
// and their rows come in marked with DELCOUNT -1 for the conversion of such data that the
// design-file reader runs afterwards; from 0x30000 the columns are close to the current ones.
#include "database/CSVFUnList.h"
#include "database/TableFileCore.h"
#include "database/WorkTableFiles.h"
#include "foundation/SheetKinds.h"

namespace zq {

using namespace tablefile;

namespace {

constexpr quint32 kBand3 = 0x30000;

// The rows of the older band wait for their conversion under DELCOUNT -1.
qint32 OldDelCount(const TDBVerList &version)
{
    // For example 0x21000 gives -1 and 0x31000 gives 0.
    return version.Number < kBand3 ? -1 : 0;
}

// Kind codes of the band from 0x30000 lacked the sub-variant character until 0x32000.
QString BandKindCode(const TDBVerList &version, const QString &cell)
{
    // A three-character code "XY1" from a 0x31000 file becomes "XY10"; from 0x32000 on the cell is
    // taken as it stands.
    return version.Number >= 0x32000 ? cell : cell + QStringLiteral("0");
}

// The sheet kind of an old one-letter sheet code; a summary sheet (order 0) of some groups
// takes the summary kind of its group. Unknown letters give 0.
int LetterKind(const QString &letter, bool summaryRow)
{
    // Groups without a summary kind of their own repeat the sheet kind in the last column, so
    // order 0 makes no difference to them: "H" gives skAvgDistanceVolume either way, while "V"
    // gives skVolumeTally for a summary row and skAvgSectionVolume otherwise.
    static const struct
    {
        char16_t Letter;
        int Kind, Summary;
    } kLetters[] = {{u'V', skAvgSectionVolume, skVolumeTally},
                    {u'H', skAvgDistanceVolume, skAvgDistanceVolume},
                    {u'O', skFigureVolume, skFigureVolume},
                    {u'T', skVolumeRecord, skVolumeRecord},
                    {u'A', skAvgWidthArea, skAreaTally},
                    {u'S', skAvgSlopeArea, skAvgSlopeArea},
                    {u'D', skAvgDistanceArea, skAvgDistanceArea},
                    {u'F', skFigureArea, skFigureArea},
                    {u'P', skAreaRecord, skAreaRecord},
                    {u'L', skQuantityRecord, skRecordTally},
                    {u'Z', skSteelCalc, skSteelTally},
                    {u'K', skRebarCalc, skRebarTally},
                    {u'G', skGeneralCalc, skQuantityTally},
                    {u'U', skUnitQuantityCalc, skUnitQuantityCalc}};
    // An empty cell or one of several characters matches nothing and falls through to 0.
    if (letter.size() == 1)
        for (const auto &l : kLetters)
            if (letter.at(0) == QChar(l.Letter))
                return summaryRow ? l.Summary : l.Kind;
    return 0;
}

QString KindCode(int kind)
{
    // Kind 0, the result for an unknown letter, is stored as an empty code instead of being looked
    // up.
    return kind ? SheetKindCode(kind) : QString();
}

// Reads the cells of one row strictly from left to right, so the calls in each import function
// below must follow the column order of its file version. From gates the columns that came with a
// later version, and Skip passes over a cell that has no field now.
class TOldRowReader : public TCsvRowReader
{
public:
    TOldRowReader(TMyTbl &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line)
        : TCsvRowReader(table, sideFolder, line)
        , m_v(version.Number)
    {
    }

    bool From(quint32 version) const { return m_v >= version; }
    void Skip() { Next(); }

private:
    quint32 m_v;
};

// Two texts of an old calculation row whose fields depend on the row's kind.
void PutKindTexts(TOldRowReader &r, int kind, const QString &first, const QString &second)
{
    // Dropping the low 12 bits lets the variants of a kind compare equal to its base. Kind 0
    // matches neither case and keeps the two default fields.
    kind &= 0xFFF000;
    const char *to[2] = {"CALCLISTSOKUTEN", "CALCLISTTEKIYO"};
    if (kind == skFigureVolume || kind == skFigureArea) // figure volume and figure area sheets
        to[1] = "CALCLISTICHI";
    else if (kind == skUnitQuantityCalc) // unit-quantity sheet
        to[0] = "CALCLISTNAME", to[1] = "CALCLISTKIKA";
    // All five possible targets are reset before the two texts are put, so the three that get no
    // text do not stay unset. The reset has to come first, or it would wipe the texts.
    r.Zero({"CALCLISTNAME", "CALCLISTSOKUTEN", "CALCLISTICHI", "CALCLISTKIKA", "CALCLISTTEKIYO"});
    r.Put(to[0], LfToCrLf(first));
    r.Put(to[1], LfToCrLf(second));
}

} // namespace

void ImportEXWOld(TTblEXW &table, const TDBVerList &version, const QString &sideFolder,
                  TObjectContainer &container, TCSVList &line)
{
    TOldRowReader r(table, version, sideFolder, line);
    r.Read("EXCELNO");
    r.Read("EXCELORDER");
    r.ReadSide("EXCELSANSIKI");
    // The last cell leads to the workbook data in the side folder. It passes through the
    // container, so that SaveWorkExcel stores it in the same form as a current row, or as the
    // no-data marker when the container holds nothing.
    const QString data = r.Next();
    // Excel rows get 0 in both version bands, unlike the other tables here, which go through
    // OldDelCount.
    table.SetInteger(exwDelCount, 0);
    LoadDataFile(sideFolder, data, container, 1);
    SaveWorkExcel(table, container);
}

void ImportAHWOld(TTblAHW &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line)
{
    TOldRowReader r(table, version, sideFolder, line);
    for (const char *n : {"ATTACODE", "ATTAFLAG", "ATTAORDER", "ATTAKUBN", "ATTANAME"})
        r.Read(n);
    r.ReadLines("ATTACONT");
    // The old rows have no cell for this field; its value follows from the file version alone.
    table.SetInteger(r.F("DELCOUNT"), OldDelCount(version));
}

void ImportFGWOld(TTblFGW &table, const TDBVerList &version, const QString &sideFolder,
                  TObjectContainer &container, TCSVList &line)
{
    TOldRowReader r(table, version, sideFolder, line);
    r.Read("FIGRCODE");
    r.ReadLines("FIGRNAME");
    // The third cell is passed over, otherwise the next call would take it for the picture data.
    r.Skip();
    const QString data = r.Next();
    table.SetInteger(fgwDelCount, OldDelCount(version));
    table.SetSmallint(fgwSentaku, 1);
    // Stands for a row without a picture; SaveWorkFigure replaces it with the real position when a
    // picture was loaded.
    table.SetSmallint(fgwKubn, 0);
    if (LoadDataFile(sideFolder, data, container, ContentKindAt(0)) &&
        container.GetContentKind() != 0)
        SaveWorkFigure(table, container);
    // Has to stay after SaveWorkFigure, which writes display settings into this same field.
    table.SetString(fgwForm, QString()); // the old rows kept no display settings
}

void ImportCLWOld(TTblCLW &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line)
{
    TOldRowReader r(table, version, sideFolder, line);
    r.Read("CALCLISTNO");
    r.Read("SUMLISTNO");
    // The two bands order their cells differently: below 0x30000 a kind letter comes before the
    // order number, from there on the order number and CALCLISTEDAB come before a full kind code.
    if (!r.From(kBand3)) {
        // Calculation rows are never summary sheets, so the letter is looked up in the plain kind
        // column whatever the order number is.
        const int kind = LetterKind(r.Next(), false);
        r.Put("CALCLISTKUBN", KindCode(kind));
        r.Read("CALCLISTORDER");
        r.Zero({"CALCLISTEDAB"});
        // Two declarators are evaluated from left to right, so "first" gets the earlier cell. Two
        // r.Next() calls written as arguments of PutKindTexts would run in an unspecified order
        // and could swap the texts.
        const QString first = r.Next(), second = r.Next();
        PutKindTexts(r, kind, first, second);
        r.ReadBool("CALCLISTKOJO");
        r.Read("CALCLISTNUM1");
        r.Zero({"CALCLISTNUM2"});
        r.Read("CALCLISTANSWER");
        r.ReadSide("CALCLISTSANSIKI");
        r.SetOldFlags("FLAG", r.Next(), {{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {4, 4, 2}, {10, 7, 2}});
        r.Zero({"CALCLISTMARUME"});
    } else {
        r.Read("CALCLISTORDER");
        r.Read("CALCLISTEDAB");
        r.Put("CALCLISTKUBN", BandKindCode(version, r.Next()));
        r.Read("CALCLISTNAME");
        r.ReadLines("CALCLISTSOKUTEN");
        r.Read("CALCLISTICHI");
        r.Read("CALCLISTKIKA");
        r.ReadLines("CALCLISTMARUME");
        r.ReadLines("CALCLISTTEKIYO");
        r.ReadBool("CALCLISTKOJO");
        r.Read("CALCLISTNUM1");
        r.Read("CALCLISTNUM2");
        r.Read("CALCLISTANSWER");
        r.Put("FLAG", ConvertOldFlag(r.Next()));
        r.ReadSide("CALCLISTSANSIKI");
    }
    table.SetInteger(r.F("DELCOUNT"), OldDelCount(version));
    // From here both bands run together again: these fields have no cell in either layout and get
    // fixed values.
    r.Zero({"RENKEICODE", "ZENKCALCLISTNUM1", "ZENKCALCLISTNUM2", "TOTALFLAG", "ZENKVOLEXIST",
            "KONKVOLEXIST"});
    table.SetSmallint(r.F("SENTAKUSIGN"), 1);
    table.SetFlag(rfPageBreak, 0);
    table.SetFlag(rfSelected, 1);
}

void ImportSLWOld(TTblSLW &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line)
{
    TOldRowReader r(table, version, sideFolder, line);
    r.Read("SUMLISTNO");
    if (!r.From(kBand3)) {
        r.Zero({"CONNECTFLAG"});
        r.Read("TREENO");
        // The letter stands before the order number in the row, but its meaning depends on that
        // number, so it is held until SUMLISTORDER has been read into the table. Letter "G" with
        // order 0 becomes skQuantityTally, with order 3 skGeneralCalc.
        const QString letter = r.Next();
        r.Read("SUMLISTORDER");
        r.Put("SUMLISTKUBN",
              KindCode(LetterKind(letter, table.GetInteger(r.F("SUMLISTORDER")) == 0)));
        r.Read("LISTNAME");
        r.Zero({"LISTSYBT"});
        r.ReadLines("SUMLISTTEKIYO");
        r.ReadBool("SUMLISTKOJO");
        // Rows older than 0x21000 have no such cell. Reading one anyway would take the cell of
        // SUMLISTNUM1 and shift all that follow.
        if (r.From(0x21000))
            r.ReadSide("SUMLISTSANSIKI");
        else
            r.Zero({"SUMLISTSANSIKI"});
        r.Read("SUMLISTNUM1");
        r.Zero({"SUMLISTNUM2", "SUMLISTNUM3"});
        r.SetOldFlags("FLAG", r.Next(), {{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {4, 4, 2}, {9, 8, 1}});
        r.Zero({"SUMLISTMARUME"});
    } else {
        r.Read("CONNECTFLAG");
        r.Read("TREENO");
        r.Read("SUMLISTORDER");
        r.Put("SUMLISTKUBN", BandKindCode(version, r.Next()));
        r.Read("LISTNAME");
        // This column and SUMLISTNUM3 below exist from 0x31000 on. A 0x30000 file has neither, so
        // the fields are reset without using up a cell.
        r.From(0x31000) ? r.Read("LISTSYBT") : r.Zero({"LISTSYBT"});
        r.ReadLines("SUMLISTTEKIYO");
        r.ReadBool("SUMLISTKOJO");
        r.ReadLines("SUMLISTMARUME");
        r.Read("SUMLISTNUM1");
        r.Read("SUMLISTNUM2");
        r.From(0x31000) ? r.Read("SUMLISTNUM3") : r.Zero({"SUMLISTNUM3"});
        r.Put("FLAG", ConvertOldFlag(r.Next()));
        r.ReadSide("SUMLISTSANSIKI");
    }
    // Set for both bands, as are the fields below, which no old row carries.
    table.SetInteger(r.F("DELCOUNT"), OldDelCount(version));
    r.Zero({"SUMLISTNUM4", "RENKEICODE", "ZENKSUMLISTNUM1", "ZENKSUMLISTNUM2", "ZENKSUMLISTNUM3",
            "ZENKSUMLISTNUM4"});
    table.SetSmallint(r.F("SENTAKUSIGN"), 1);
}

} // namespace zq
