// Pictures of the general-table settings dialog with eight items, merged labels on two header
// lines and an invalid formula, and of its rounding form, at the normal font and at 16 pt (not a
// test): demo_ls_edit_ccg <folder>
#include "DemoFolder.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/ui/FrmLsEditCCG.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QTabWidget>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// A table of eight items: a station, lengths, widths, a formula and a text column.
void SampleSettings(TXMLTag &doc)
{
    TXMLNode *form = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%sheetform")});
    doc.WriteString(form, QStringLiteral(",,8,,,1,,2,,1,9,100,25"), QStringLiteral("%sheet"));
    // The first field of each entry is the column's caption, which is used again below for the
    // header label. The formula b* of the seventh entry lacks its right operand and is the invalid
    // one.
    const char *items[] = {"測点,3,0,3,,0,,0",   "距離,4,0,2,,1,L,0",   "幅員,2,0,2,,0,,1",
                           "高さ,2,0,2,,0,,1",   "断面積,5,0,3,,1,A,0", "体積,2,0,3,b*e,1,V,0",
                           "控除,2,1,3,b*,0,,0", "摘要,1,-1,-900,,0,,0"};
    // Column tags count from 0 here, while the cell tags below count from 1: the entry with n = 2
    // is column 2 but header cell 3.
    for (int n = 0; n < 8; ++n)
        doc.WriteString(form, QString::fromUtf8(items[n]),
                        TXMLTag::MakeTagName(QStringLiteral("%cols"), n));
    // This label spans two columns, cells 3 and 4 of the first header line, above the separate
    // labels written to the second line at the end.
    doc.WriteString(form, QStringLiteral("寸法,2,0"), QStringLiteral("%cell_3-1"));
    for (int n = 0; n < 8; ++n)
        if (n < 2 || n > 3)
            doc.WriteString(
                form, QString::fromUtf8(items[n]).section(u',', 0, 0) + QStringLiteral(",0,1"),
                TXMLTag::MakeTagName(QStringLiteral("%cell"), n + 1, 1));
    doc.WriteString(form, QStringLiteral("幅員"), QStringLiteral("%cell_3-2"));
    doc.WriteString(form, QStringLiteral("高さ"), QStringLiteral("%cell_4-2"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 1;
    ApplyBuiltInDefaults(GlobalSettings, {});
    TDbZQ db; // an embedded table's record: the dialog reads and writes no table
    auto node = NewTrObj(4);
    node->TrNam = QStringLiteral("側溝工");
    node->TrKika = QStringLiteral("U型側溝 300");
    // 0 leaves the application font alone. It must come first, since the 16 pt font is set for the
    // whole application and not put back. Each size gives three pictures, six in all.
    for (const int points : {0, 16}) {
        if (points) {
            QFont f = QApplication::font();
            f.setPointSize(points);
            QApplication::setFont(f);
        }
        for (const uint8_t purpose : {uint8_t(cpImported), uint8_t(cpRounding)}) {
            // The sheet and the record are declared ahead of the form because Setup receives their
            // addresses; being destroyed in reverse order, the form goes first.
            TLsObj sheet;
            sheet.LsNo = 1;
            sheet.LsTyp = skGenericCalc;
            TCalcItem record;
            record.SheetRow.AddRow();
            record.SheetRow.SetString(slwLISTNAME, QStringLiteral("側溝工 その１"));
            record.SheetRow.SetString(slwSUMLISTKUBN, SheetKindCode(skGenericCalc));
            TXMLTag settings;
            SampleSettings(settings);
            record.SheetRow.SetXML(slwSUMLISTSANSIKI, &settings);
            // The rounding form is held through the settings form's type, so both go through the
            // same Setup, show and grab.
            std::unique_ptr<TFrmLsEditCCG> form = purpose == cpRounding
                                                      ? std::make_unique<TFrmMarumeLsCCG>(db)
                                                      : std::make_unique<TFrmLsEditCCG>(db);
            form->Setup(nullptr, nullptr, node.get(), nullptr, &sheet, &record, purpose, 4);
            form->show();
            const QString size = points ? QStringLiteral("16pt") : QStringLiteral("normal");
            const QString name =
                purpose == cpRounding ? QStringLiteral("rounding") : QStringLiteral("settings");
            // The file name joins purpose and size, as in rounding-16pt.png.
            zqtest::SaveGrab(*form, dir, QStringLiteral("%1-%2.png").arg(name, size));
            // The information page is pictured for the settings form alone. It has to be made
            // current after the first grab, which shows the page the dialog opens with.
            if (purpose != cpRounding) {
                form->Tabs->setCurrentWidget(form->TabSheetInfo);
                zqtest::SaveGrab(*form, dir, QStringLiteral("info-%1.png").arg(size));
            }
            form->hide();
        }
    }
    return 0;
}
