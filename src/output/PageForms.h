#pragma once
// The page forms of the printed pages: one descriptor per paper and orientation ("A4P.CRF" and
// the like in the print-form folder) giving the paper's size and the printable area's margins.
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <optional>

namespace zq {

struct TCrPageForm
{
    QString Key;         // paper prefix and orientation letter, such as "A4P"
    int PaperCode = 9;   // the printer paper code the form was chosen for
    int Orientation = 1; // printer orientation: 1 upright, 2 sideways
    QSizeF PaperMm;      // width and height as the paper lies
    QMarginsF MarginsMm; // left, top, right, bottom
};

// The form key of a printer paper code and a grid orientation code (0 landscape): a paper prefix
// (1 "LT", 3 "RJ", 5 "RG", 7 "EX", 8 "A3", 11 "A5", 12 "B4", 13 "B5", else "A4") and "L" or "P".
QString PageFormKey(int paperCode, int orientationCode);

// The form of that paper and orientation read from its descriptor in Folder (Key + ".CRF");
// none when the file is missing or is no page form.
std::optional<TCrPageForm> OpenPageForm(const QString &folder, int paperCode, int orientationCode);

// The paper of a form as a page layout without margins: the paper's size upright, turned when the
// form lies sideways.
QPageLayout PageLayoutOf(const TCrPageForm &form);

} // namespace zq
