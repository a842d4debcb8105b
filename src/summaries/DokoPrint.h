#pragma once
// The surplus-soil summary written into a workbook (form 1): the title and the design's texts,
// the grid's head rows, a row per body row with the combination volumes as spreadsheet formulas
// of the 総括表数量, 土量変化率 and 使用率 columns, and the foot with the column sums and each soil
// class's balance as formulas. Only the grid's columns whose output flag is set are written.
#include <QString>
#include <vector>

namespace zq {

class IXlsProgress;
class TDokoModel;
class TSheet;
class TXlsBook;
struct TLsObj;

struct TDokoPrintSetup
{
    QString Font = QStringLiteral("ＭＳ 明朝");
    std::vector<int> Margins; // left, right, top, bottom, header, footer (mm)
    QString Title;            // with its "第n回" when asked
    QString LeftFooter, RightFooter;
    std::vector<int32_t> Palette;
    // The design's texts of rows 2 to 4 and whether the options show them.
    QString KojiCaption, KojiName, Jigo, Kubn;
    bool ShowKojiName = true, ShowJigo = true, ShowKubn = true;
};

// The setup the options give for a book of the print rendering (Print) or a spreadsheet file.
// BaseName: the installation forces the region's base name into the left footer.
TDokoPrintSetup DokoPrintSetup(bool print, int revision, bool baseName, const QString &kojiName,
                               const QString &jigo, const QString &kubn);

// Writes form 1 of the model shown on Work and Foot as a new sheet SheetName of Book. Formulas
// go into spreadsheet books; the print rendering takes the values. An abort on Progress ends the
// sheet at the row it reached; false then.
bool WriteDokoForm1(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                    const TDokoModel &model, TSheet &work, TSheet &foot,
                    const TDokoPrintSetup &setup, IXlsProgress &progress);

// Writes form 2, the list by soil class: a column group per work class with each row's usable
// volume, the unsuitable rest and the soil class's surplus, subtotals under each run of one
// class combination. False when aborted.
bool WriteDokoForm2(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                    const TDokoModel &model, const TDokoPrintSetup &setup, IXlsProgress &progress);

} // namespace zq
