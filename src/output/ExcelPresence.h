#pragma once
// Whether a spreadsheet program is there to open the books we write, the version our writers
// produce, opening a finished book, and the spreadsheet file types of the file dialogs.
#include "sheetgrid/ImportFile.h"

#include <QString>

namespace zq {

// The message when no program opens .xlsx books.
inline constexpr char16_t kExcelMissing[] =
    u"Excel ブック（.xlsx）を開く表計算プログラムが登録されていません。";

// 2 when a desktop program is registered for .xlsx books and exists, else 0 with Message set
// (when given) to what is missing.
int CheckExcel(QString *message = nullptr);
// The version of the books our writers produce; nothing is started to answer it.
int GetInstalledExcelVersion();
bool IsExcel2007OrLater();
bool IsVersion2007OrLater(int version);
// The program registered for Extension (".xlsx"): its executable, or with WantCommand its
// command line; the raw text with WantRaw, else unquoted. True when the executable exists.
bool GetAssocProgram(QString &path, const QString &extension, bool wantCommand, bool wantRaw);
// Opens the file in the program registered for its type; does not wait.
void OpenExcelFile(const QString &fileName);

// Bits of format codes (bit n for code n) choosing rows of the file-type table.
inline constexpr unsigned ExcelCodes(std::initializer_list<int> codes)
{
    unsigned bits = 0;
    for (int c : codes)
        bits |= 1u << c;
    return bits;
}

// What a file dialog is set up with: "caption|*.ext|…", the 1-based chosen entry, the default
// extension.
struct TExcelDialogSetup
{
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
};
TExcelDialogSetup ExcelDialogSetup(unsigned codes, const QString &extension, int filterIndex);
// The table row of the entry FilterIndex (1-based) of a dialog's filter; the default row for
// an index of 0 or less or a caption that is not in the table.
const TExcelFilter &ExcelFilterOfFilter(const QString &filter, int filterIndex);

} // namespace zq
